/*
 * Turns an object's mesh into draw items: drawnMesh finds the mesh, bounds and CollectDrawItems
 * both go through it, and SkinnedMeshRenderer overrides it to use its own mesh in place of the
 * filter's.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace engine {

ENGINE_REGISTER_TYPE(MeshRenderer) {}
ENGINE_REGISTER_TYPE(SkinnedMeshRenderer) { t.Field("sharedMesh", &SkinnedMeshRenderer::_mesh); }

Mesh* MeshRenderer::drawnMesh() const {
  // Looked up again on later calls as long as no filter is found, so one added late still counts.
  if (!_filter) _filter = GetComponent<MeshFilter>();
  const MeshFilter* filter = _filter.Get();
  return filter ? filter->sharedMesh() : nullptr;
}

Bounds MeshRenderer::bounds() const {
  const Mesh* mesh = drawnMesh();
  if (!mesh) return Bounds(transform()->position(), Vec3::Zero);
  return mesh->bounds().Transformed(transform()->localToWorldMatrix());
}

void MeshRenderer::CollectDrawItems(RenderContext& context) {
  const Mesh* mesh = drawnMesh();
  if (!mesh || mesh->vertexCount() == 0) return;
  const Matrix4x4& model = transform()->localToWorldMatrix();
  if (!context.IsVisible(mesh->bounds().Transformed(model))) return;
  // With no materials one pass still runs, so the mesh gets MaterialOrDefault(0).
  const size_t passes = materialCount() == 0 ? 1 : materialCount();
  for (size_t i = 0; i < passes; ++i) context.Add(mesh, MaterialOrDefault(i), model);
}

Mesh* SkinnedMeshRenderer::sharedMesh() const { return _mesh.Get(); }
void SkinnedMeshRenderer::SetSharedMesh(Mesh* mesh) { _mesh = mesh; }
Mesh* SkinnedMeshRenderer::drawnMesh() const { return _mesh.Get(); }

}  // namespace engine
