// Camera states and blends, the viewport-to-plane point against the closed
// form of a pinhole camera, flat grid meshes and sums of power terms.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/testing/EngineTest.h"
#include "foundation/camera/CameraBlend.h"
#include "foundation/camera/CameraState.h"
#include "foundation/camera/CameraUtils.h"
#include "foundation/math/FunctionOfX.h"
#include "foundation/mesh/FlatMeshCreator.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using VeltoEngine::CameraState;

// Gives the camera tests their cameras and states. The expected numbers in the plane test follow
// from the aspect of 16:9 and the field of view of 60 degrees set here.
class CameraTest : public engine::testing::EngineTest {
 protected:
  engine::Camera* MakeCamera(const Vector3& position) {
    engine::GameObject* go = engine::GameObject::Create("camera");
    go->transform()->SetPosition(position);
    auto* camera = go->AddComponent<engine::Camera>();
    camera->SetAspect(16.0f / 9.0f);
    camera->SetFieldOfView(60);
    return camera;
  }
  // Sets position and field of view only; the rest keeps the defaults of CameraState.
  static CameraState State(const Vector3& position, float fov) {
    CameraState s;
    s.Set_pPosition(position);
    s.Set_pFieldOfView(fov);
    return s;
  }
};

TEST_F(CameraTest, StateCopiesAndBlends) {
  engine::Camera* camera = MakeCamera({1, 2, 3});
  camera->SetNearClipPlane(0.5f);
  // A camera converts to a state, which takes its values at that moment.
  const CameraState fromCamera = *camera;
  EXPECT_EQ(fromCamera._pPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(fromCamera._pNearClip(), 0.5f);
  EXPECT_EQ(fromCamera._pFieldOfView(), 60);

  CameraState a = State({0, 0, 0}, 40), b = State({10, 0, 0}, 80);
  // Only b is turned, by 90 degrees about the y axis, so the halfway state must be turned by 45.
  b.Set_pRotation(engine::AngleAxisDegrees(90, {0, 1, 0}));
  CameraState mid;
  mid.Lerp(a, b, 0.5f);
  EXPECT_NEAR(mid._pPosition().x, 5, 1e-6);
  EXPECT_NEAR(mid._pFieldOfView(), 60, 1e-5);
  EXPECT_NEAR(glm::angle(mid._pRotation()), glm::radians(45.0f), 1e-4);
  mid.Lerp(a, b, 7);  // limited to the end
  EXPECT_EQ(mid._pPosition(), Vector3(10, 0, 0));
  // NaN as the blend amount gives the start state, so no NaN reaches the position.
  mid.Lerp(a, b, NAN);
  EXPECT_EQ(mid._pPosition(), Vector3(0, 0, 0));
  b.CopyTo(*camera);
  EXPECT_EQ(camera->transform()->position(), Vector3(10, 0, 0));
  EXPECT_EQ(camera->fieldOfView(), 80);
}

TEST_F(CameraTest, BlendStepsAlongTheCurveAndCompletesEveryUpdateAfterTheEnd) {
  engine::Camera* camera = MakeCamera({0, 0, 0});
  int completions = 0;
  VeltoEngine::CameraBlend blend(camera, State({0, 0, 0}, 60), State({8, 0, 0}, 60), 2.0f, Easing::EaseType::Linear,
                                 [&] { ++completions; });
  EXPECT_EQ(camera->transform()->position(), Vector3(0, 0, 0));
  // Each update is 0.5 s of a 2 s linear blend over 8 units, which is a quarter of the way, or 2
  // units.
  const float expected[] = {2, 4, 6, 8};
  for (float x : expected) {
    blend.Update(0.5f);
    EXPECT_NEAR(camera->transform()->position().x, x, 1e-5);
    EXPECT_EQ(completions, x == 8 ? 1 : 0);
  }
  // The blend is already over: its clock stays at 2 s, but the completion callback runs again. A
  // caller that wants it once must stop updating.
  blend.Update(0.5f);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(blend.Clock(), 2.0f);
}

TEST_F(CameraTest, OvershootingCurvesStopAtTheTarget) {
  engine::Camera* camera = MakeCamera({0, 0, 0});
  VeltoEngine::CameraBlend blend(camera, State({0, 0, 0}, 60), State({1, 0, 0}, 60), 1.0f,
                                 Easing::EaseType::EaseOutBack);
  // EaseOutBack runs past its end value before settling. Twenty steps of 0.05 s cover the whole
  // second, so the part above 1 is sampled and must be held at the target.
  for (int i = 0; i < 20; ++i) {
    blend.Update(0.05f);
    EXPECT_LE(camera->transform()->position().x, 1.0f);
  }
  // A zero duration ends at once, with no NaN written.
  VeltoEngine::CameraBlend instant(camera, State({0, 0, 0}, 60), State({3, 0, 0}, 60), 0.0f,
                                   Easing::EaseType::Linear);
  // With a duration of 0, progress as clock over duration would have no usable value; the first
  // update must land on the end state.
  instant.Update(0.1f);
  EXPECT_EQ(camera->transform()->position(), Vector3(3, 0, 0));
}

TEST_F(CameraTest, BlendFollowsAMovingTarget) {
  engine::Camera* camera = MakeCamera({0, 0, 0});
  engine::Camera* target = MakeCamera({4, 0, 0});
  VeltoEngine::CameraBlend blend(camera, *camera, *target, 1.0f, Easing::EaseType::Linear);
  target->transform()->SetPosition({8, 0, 0});
  // This form of Update takes a fresh end state on each call. After the full second the camera is
  // at 8, where the target has moved, not at the 4 it had when the blend was made.
  blend.Update(*target, 1.0f);
  EXPECT_NEAR(camera->transform()->position().x, 8, 1e-5);
}

TEST_F(CameraTest, ViewportPointsMeetThePlaneWhereAPinholeCameraSees) {
  engine::Camera* camera = MakeCamera({0, 0, -10});
  // The plane lies at z = 0 and faces the camera, which stands 10 units in front of it.
  const engine::Plane plane({0, 0, -1}, 0.0f);
  Vector3 hit{9, 9, 9};
  ASSERT_TRUE(VeltoEngine::CameraUtils::ViewToWorldPositionOnPlane(camera, {0.5f, 0.5f}, plane, hit));
  EXPECT_NEAR(glm::length(hit), 0, 1e-4);
  // Half of the 60 degree field of view is 30, so at distance 10 the view reaches 10 * tan(30) =
  // 5.77 up from the centre and 5.77 * 16 / 9 = 10.26 to the side. Viewport 0.5 is the middle and
  // 1 the edge.
  const float halfHeight = 10 * std::tan(glm::radians(30.0f));
  ASSERT_TRUE(VeltoEngine::CameraUtils::ViewToWorldPositionOnPlane(camera, {1.0f, 0.5f}, plane, hit));
  EXPECT_NEAR(hit.x, halfHeight * 16 / 9, 1e-3);
  EXPECT_NEAR(hit.y, 0, 1e-4);
  ASSERT_TRUE(VeltoEngine::CameraUtils::ViewToWorldPositionOnPlane(camera, {0.5f, 1.0f}, plane, hit));
  EXPECT_NEAR(hit.y, halfHeight, 1e-3);

  camera->transform()->SetRotation(engine::AngleAxisDegrees(180, {0, 1, 0}));  // looking away
  EXPECT_FALSE(VeltoEngine::CameraUtils::ViewToWorldPositionOnPlane(camera, {0.5f, 0.5f}, plane, hit));
  // A miss sets the result to zero, so the height left from the last hit is not kept.
  EXPECT_EQ(hit, Vector3(0, 0, 0));
  EXPECT_FALSE(VeltoEngine::CameraUtils::ViewToWorldPositionOnPlane(nullptr, {0.5f, 0.5f}, plane, hit));
}

TEST(FlatMeshTest, DefaultGridIsOneQuad) {
  std::pair<int, int> resolution;
  const auto data = VeltoEngine::FlatMeshCreator::BuildMeshData({}, resolution);
  EXPECT_EQ(resolution, std::make_pair(1, 1));
  // Vertices run row by row from the top left, and v is 1 in the top row.
  EXPECT_EQ(data.vertices, (std::vector<Vector3>{{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}}));
  EXPECT_EQ(data.uv, (std::vector<Vector2>{{0, 1}, {1, 1}, {0, 0}, {1, 0}}));
  // Both triangles wind so that the cross product of their edges points along -z, the same way as
  // the normals checked below.
  EXPECT_EQ(data.indices, (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
  for (const Vector3& n : data.normals) EXPECT_EQ(n, Vector3(0, 0, -1));
  for (const engine::Color& c : data.colors) EXPECT_EQ(c, engine::Color::White());
}

TEST(FlatMeshTest, GridsCoverWholeQuadsAndFaceTheirNormal) {
  VeltoEngine::FlatMeshCreator::MeshParameters p;
  p._meshSize = {2.5f, 1};
  std::pair<int, int> resolution;
  auto data = VeltoEngine::FlatMeshCreator::BuildMeshData(p, resolution);
  // A width of 2.5 with quads of 1 is rounded up to 3 whole quads, which takes 4 vertices in each
  // of 2 rows.
  EXPECT_EQ(resolution, std::make_pair(3, 1));
  ASSERT_EQ(data.vertices.size(), 8u);
  EXPECT_EQ(data.vertices[0].x, -1.25f);
  // The grid starts at half of the requested width, -1.25, and runs 3 full quads from there, so it
  // ends at 1.75 and not at 1.25.
  EXPECT_EQ(data.vertices[3].x, 1.75f);

  p._meshSize = {3, 2};
  p._quadSize = {0.5f, 0.5f};
  p._textureSize = {2, 2};
  p._xAxis = {1, 0, 0};
  p._yAxis = {0, 0, 1};
  data = VeltoEngine::FlatMeshCreator::BuildMeshData(p, resolution);
  // 3 / 0.5 = 6 quads across and 2 / 0.5 = 4 down. That makes 7 * 5 = 35 vertices, as neighbours
  // share them, and 6 indices for each of the 24 quads.
  EXPECT_EQ(resolution, std::make_pair(6, 4));
  EXPECT_EQ(data.vertices.size(), 7u * 5u);
  EXPECT_EQ(data.indices.size(), 6u * 6u * 4u);
  EXPECT_EQ(data.uv.front(), Vector2(0, 1));
  for (size_t i = 0; i < data.indices.size(); i += 3) {
    const Vector3 a = data.vertices[data.indices[i]], b = data.vertices[data.indices[i + 1]],
                  c = data.vertices[data.indices[i + 2]];
    // The winding of the triangle decides which way this vector points. Along the x and z axes the
    // normal is no longer -z, so winding and normals must both follow the given axes.
    const Vector3 face = glm::cross(b - a, c - a);
    EXPECT_GT(glm::dot(glm::normalize(face), data.normals[data.indices[i]]), 0.999f);
  }
}

// Has the engine set up, which the tests of plain mesh data do without; the test below reads the
// log and makes a Mesh.
class FlatMeshEngineTest : public engine::testing::EngineTest {};

TEST_F(FlatMeshEngineTest, BadParametersAreRefusedNotAllocated) {
  // Each entry is a mesh size and a quad size. The last one has valid numbers but asks for 1e9 /
  // 1e-3 = 1e12 quads a side, more than an int can count.
  const Vector2 bad[][2] = {{{1, 1}, {0, 1}},        {{1, 1}, {-1, 1}},       {{INFINITY, 1}, {1, 1}},
                            {{1, 1}, {NAN, 1}},      {{-2, 1}, {1, 1}},       {{1e9f, 1e9f}, {1e-3f, 1e-3f}}};
  for (const auto& sizes : bad) {
    VeltoEngine::FlatMeshCreator::MeshParameters p;
    p._meshSize = sizes[0];
    p._quadSize = sizes[1];
    // Starts at 7 so that the zeros checked below must have been written by the refused call.
    std::pair<int, int> resolution{7, 7};
    EXPECT_EQ(VeltoEngine::FlatMeshCreator::CreateMesh(p, resolution), nullptr);
    EXPECT_EQ(resolution, std::make_pair(0, 0));
  }
  EXPECT_TRUE(log().Contains(engine::LogType::Error, "[FlatMeshCreator] CreateMesh: Grid too large"));
  std::pair<int, int> resolution;
  engine::Mesh* mesh = VeltoEngine::FlatMeshCreator::CreateMesh({}, resolution);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->vertexCount(), 4);
  EXPECT_EQ(mesh->triangles().size(), 6u);
  EXPECT_EQ(mesh->uv().size(), 4u);
}

// Makes a term with a whole-number power; the switch to a float power is left at its default.
FunctionOfX::FunctionSegment Segment(float multiplier, int power) {
  FunctionOfX::FunctionSegment s;
  s._multiplier = multiplier;
  s._powerInt = power;
  return s;
}

TEST(FunctionOfXTest, SumsPowerTerms) {
  FunctionOfX f;
  EXPECT_EQ(f.Run(3), 0);
  f._segments = {Segment(2, 2), Segment(-1, 1), Segment(5, 0), std::nullopt};
  // 2 * 3^2 - 3 + 5 = 20. The constant is a term of power 0, and the absent segment adds nothing.
  EXPECT_EQ(f.Run(3), 20);
  FunctionOfX::FunctionSegment floatPower;
  floatPower._multiplier = 1;
  floatPower._doUsePowerFloat = true;
  floatPower._powerFloat = 0.5f;
  f._segments = {floatPower};
  EXPECT_FLOAT_EQ(f.Run(9), 3);
  floatPower._powerFloat = 0;
  f._segments = {floatPower};
  // A float power of 0 gives 1 for a negative x too.
  EXPECT_EQ(f.Run(-2), 1);
  // A negative integer power is the reciprocal.
  f._segments = {Segment(3, -2)};
  // 3 * 2^-2 = 3 / 4.
  EXPECT_FLOAT_EQ(f.Run(2), 0.75f);
  f._segments = {Segment(1, 2000000000)};
  EXPECT_EQ(f.Run(1), 1);  // a huge power costs few steps
  // The power is even, so the sign of -1 must be gone at the end.
  EXPECT_EQ(f.Run(-1), 1);
}

TEST(FunctionOfXTest, DescriptionText) {
  std::vector<std::optional<FunctionOfX::FunctionSegment>> segments = {Segment(5, 0), Segment(2, 2), Segment(-1, 1)};
  // A negative term brings its own minus sign and gets no plus in front. Its factor is written out
  // even when it is -1.
  EXPECT_EQ(FunctionOfX::MakeFunctionDescriptionString(segments), "2x^2 -1x + 5");
  EXPECT_EQ(segments[0]->_powerInt, 2);  // sorted in place, highest power first
  std::vector<std::optional<FunctionOfX::FunctionSegment>> one = {Segment(1, 1)};
  // A factor of 1 is left out before x, but a constant of 1 has to be written, as the next case
  // shows.
  EXPECT_EQ(FunctionOfX::MakeFunctionDescriptionString(one), "x");
  one = {Segment(1, 0)};
  EXPECT_EQ(FunctionOfX::MakeFunctionDescriptionString(one), "1");
  one = {};
  EXPECT_EQ(FunctionOfX::MakeFunctionDescriptionString(one), "0");
  FunctionOfX::FunctionSegment half;
  half._multiplier = 0.5f;
  half._doUsePowerFloat = true;
  half._powerFloat = 1.5f;
  std::vector<std::optional<FunctionOfX::FunctionSegment>> withAbsent = {std::nullopt, half, Segment(1, 3)};
  // The absent segment writes no term, and the text ends in a space; the comparison is exact, so
  // trimming the text would fail here. Float and whole powers are sorted together, 3 before 1.5.
  EXPECT_EQ(FunctionOfX::MakeFunctionDescriptionString(withAbsent), "x^3 + 0.5x^1.5 ");
}

}  // namespace
