/*
 * Checks the debug drawing calls by swapping the entries of their line-function table for
 * recorders, then comparing the segments that come out with worked numbers. The fixture fills
 * `segs` through those recorders, and a test clears it before each new measurement. The default
 * function, the override and its lock are static, so a test that changes them by hand sets them
 * back before it relies on them again. The immediate-mode calls bypass the table; their vertices
 * are read from the pending batches, which are emptied with `EndFrame` between measurements.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "debug/draw/DebugDraw.h"
#include "engine/render/DebugLines.h"
#include "engine/render/ImmediateBatch.h"
#include "engine/testing/EngineTest.h"

namespace {

using VeltoEngine::DebugTools::DebugDraw;
using engine::Color;
using engine::Vector3;
using Func = DebugDraw::EDrawLineFunc;

struct Seg {
  Vector3 a, b;
  Func via;
};

// `segs` holds the recorded segments in drawing order, so tests can index single edges. The
// recorders capture `this`, so they may be called only while the fixture lives.
class DebugDrawTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Record();
  }
  // Both line functions record their segments.
  void Record() {
    // `f` is captured by value, so each table entry stamps its own kind on what it records.
    // `Func::Null` gets no recorder.
    for (Func f : {Func::Debug, Func::Gizmos})
      DebugDraw::_drawLineFuncs[static_cast<size_t>(f)] = [this, f](const Vector3& a, const Vector3& b,
                                                                     const Color&) { segs.push_back({a, b, f}); };
  }
  std::vector<Seg> segs;
};

void ExpectNear(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST_F(DebugDrawTest, AnOverrideLastsUntilTheOutermostOperationEnds) {
  DebugDraw::DrawLineFunc(Func::Gizmos);
  // The first override stays in force: this second request is refused with a warning, and all
  // twelve box edges below still go through Gizmos.
  DebugDraw::DrawLineFunc(Func::Debug);
  EXPECT_TRUE(log().Contains(engine::LogType::Warning, "Override draw-line function already set"));
  DebugDraw::DrawBox({0, 0, 0}, {1, 2, 3}, Color::White());
  ASSERT_EQ(segs.size(), 12u);
  for (const Seg& s : segs) EXPECT_EQ(s.via, Func::Gizmos);
  EXPECT_EQ(DebugDraw::_overrideDrawLineFunc, Func::Null);
  segs.clear();
  // With the override ended by the box, this line falls back to the default function, Debug.
  DebugDraw::DrawLine({0, 0, 0}, {1, 0, 0}, Color::White());
  EXPECT_EQ(segs.at(0).via, Func::Debug);
  // Every operation ends an override, the immediate ones too.
  DebugDraw::DrawLineFunc(Func::Gizmos);
  DebugDraw::DrawCircleSectorImmediate({0, 0, 0}, engine::IdentityRotation(), 1, 2, 0, 1, 0.5f, Color(1, 0, 0, 1),
                                       Color(0, 0, 0, 0));
  EXPECT_EQ(DebugDraw::_overrideDrawLineFunc, Func::Null);

  // Box corner and edge order: edge 0-1 runs along +forward from c-r-u-f.
  segs.clear();
  // The size acts as half extents: {1, 2, 3} puts corners at x = ±1, y = ±2 and z = ±3. Edge 0
  // runs along z, edge 4 along y and edge 11 along x.
  DebugDraw::DrawBox({0, 0, 0}, {1, 2, 3}, Color::White());
  ExpectNear(segs[0].a, {-1, -2, -3});
  ExpectNear(segs[0].b, {-1, -2, 3});
  ExpectNear(segs[4].a, {-1, -2, -3});
  ExpectNear(segs[4].b, {-1, 2, -3});
  ExpectNear(segs[11].a, {-1, 2, 3});
  ExpectNear(segs[11].b, {1, 2, 3});
}

// The table by kind, the default, and the lock that holds an override
// through nested operations.
TEST_F(DebugDrawTest, TheLineFunctionTableAndItsOverrideLock) {
  // `Reset` replaces the recorders from `SetUp` with the real functions, which the table checks
  // below need.
  DebugDraw::Reset();
  EXPECT_EQ(DebugDraw::_defaultDrawLineFunc, Func::Debug);
  EXPECT_FALSE(DebugDraw::_drawLineFuncs[static_cast<size_t>(Func::Null)]);
  // `target` gives a pointer to the stored function pointer, or null when the entry holds another
  // type such as the recording lambda. Hence the null checks come before the dereferences.
  const auto* debug = DebugDraw::_drawLineFuncs[static_cast<size_t>(Func::Debug)]
                          .target<void (*)(const Vector3&, const Vector3&, const Color&)>();
  const auto* gizmos = DebugDraw::_drawLineFuncs[static_cast<size_t>(Func::Gizmos)]
                           .target<void (*)(const Vector3&, const Vector3&, const Color&)>();
  ASSERT_NE(debug, nullptr);
  ASSERT_NE(gizmos, nullptr);
  EXPECT_EQ(*debug, &DebugDraw::DrawLine_Debug);
  EXPECT_EQ(*gizmos, &DebugDraw::DrawLine_Gizmos);

  // The engine's debug line, through the default entry.
  engine::DebugLines::Reset();
  DebugDraw::DrawLine({0, 0, 0}, {0, 1, 0}, Color::White());
  EXPECT_EQ(engine::DebugLines::Lines().size(), 1u);
  EXPECT_EQ(DebugDraw::_drawLineOverrideLock, 0);

  // The recorders have to go back in, since `Reset` removed them and the cases below count
  // segments.
  Record();
  struct Case {
    const char* name;
    Func defaultFunc, overrideFunc;
    Func expected;
  };
  const std::vector<Case> cases = {
      {"default only", Func::Debug, Func::Null, Func::Debug},
      {"gizmo default", Func::Gizmos, Func::Null, Func::Gizmos},
      {"override wins", Func::Debug, Func::Gizmos, Func::Gizmos},
      {"null default draws nothing", Func::Null, Func::Null, Func::Null},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    segs.clear();
    DebugDraw::_defaultDrawLineFunc = c.defaultFunc;
    DebugDraw::DrawLineFunc(c.overrideFunc);
    DebugDraw::DrawLine({0, 0, 0}, {1, 0, 0}, Color::White());
    if (c.expected == Func::Null) {
      EXPECT_TRUE(segs.empty());
    } else {
      ASSERT_EQ(segs.size(), 1u);
      EXPECT_EQ(segs[0].via, c.expected);
    }
    // The override is cleared even in the last case, where nothing was drawn.
    EXPECT_EQ(DebugDraw::_overrideDrawLineFunc, Func::Null);
  }
  // The last case left the default at Null, which would make later lines without an override draw
  // nothing.
  DebugDraw::_defaultDrawLineFunc = Func::Debug;

  // A segment drawn inside a caller's own operation: the override set there
  // holds until the caller's outermost end, counted by the lock.
  segs.clear();
  DebugDraw::_drawLineOverrideLock = 1;  // an operation in progress
  DebugDraw::DrawLineFunc(Func::Gizmos);
  DebugDraw::DrawLine({0, 0, 0}, {1, 0, 0}, Color::White());
  // The nested `DrawLine` gives the lock back as it found it. Since the count has not come down to
  // 0, the override stays.
  EXPECT_EQ(DebugDraw::_drawLineOverrideLock, 1);
  EXPECT_EQ(DebugDraw::_overrideDrawLineFunc, Func::Gizmos) << "the outer operation has not ended";
  DebugDraw::DrawTransform({0, 0, 0}, engine::IdentityRotation(), {1, 1, 1});
  // One segment from `DrawLine` and three from `DrawTransform`, one per axis.
  ASSERT_EQ(segs.size(), 4u);
  for (const Seg& s : segs) EXPECT_EQ(s.via, Func::Gizmos);
  // With the count at 0 the next `DrawLine` is itself the outermost operation, so its end clears
  // the override.
  DebugDraw::_drawLineOverrideLock = 0;
  DebugDraw::DrawLine({0, 0, 0}, {1, 0, 0}, Color::White());
  EXPECT_EQ(DebugDraw::_overrideDrawLineFunc, Func::Null);
}

TEST_F(DebugDrawTest, PlaneGrids) {
  struct Case {
    float size, res;
    std::vector<float> offsets;
    // For size 2.5 the lines start at -1, not -1.25, and run the full 2.5 to 1.5. Steps of 1 from
    // -1 give -1, 0 and 1; the next, 2, would lie past the end.
    float end;
  } cases[] = {{2, 1, {-1, 0, 1}, 1}, {2.5f, 1, {-1, 0, 1}, 1.5f}, {1, 0.1f, {}, 0.5f}};
  for (const Case& c : cases) {
    segs.clear();
    DebugDraw::DrawPlane({0, 0, 0}, {0, 1, 0}, c.size, Color::White(), std::nullopt, c.res);
    if (c.offsets.empty()) {
      // From -0.5 to 0.5 in steps of 0.1 there are 11 lines each way, 22 in all. Rounding in the
      // float steps must not drop the one at 0.5.
      EXPECT_EQ(segs.size(), 22u) << "res 0.1 keeps its last line";
      continue;
    }
    // The grid has two sets of lines, one per direction. The loop checks the first set, which runs
    // along Z.
    ASSERT_EQ(segs.size(), 2 * c.offsets.size()) << c.size;
    // normal +Y, forward +Z: s = normal x f = +X, t = s x normal = +Z.
    for (size_t i = 0; i < c.offsets.size(); ++i) {
      ExpectNear(segs[i].a, {c.offsets[i], 0, -1});
      ExpectNear(segs[i].b, {c.offsets[i], 0, c.end});
    }
  }
  segs.clear();
  // A normal parallel to forward, or of zero length, has a zero cross product with it, so no plane
  // axes can be formed and nothing is drawn. A resolution of 0 or below is refused with a logged
  // message.
  DebugDraw::DrawPlane({0, 0, 0}, {0, 0, 1}, 2, Color::White());  // parallel to forward
  DebugDraw::DrawPlane({0, 0, 0}, {0, 0, 0}, 2, Color::White());
  DebugDraw::DrawPlane({0, 0, 0}, {0, 1, 0}, 2, Color::White(), std::nullopt, 0);
  DebugDraw::DrawPlane({0, 0, 0}, {0, 1, 0}, 2, Color::White(), std::nullopt, -1);
  EXPECT_TRUE(segs.empty());
  EXPECT_TRUE(log().Contains("must be above 0"));
}

TEST_F(DebugDrawTest, CirclesHaveAtLeastFourSegmentsAndClose) {
  struct Case {
    float radius, arc;
    size_t segments;
  } cases[] = {{1, 1, 7}, {0.1f, 1, 4}};
  for (const Case& c : cases) {
    segs.clear();
    DebugDraw::DrawCircle({1, 2, 3}, c.radius, c.arc, Color::White());
    ASSERT_EQ(segs.size(), c.segments);
    ExpectNear(segs.front().a, {1 + c.radius, 2, 3});
    ExpectNear(segs.back().b, {1 + c.radius, 2, 3});
    segs.clear();
    DebugDraw::DrawCircleXZ({1, 2, 3}, c.radius, c.arc, Color::White());
    ASSERT_EQ(segs.size(), c.segments);
    // The XZ circle starts on +Z, where the XY circle starts on +X.
    ExpectNear(segs.front().a, {1, 2, 3 + c.radius});
  }
  segs.clear();
  for (float bad : {0.0f, -1.0f, NAN, INFINITY}) DebugDraw::DrawCircle({0, 0, 0}, 1, bad, Color::White());
  EXPECT_TRUE(segs.empty());
  DebugDraw::DrawStar({0, 0, 0}, 1, 2, Color::White());
  EXPECT_EQ(segs.size(), 24u);
  segs.clear();
  DebugDraw::DrawCylinder({0, 0, 0}, 1, 2, 1, Color::White());
  EXPECT_EQ(segs.size(), 21u);
}

TEST_F(DebugDrawTest, SectorsStayInTheBufferAndGiveNoNonNumbers) {
  struct Case {
    const char* name;
    float inner, outer, start, end, edge;
  } cases[] = {{"zero sweep", 1, 2, 0.5f, 0.5f, 0.1f},
               {"inner radius 0", 0, 2, 0, 1.5f, 0.3f},
               {"large sweep", 5, 10, 0, 6.28f, 0.1f},
               {"ratio above 63", 100, 1, 0, 3, 0.01f},
               {"outer inside inner", 3, 0.01f, 0, 1, 0.5f}};
  for (const Case& c : cases) {
    // Empties the pending batches, so the count below covers this case alone.
    engine::ImmediateBatch::EndFrame();
    DebugDraw::DrawCircleSectorImmediate({0, 0, 0}, engine::IdentityRotation(), c.inner, c.outer, c.start, c.end,
                                         c.edge, Color(1, 0, 0, 1), Color(0, 1, 0, 1));
    size_t vertices = 0;
    for (const auto& batch : engine::ImmediateBatch::Pending())
      for (const Vector3& v : batch.vertices) {
        ++vertices;
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << c.name;
      }
    // Even the zero sweep must leave vertices: it has no fill, but its outline is still drawn.
    EXPECT_GT(vertices, 0u) << c.name;
  }
  EXPECT_FALSE(log().Contains("Inner vertex overflow")) << "the ratio is worked out again after the fix";

  engine::ImmediateBatch::EndFrame();
  DebugDraw::DrawCircleSectorImmediate({0, 0, 0}, engine::IdentityRotation(), 1, 2, 0.5f, 0.5f, 0.1f,
                                       Color(1, 0, 0, 1), Color(0, 1, 0, 1));
  ASSERT_EQ(engine::ImmediateBatch::Pending().size(), 1u) << "zero sweep: no fill";
  EXPECT_EQ(engine::ImmediateBatch::Pending()[0].mode, engine::EImmediateMode::LINES);

  engine::ImmediateBatch::EndFrame();
  // Both colours of the triangle have alpha 0, so it adds no batch. The quad has a visible first
  // colour only, so the one batch left is its fill, with four vertices.
  DebugDraw::DrawTriImmediate({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Color(1, 0, 0, 0), Color(0, 1, 0, 0));
  DebugDraw::DrawQuadImmediate({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, Color(1, 0, 0, 1), Color(0, 1, 0, 0));
  ASSERT_EQ(engine::ImmediateBatch::Pending().size(), 1u) << "alpha 0 draws nothing";
  EXPECT_EQ(engine::ImmediateBatch::Pending()[0].mode, engine::EImmediateMode::QUADS);
  EXPECT_EQ(engine::ImmediateBatch::Pending()[0].vertices.size(), 4u);
}

}  // namespace
