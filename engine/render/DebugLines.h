#pragma once

#include <vector>

#include "engine/math/Math.h"

namespace engine {

class RenderContext;

struct DebugLine {
  Vector3 start{0, 0, 0};
  Vector3 end{0, 0, 0};
  Color color = Color::White();
  double expiresAt = 0;  // real time; lines without a duration last one frame
  bool gizmo = false;
};

// Coloured world-space segments for developers, drawn over the scene of the
// main camera. A line lasts for the frame it was added in, or for its
// duration in real seconds. Gizmo lines form a second list, drawn only while
// gizmos are switched on (off at start); adding them is always safe.
class DebugLines {
 public:
  static void Add(const Vector3& start, const Vector3& end, const Color& color, float durationSeconds = 0);
  static void AddGizmo(const Vector3& start, const Vector3& end, const Color& color);
  static const std::vector<DebugLine>& Lines();

  static bool visible();
  static void SetVisible(bool visible);
  static bool gizmosVisible();
  static void SetGizmosVisible(bool visible);

  // For the renderer: queue the lines for the camera, then drop the expired.
  static void Collect(RenderContext& context);
  static void EndFrame();
  static void Reset();
};

}  // namespace engine
