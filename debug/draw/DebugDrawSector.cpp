/*
 * Draws a filled and outlined sector of a ring, with the angles in radians. The sweep and edge
 * length give each arc its own number of points, which are cut down together if they exceed the
 * buffer size. The points are then placed in the world, joined into triangles between the two
 * arcs, and finally outlined. Both lists go through DrawImmediateList between one PushMatrix and
 * its PopMatrix.
 */
#include <cmath>
#include <string>
#include <vector>

#include "debug/draw/DebugDraw.h"
#include "engine/core/Log.h"
#include "engine/render/ImmediateBatch.h"

namespace VeltoEngine::DebugTools {

using engine::Color;
using engine::Vector3;

namespace {
constexpr const char* TAG = "[DebugDraw.DrawCircleSectorImmediate] ";
// Segment counts beyond the buffer are cut down below; this bounds the
// arithmetic before that for huge sweeps.
constexpr double MAX_SEGMENTS = 1 << 20;

// Divides the arc's length by the longest edge allowed and rounds up: a sweep of 3, radius 2 and
// edge 0.5 give 12 segments. A radius of 0 gives none. The limit is applied before the conversion,
// so the value fits an int.
int Segments(float sweep, float radius, float maxEdgeLength) {
  return static_cast<int>(std::min(std::ceil(std::fabs(static_cast<double>(sweep)) * std::fabs(radius) / maxEdgeLength),
                                   MAX_SEGMENTS));
}
}  // namespace

// The sector's points: inner arc I0.. then outer arc O0.., 64 at most in
// all. Where the counts are cut to fit, the inner/outer ratio is worked out
// again from the cut counts, in floating point; a zero-segment arc is the
// single point at the start angle.
void DebugDraw::DrawCircleSectorImmediate(const Vector3& position, const engine::Quaternion& rotation,
                                          float innerRadius, float outerRadius, float startAngle, float endAngle,
                                          float maxEdgeLength, const Color& fillColour, const Color& edgeColour,
                                          const DPointMap& fn) {
  Operation op;
  if (!std::isfinite(maxEdgeLength) || maxEdgeLength <= 0 || !std::isfinite(startAngle) || !std::isfinite(endAngle)) {
    static bool said = false;
    if (!said) {
      said = true;
      engine::Log::Warning(std::string(TAG) + "the edge length and angles must be finite, the edge length above 0");
    }
    return;
  }
  if (!CheckMaterial()) return;
  const float sweep = endAngle - startAngle;
  int innerSegs = Segments(sweep, innerRadius, maxEdgeLength);
  int outerSegs = Segments(sweep, outerRadius, maxEdgeLength);
  // An arc of n segments has n + 1 points.
  int innerCount = innerSegs + 1;
  int outerCount = outerSegs + 1;
  double ratio = static_cast<double>(innerCount) / outerCount;
  if (innerCount + outerCount > _vertexBufferSize) {
    // Shares the 64 places in the old proportion. With 50 inner and 100 outer points the ratio is
    // 0.5, so the outer arc gets 42 and the inner 21. Each arc keeps at least one point.
    outerCount = std::max(static_cast<int>(std::floor(_vertexBufferSize / (ratio + 1))), 1);
    innerCount = std::max(static_cast<int>(std::floor(ratio * outerCount)), 1);
    // Reached when the inner arc has far more points than the outer: 201 against 1 leaves the
    // outer at its minimum and the inner at 201, which is then cut to 63.
    if (innerCount + outerCount > _vertexBufferSize) {
      engine::Log::Warning(std::string(TAG) + "Vertex buffer still too small after attempted fix");
      innerCount = std::max(_vertexBufferSize - outerCount, 1);
      outerCount = _vertexBufferSize - innerCount;
    }
    // The segment counts must follow the cut point counts, so that each arc still spans the full
    // sweep, only with longer edges.
    innerSegs = innerCount - 1;
    outerSegs = outerCount - 1;
    ratio = static_cast<double>(innerCount) / outerCount;
  }

  std::vector<Vector3> points(static_cast<size_t>(innerCount + outerCount));
  const auto arc = [&](int index, int segs, float radius) {
    const float a = segs > 0 ? startAngle + static_cast<float>(index) * sweep / static_cast<float>(segs) : startAngle;
    return Vector3(std::cos(a) * radius, std::sin(a) * radius, 0);
  };
  for (int i = 0; i < innerCount; ++i) points[static_cast<size_t>(i)] = arc(i, innerSegs, innerRadius);
  for (int j = 0; j < outerCount; ++j) points[static_cast<size_t>(innerCount + j)] = arc(j, outerSegs, outerRadius);
  // The sector is built flat in the XY plane around the origin, then turned and moved; fn
  // therefore receives world positions.
  for (Vector3& p : points) {
    p = rotation * p + position;
    if (fn) p = fn(p);
  }
  const auto I = [&](int i) { return points[static_cast<size_t>(i)]; };
  const auto O = [&](int j) { return points[static_cast<size_t>(innerCount + j)]; };

  engine::ImmediateBatch::PushMatrix();
  if (fillColour.a > 0 && outerSegs > 0) {
    std::vector<Vector3> triangles;
    int p = 0;
    for (int o = 0; o < outerSegs; ++o) {
      // k is the inner point matched to outer point o, and p the one matched before it. With 3
      // inner and 5 outer points the ratio is 0.6 and k runs 0, 1, 2, 2: four triangles on the
      // outer edges and two on the inner ones.
      int k = static_cast<int>(std::ceil(ratio * o));
      // Rounding up can pass the last inner point. With a single inner point and 5 outer ones, o =
      // 1 gives 0.2, which rounds up to 1 and is taken down to 0, so the triangles fan out from
      // that point.
      if (k >= innerCount) k = static_cast<int>(std::floor(ratio * o));
      if (k >= innerCount) {
        engine::Log::Warning(std::string(TAG) + "Inner vertex overflow for outer vertex " + std::to_string(o));
        break;
      }
      if (k != p) {
        triangles.insert(triangles.end(), {O(o), I(p), I(k)});
        p = k;
      }
      triangles.insert(triangles.end(), {O(o), I(k), O(o + 1)});
    }
    DrawImmediateList(engine::EImmediateMode::TRIANGLES, fillColour, triangles);
  }
  if (edgeColour.a > 0) {
    std::vector<Vector3> lines;
    // An arc of a single point adds no lines here; the two straight sides added below then meet in
    // it.
    for (int i = 0; i + 1 < innerCount; ++i) lines.insert(lines.end(), {I(i), I(i + 1)});
    for (int j = 0; j + 1 < outerCount; ++j) lines.insert(lines.end(), {O(j), O(j + 1)});
    lines.insert(lines.end(), {I(0), O(0), I(innerCount - 1), O(outerCount - 1)});
    DrawImmediateList(engine::EImmediateMode::LINES, edgeColour, lines);
  }
  engine::ImmediateBatch::PopMatrix();
}

}  // namespace VeltoEngine::DebugTools
