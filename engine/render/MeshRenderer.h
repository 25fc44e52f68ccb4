#pragma once

#include "engine/render/Renderer.h"

namespace engine {

class Mesh;
class MeshFilter;

// Draws the mesh of the MeshFilter on its object with its materials (one
// pass per material).
class MeshRenderer : public Renderer {
  ENGINE_TYPE(MeshRenderer, Renderer)

 public:
  MeshRenderer() = default;
  Bounds bounds() const override;
  void CollectDrawItems(RenderContext& context) override;

 protected:
  virtual Mesh* drawnMesh() const;

 private:
  mutable Ref<MeshFilter> _filter;
};

// A mesh renderer that holds its own mesh. Models here are rigid, so there
// is no skinning; the type exists for code that looks renderers up by it.
class SkinnedMeshRenderer final : public MeshRenderer {
  ENGINE_TYPE(SkinnedMeshRenderer, MeshRenderer)

 public:
  SkinnedMeshRenderer() = default;
  Mesh* sharedMesh() const;
  void SetSharedMesh(Mesh* mesh);

 protected:
  Mesh* drawnMesh() const override;

 private:
  Ref<Mesh> _mesh;
};

}  // namespace engine
