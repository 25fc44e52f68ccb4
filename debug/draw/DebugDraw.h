#pragma once

#include <array>
#include <functional>
#include <optional>

#include <vector>

#include "engine/math/Math.h"
#include "engine/render/ImmediateBatch.h"

namespace engine {
class Transform;
}

namespace VeltoEngine::DebugTools {

// Immediate debug drawing for developers: wireframe shapes made of line
// segments through one replaceable line function (the engine's debug lines
// by default, or gizmo lines), and filled, outlined triangles, quads and
// ring sectors through the engine's immediate geometry. World convention:
// +Y up, +Z forward, right x up = forward.
//
// Main thread only; a point-mapping function must not draw itself.
// Counts that would never end (a grid resolution, arc or edge length of 0
// or less, or not finite) draw nothing and are reported once.
class DebugDraw {
 public:
  enum class EDrawLineFunc : int32_t { Null = 0, Debug = 1, Gizmos = 2 };
  using DDrawLineFunc = std::function<void(const engine::Vector3&, const engine::Vector3&, const engine::Color&)>;
  using DPointMap = std::function<engine::Vector3(const engine::Vector3&)>;

  static constexpr float DefaultPlaneRes = 1.0f;
  static constexpr int _vertexBufferSize = 64;

  // The engine's debug line, shown for one frame.
  static void DrawLine_Debug(const engine::Vector3& a, const engine::Vector3& b, const engine::Color& colour);
  // A gizmo line in that colour; valid only while the engine draws gizmos.
  static void DrawLine_Gizmos(const engine::Vector3& a, const engine::Vector3& b, const engine::Color& colour);

  // The line functions by kind: `Null` holds nothing.
  static inline std::array<DDrawLineFunc, 3> _drawLineFuncs = {DDrawLineFunc{}, DDrawLineFunc{&DrawLine_Debug},
                                                               DDrawLineFunc{&DrawLine_Gizmos}};
  static inline EDrawLineFunc _defaultDrawLineFunc = EDrawLineFunc::Debug;
  static inline EDrawLineFunc _overrideDrawLineFunc = EDrawLineFunc::Null;
  // The nesting depth of drawing operations in progress.
  static inline int _drawLineOverrideLock = 0;

  // The override's entry when one is set, else the default's; looked up
  // for every segment.
  static const DDrawLineFunc& _drawLineFunc();
  // An override lasts until the outermost drawing operation in progress
  // ends; a second one while one is set is refused with a warning. `Null`
  // clears it.
  static void _setOverrideDrawLineFunc(EDrawLineFunc func);
  static void DrawLineFunc(EDrawLineFunc func) { _setOverrideDrawLineFunc(func); }

  static void DrawLine(const engine::Vector3& start, const engine::Vector3& end, const engine::Color& colour);
  static void DrawTransform(const engine::Vector3& position, const engine::Quaternion& rotation,
                            const engine::Vector3& scale);
  static void DrawPlane(const engine::Vector3& pos, const engine::Vector3& normal, float size,
                        const engine::Color& colour, std::optional<engine::Vector3> fwdHint = std::nullopt,
                        float res = DefaultPlaneRes);
  static void DrawPlane(const engine::Vector3& pos, const engine::Vector3& normal, float distance, float size,
                        const engine::Color& colour, std::optional<engine::Vector3> fwdHint = std::nullopt,
                        float res = DefaultPlaneRes);
  static void DrawPlane4(const engine::Vector3& pos, const engine::Vector4& plane, float size,
                         const engine::Color& colour, std::optional<engine::Vector3> fwdHint = std::nullopt,
                         float res = DefaultPlaneRes);
  static void DrawBox(const engine::Vector3& centre, const engine::Vector3& extents, const engine::Color& colour,
                      const engine::Transform* tm = nullptr);
  static void DrawCylinder(const engine::Vector3& centre, float radius, float height, float arcLength,
                           const engine::Color& colour, const DPointMap& fn = {});
  static void DrawStar(const engine::Vector3& pos, float innerRadius, float outerRadius, const engine::Color& colour,
                       const engine::Transform* tm = nullptr);
  static void DrawRectangleXZ(const engine::Vector3& centre, float width, float height, const engine::Color& colour,
                              const DPointMap& fn = {});
  static void DrawCircle(const engine::Vector3& centre, float radius, float arcLength, const engine::Color& colour,
                         const DPointMap& fn = {});
  static void DrawCircleXZ(const engine::Vector3& centre, float radius, float arcLength, const engine::Color& colour,
                           const DPointMap& fn = {});

  static void DrawTriImmediate(const engine::Vector3& v0, const engine::Vector3& v1, const engine::Vector3& v2,
                               const engine::Color& faceColour, const engine::Color& edgeColour,
                               const DPointMap& fn = {});
  static void DrawQuadImmediate(const engine::Vector3& v0, const engine::Vector3& v1, const engine::Vector3& v2,
                                const engine::Vector3& v3, const engine::Color& faceColour,
                                const engine::Color& edgeColour, const DPointMap& fn = {});
  static void DrawCircleSectorImmediate(const engine::Vector3& position, const engine::Quaternion& rotation,
                                        float innerRadius, float outerRadius, float startAngle, float endAngle,
                                        float maxEdgeLength, const engine::Color& fillColour,
                                        const engine::Color& edgeColour, const DPointMap& fn = {});

  // The shader "DebugDrawShader" and a material made from it exist.
  static bool CheckMaterial();
  // Segments of a circle of that radius at that arc length (at least 4),
  // or 0 when the arc length cannot give a count.
  static int CircleSegments(float radius, float arcLength);

  static void Reset();

 private:
  // Every drawing operation calls these first and last: the outermost
  // end clears the override.
  static void _OnBegin();
  static void _OnEnd();
  struct Operation {
    Operation() { _OnBegin(); }
    ~Operation() { _OnEnd(); }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;
  };

  // One primitive list in one colour through the debug material.
  static void DrawImmediateList(engine::EImmediateMode mode, const engine::Color& colour,
                                const std::vector<engine::Vector3>& points);
};

}  // namespace VeltoEngine::DebugTools
