#pragma once

#include <vector>

#include "engine/math/Math.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class RenderTexture;

// One mesh queued with Graphics::DrawMesh for the frame being built.
struct QueuedMeshDraw {
  const Mesh* mesh = nullptr;
  Matrix4x4 matrix{1.0f};
  const Material* material = nullptr;
  int layer = 0;
  Camera* camera = nullptr;  // nullptr: every camera that sees the layer
  int submeshIndex = 0;
};

// Drawing outside the scene passes.
class Graphics {
 public:
  // Draws `source` into `destination` through a full-screen material
  // (nullptr: a plain copy). A null destination means the screen part of
  // the camera being drawn (or the whole screen outside a camera). A
  // material whose shader is missing or failed copies the source unchanged
  // (logged once by the shader).
  static void Blit(RenderTexture* source, RenderTexture* destination, const Material* material = nullptr);

  // Queues one draw of a submesh for the frame being built: the next Render
  // stage draws it with every camera whose culling mask holds `layer` (only
  // with `camera` when one is given), then forgets it, so it shows for one
  // frame. A missing mesh or material, a submesh or layer out of range and a
  // matrix with non-finite entries are refused with a logged error.
  static void DrawMesh(Mesh* mesh, const Matrix4x4& matrix, const Material* material, int layer,
                       Camera* camera = nullptr, int submeshIndex = 0);

  // What is queued for the next Render stage.
  static const std::vector<QueuedMeshDraw>& QueuedDrawsForTests();
  // What the last Render stage drew of the queue: one entry per camera that
  // drew a queued mesh, in drawing order, with that camera.
  struct DrawnQueuedMesh {
    const Camera* camera = nullptr;
    QueuedMeshDraw draw;
  };
  static const std::vector<DrawnQueuedMesh>& LastFrameQueuedDrawsForTests();
};

}  // namespace engine
