#pragma once

#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Material;
class RenderContext;

enum class EImmediateMode { TRIANGLES, QUADS, LINES };

// Geometry emitted vertex by vertex under a matrix stack, for debug shapes:
// it is gathered during the frame and drawn over the main camera's scene,
// unlit, in the colour its material had at Begin.
class ImmediateBatch {
 public:
  struct Batch {
    EImmediateMode mode = EImmediateMode::TRIANGLES;
    Color color = Color::White();
    std::vector<Vector3> vertices;  // already through the matrix
  };

  static void PushMatrix();
  // Popping more than was pushed is ignored with a warning.
  static void PopMatrix();
  static void LoadIdentity();
  static void MultMatrix(const Matrix4x4& m);
  static const Matrix4x4& matrix();

  static void Begin(EImmediateMode mode, const Material* material);
  static void Vertex(const Vector3& v);
  // Ends the primitive list; a trailing incomplete primitive is dropped.
  static void End();

  static const std::vector<Batch>& Pending();
  static void Collect(RenderContext& context);
  static void EndFrame();
  static void Reset();
};

}  // namespace engine
