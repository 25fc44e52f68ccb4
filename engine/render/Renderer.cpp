/*
 * Gives drawable components their materials and their place in the render system's list, and turns
 * meshes into draw items through RenderContext. Shared materials are used as they are, while
 * material() and materials() replace a slot with a private copy on first use. Those copies belong
 * to the renderer, which releases them when it is destroyed.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ENGINE_REGISTER_TYPE(Renderer) {
  t.Field("sharedMaterials", &Renderer::_materials);
  t.Property("sortingOrder", &Renderer::sortingOrder, &Renderer::SetSortingOrder);
}

void RenderContext::Add(const Mesh* mesh, const Material* material, const Matrix4x4& model) {
  if (!mesh) return;
  DrawItem item;
  item.mesh = mesh;
  // Later sorting reads the shader through this pointer, so it must not be null.
  item.material = material ? material : Material::Default();
  item.model = model;
  // Column 3 of the matrix is its translation, so the distance is to the object's origin, not to
  // its nearest surface.
  item.distance = glm::length(Vector3(model[3]) - _camera.position);
  item.queue = item.material->renderQueue();
  _items.push_back(item);
  ++_added;
}

Renderer::~Renderer() {
  // Repeats OnDisable in case that did not run; unregistering a renderer that is not listed does
  // nothing.
  RenderSystem::UnregisterRenderer(this);
  ReleaseCopies();
}

void Renderer::OnEnable() { RenderSystem::RegisterRenderer(this); }
void Renderer::OnDisable() { RenderSystem::UnregisterRenderer(this); }
void Renderer::OnDestroy() { ReleaseCopies(); }

void Renderer::ReleaseCopies() {
  for (Ref<Material>& copy : _ownCopies)
    if (Material* m = copy.Get()) ObjectTable::Get().Release(m);
  _ownCopies.clear();
}

Material* Renderer::sharedMaterial() const { return _materials.empty() ? nullptr : _materials.front().Get(); }

void Renderer::SetSharedMaterial(Material* material) {
  if (_materials.empty())
    _materials.emplace_back(material);
  else
    _materials.front() = material;
}

std::vector<Material*> Renderer::sharedMaterials() const {
  std::vector<Material*> out;
  for (const Ref<Material>& m : _materials) out.push_back(m.Get());
  return out;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& materials) {
  _materials.assign(materials.begin(), materials.end());
}

Material* Renderer::OwnCopy(size_t index) {
  if (_materials.size() <= index) _materials.resize(index + 1);
  Material* current = _materials[index].Get();
  // A slot that already holds one of our copies is returned unchanged, so repeated calls do not
  // pile up copies. The null test stops an empty slot from matching an entry whose copy is gone.
  const bool owned = std::any_of(_ownCopies.begin(), _ownCopies.end(),
                                 [&](const Ref<Material>& c) { return current && c.Get() == current; });
  if (owned) return current;
  const Material* source = current ? current : Material::Default();
  Material* copy = Material::CreateCopy(*source, source->GetName() + " (Instance)");
  _materials[index] = copy;
  _ownCopies.emplace_back(copy);
  return copy;
}

Material* Renderer::material() { return OwnCopy(0); }

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  // With no materials set, one slot is still filled, with a copy of the default material.
  const size_t n = std::max<size_t>(1, _materials.size());
  for (size_t i = 0; i < n; ++i) out.push_back(OwnCopy(i));
  return out;
}

// Allows one frame of lag, so code that runs before this frame is drawn still sees the last
// result: a _visibleFrame of 10 counts as visible in frame 11 but not in 12. Zero counts as not
// visible.
bool Renderer::isVisible() const { return _visibleFrame != 0 && _visibleFrame + 1 >= Time::frameCount(); }

const Material* Renderer::MaterialOrDefault(size_t index) const {
  const Material* m = index < _materials.size() ? _materials[index].Get() : nullptr;
  return m ? m : Material::Default();
}

}  // namespace engine
