/*
 * Checks requests for mesh draws and passes them, like blits, on to RenderSystem. DrawMesh draws
 * nothing itself: a check that fails logs an error and drops the request, and one that passes them
 * all is queued. The camera is handed on as given, without a check.
 */
#include "engine/render/Graphics.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

namespace engine {

namespace {
// NaN and infinity both fail. One such entry would spread through the matrix products into vertex
// positions, so DrawMesh refuses the draw before it is queued.
bool IsFinite(const Matrix4x4& m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (!std::isfinite(m[c][r])) return false;
  return true;
}
}  // namespace

void Graphics::Blit(RenderTexture* source, RenderTexture* destination, const Material* material) {
  RenderSystem::Blit(source, destination, material);
}

void Graphics::DrawMesh(Mesh* mesh, const Matrix4x4& matrix, const Material* material, int layer, Camera* camera,
                        int submeshIndex) {
  if (!IsPresent(mesh)) {
    Log::Error("Graphics.DrawMesh: the mesh is missing");
    return;
  }
  if (!IsPresent(material)) {
    Log::Error("Graphics.DrawMesh: the material is missing");
    return;
  }
  // Reads the mesh, so it has to follow the presence check. A mesh with 2 submeshes accepts 0 and
  // 1.
  if (submeshIndex < 0 || submeshIndex >= mesh->subMeshCount()) {
    Log::Error("Graphics.DrawMesh: submesh " + std::to_string(submeshIndex) + " is out of range for mesh \"" +
               mesh->GetName() + "\" (" + std::to_string(mesh->subMeshCount()) + " submeshes)");
    return;
  }
  if (layer < 0 || layer > 31) {
    Log::Error("Graphics.DrawMesh: layer " + std::to_string(layer) + " is outside 0 to 31");
    return;
  }
  if (!IsFinite(matrix)) {
    Log::Error("Graphics.DrawMesh: the matrix has non-finite entries");
    return;
  }
  RenderSystem::QueueMeshDraw(QueuedMeshDraw{mesh, matrix, material, layer, camera, submeshIndex});
}

const std::vector<QueuedMeshDraw>& Graphics::QueuedDrawsForTests() { return RenderSystem::QueuedMeshDraws(); }

const std::vector<Graphics::DrawnQueuedMesh>& Graphics::LastFrameQueuedDrawsForTests() {
  return RenderSystem::LastFrameQueuedMeshDraws();
}

}  // namespace engine
