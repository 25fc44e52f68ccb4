#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Bounds.h"
#include "engine/render/Plane.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class Material;
class Mesh;

// What a renderer sees while the frame is collected for one camera.
class RenderContext {
 public:
  RenderContext(const CameraRenderState& camera, const FrustumPlanes& planes, std::vector<DrawItem>& items)
      : _camera(camera), _planes(planes), _items(items) {}

  const CameraRenderState& camera() const { return _camera; }
  bool IsVisible(const Bounds& worldBounds) const { return TestPlanesAABB(_planes, worldBounds); }
  // Queues a mesh; a null material draws with the default one.
  void Add(const Mesh* mesh, const Material* material, const Matrix4x4& model);
  int added() const { return _added; }

 private:
  const CameraRenderState& _camera;
  const FrustumPlanes& _planes;
  std::vector<DrawItem>& _items;
  int _added = 0;
};

// Base of everything drawn in the scene: its materials, shared or its own.
class Renderer : public Behaviour {
  ENGINE_TYPE(Renderer, Behaviour)

 public:
  ~Renderer() override;

  // The first material as assigned (shared with other renderers).
  Material* sharedMaterial() const;
  void SetSharedMaterial(Material* material);
  std::vector<Material*> sharedMaterials() const;
  void SetSharedMaterials(const std::vector<Material*>& materials);
  // This renderer's own copy of its first material, made on first use and
  // named "<name> (Instance)"; later calls return the same copy. The copies
  // are destroyed with the renderer.
  Material* material();
  // Own copies of every material.
  std::vector<Material*> materials();
  // Uses `material` as the first material (no copy is made).
  void SetMaterial(Material* material) { SetSharedMaterial(material); }

  // Drawn by some camera in the last rendered frame.
  bool isVisible() const;
  int sortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order) { _sortingOrder = order; }

  // World-space box around what is drawn.
  virtual Bounds bounds() const = 0;
  // Queues what this renderer draws for the camera of `context`.
  virtual void CollectDrawItems(RenderContext& context) = 0;

  void MarkVisible(uint64_t frame) { _visibleFrame = frame; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // The material in slot i, or the default one.
  const Material* MaterialOrDefault(size_t index) const;
  size_t materialCount() const { return _materials.size(); }

 private:
  Material* OwnCopy(size_t index);
  void ReleaseCopies();

  std::vector<Ref<Material>> _materials;
  std::vector<Ref<Material>> _ownCopies;
  int _sortingOrder = 0;
  uint64_t _visibleFrame = 0;
};

}  // namespace engine
