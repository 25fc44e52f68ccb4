/*
 * Draws an object's meshes at a place other than its own, without moving the object. The overloads
 * that take a transform or a position, rotation and scale only build a matrix and pass it to the
 * matrix overload. That one expresses each renderer's placement relative to the object, puts the
 * given matrix in front, and hands mesh and matrix to DrawRenderer, which queues one draw per
 * submesh.
 */
#include "foundation/extensions/DrawExtensions.h"

#include <stdexcept>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace Extensions {

namespace {

// Queues every submesh of `mesh` (last to first) with the renderer's shared
// material of the same index. A slot without a material is refused (and
// logged) by the engine's draw.
void DrawRenderer(const engine::Renderer& renderer, engine::Mesh* mesh, const engine::Matrix4x4& placed,
                  engine::Camera* camera, int layer) {
  // A renderer without a mesh is skipped silently; the caller passes nullptr here when there is no
  // mesh filter.
  if (!engine::IsPresent(mesh)) return;
  const std::vector<engine::Material*> materials = renderer.sharedMaterials();
  const int drawLayer = layer == -1 ? renderer.gameObject()->layer() : layer;
  // The test compares before it decrements, so 3 submeshes give 2, 1, 0 and a mesh with none skips
  // the loop.
  for (int i = mesh->subMeshCount(); i-- > 0;) {
    // The list may be shorter than the submesh count, so the index is checked first; materials
    // beyond the last submesh are not used.
    const engine::Material* material = static_cast<size_t>(i) < materials.size() ? materials[i] : nullptr;
    engine::Graphics::DrawMesh(mesh, placed, material, drawLayer, camera, i);
  }
}

}  // namespace

void Draw(engine::GameObject* targ, const engine::Matrix4x4& matrix, engine::Camera* camera, int layer) {
  if (!engine::IsPresent(targ)) throw std::invalid_argument("Extensions::Draw: the object to draw is missing");
  // Cancels targ's own placement, so that matrix alone decides where targ lands. It is the same
  // for every renderer and is therefore taken once.
  const engine::Matrix4x4 worldToLocal = targ->transform()->worldToLocalMatrix();

  // GetComponentsInChildren<MeshRenderer> also yields the skinned ones,
  // which are drawn in their own pass after the plain ones.
  const std::vector<engine::MeshRenderer*> renderers = targ->GetComponentsInChildren<engine::MeshRenderer>(false);
  for (size_t i = renderers.size(); i-- > 0;) {
    const engine::MeshRenderer* renderer = renderers[i];
    // Left for the second loop, which takes the mesh from the skinned renderer itself instead of
    // from a mesh filter.
    if (dynamic_cast<const engine::SkinnedMeshRenderer*>(renderer)) continue;
    const engine::MeshFilter* holder = renderer->GetComponent<engine::MeshFilter>();
    engine::Mesh* mesh = engine::IsPresent(holder) ? holder->sharedMesh() : nullptr;
    // The renderer's placement as seen from targ. With no rotation or scale, targ at x = 5 and a
    // child at x = 7 give an offset of 2; a matrix that moves to x = 100 then draws the child at
    // 102.
    const engine::Matrix4x4 rel = worldToLocal * renderer->transform()->localToWorldMatrix();
    DrawRenderer(*renderer, mesh, matrix * rel, camera, layer);
  }

  const std::vector<engine::SkinnedMeshRenderer*> skinned =
      targ->GetComponentsInChildren<engine::SkinnedMeshRenderer>(false);
  for (size_t i = skinned.size(); i-- > 0;) {
    const engine::Matrix4x4 rel = worldToLocal * skinned[i]->transform()->localToWorldMatrix();
    DrawRenderer(*skinned[i], skinned[i]->sharedMesh(), matrix * rel, camera, layer);
  }
}

void Draw(engine::GameObject* targ, const engine::Transform* transform, engine::Camera* camera, int layer) {
  if (!engine::IsPresent(transform)) throw std::invalid_argument("Extensions::Draw: the placing transform is missing");
  // Passing targ's own transform draws it where it already stands, as the matrix and its inverse
  // cancel.
  Draw(targ, transform->localToWorldMatrix(), camera, layer);
}

void Draw(engine::GameObject* targ, const engine::Vector3& position, const engine::Quaternion& rotation,
          const engine::Vector3& scale, engine::Camera* camera, int layer) {
  Draw(targ, engine::TRS(position, rotation, scale), camera, layer);
}

}  // namespace Extensions
