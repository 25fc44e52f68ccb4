/*
 * Copies live objects through the type registry and returns the counterpart of the object passed
 * in. Both public overloads go through InstantiateWith, which sends a data asset to CopyAsset and
 * a scene object or component to an ObjectCopier. The copier first builds the nodes and a map from
 * original handles to copies, then fills in values and redirects references with that map. The
 * copied root stays inactive until its name, pose and parent are settled, and activating it comes
 * last. CopyInactive stops after the copier's work.
 */
#include "engine/content/Instantiate.h"

#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/content/ScriptableObject.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {

constexpr const char* LOG_TAG = "[Instantiate] ";

// Compares the exact dynamic classes, so a factory that builds only a base class of the original
// is caught before any field is copied.
bool SameClass(const Object& a, const Object& b) { return typeid(a) == typeid(b); }

// Index in the high half, generation in the low half: index 2 with generation 5 gives 0x200000005.
// A reused slot with a new generation therefore gets a different key.
uint64_t KeyOf(ObjectHandle h) { return (static_cast<uint64_t>(h.index) << 32) | h.generation; }

// Points references that lead into the copied hierarchy at the copies.
void Remap(const TypeDesc& type, void* value, const std::unordered_map<uint64_t, Object*>& map) {
  if (!value) return;
  switch (type.kind) {
    case TypeKind::ObjectRef: {
      const ObjectHandle h = type.refGet(value);
      if (!h.IsSet()) return;
      auto it = map.find(KeyOf(h));
      if (it != map.end()) type.refSet(value, ObjectHandle::Of(it->second));
      return;
    }
    case TypeKind::Struct: {
      const TypeInfo* info = type.Info();
      // An inherited field is addressed from the type that declares it, so the owner pointer is
      // cast up first.
      for (const FieldInfo* f : info->AllFields())
        if (f->IsField()) Remap(*f->type, f->Address(info->UpcastTo(value, *f->declaringType)), map);
      return;
    }
    case TypeKind::List:
    case TypeKind::Array: {
      const size_t n = type.Count(value);
      for (size_t i = 0; i < n; ++i) Remap(*type.element, type.At(value, i), map);
      return;
    }
    default: return;
  }
}

// Copies references as they are, so they still point at the originals until Remap runs on the
// target.
void CopyFields(const TypeInfo& type, const Object* source, Object* target) {
  for (const FieldInfo* f : type.AllFields())
    if (f->IsField()) f->type->assign(f->Address(target), f->Address(source));
}

// Copies one hierarchy: objects first (inactive at the root, so that no
// component wakes up), then every field, then the references.
class ObjectCopier {
 public:
  GameObject* Copy(GameObject* original, Scene* scene) {
    GameObject* root = CopyNode(original, scene, nullptr);
    // Runs only after the whole tree exists. A component on the first child may refer to the last
    // child, which would not be in the map yet during the node pass.
    for (const Pair& p : _components) {
      const TypeInfo* type = TypeOf(p.source);
      CopyFields(*type, p.source, p.copy);
      for (const FieldInfo* f : type->AllFields())
        if (f->IsField()) Remap(*f->type, f->Address(p.copy), _map);
      // Setters run after the plain fields are copied and remapped, so they see those fields in
      // their final state.
      CopyProperties(*type, p.source, p.copy);
    }
    return root;
  }

  // Settings that components keep behind getters and setters (a UI
  // rectangle's anchors, a label's text, a canvas's sorting order): read
  // from the original, references pointed at the copies, written through
  // the setter in registration order.
  void CopyProperties(const TypeInfo& type, const Object* source, Object* target) const {
    for (const FieldInfo* f : type.AllFields()) {
      if (f->IsField() || !f->getter || !f->setter) continue;
      Value v = f->Get(source);
      // Remapped before the setter is called, so the copy is never handed a reference to an
      // original that has a copy. A value without a type has nothing to remap.
      if (v.type()) Remap(*v.type(), v.data(), _map);
      f->Set(target, v);
    }
  }

  // Null when the original has no copy, as for a component that was left out.
  Object* CopyOf(const Object* original) const {
    auto it = _map.find(KeyOf(ObjectHandle::Of(original)));
    return it == _map.end() ? nullptr : it->second;
  }

 private:
  struct Pair {
    Component* source;
    Component* copy;
  };

  GameObject* CopyNode(GameObject* source, Scene* scene, Transform* parent) {
    GameObject* copy = GameObject::Create(source->GetName(), scene);
    if (parent) {
      copy->transform()->SetParent(parent, false);
      // A child can take its own active flag at once, because the inactive root above it keeps it
      // from being active in the hierarchy.
      copy->SetActive(source->activeSelf());
    } else {
      copy->SetActive(false);
    }
    copy->SetTag(source->tag());
    copy->SetLayer(source->layer());
    Transform* from = source->transform();
    copy->transform()->SetLocalPositionAndRotation(from->localPosition(), from->localRotation());
    copy->transform()->SetLocalScale(from->localScale());
    _map[KeyOf(source->Handle())] = copy;
    // The new object already has its transform, so the component loop skips the original's and the
    // pair is mapped here.
    _map[KeyOf(from->Handle())] = copy->transform();

    const std::vector<Component*> components = source->components();
    for (Component* c : components) {
      if (!IsPresent(c) || c == from) continue;
      const TypeInfo* type = TypeOf(c);
      std::unique_ptr<Object> made = type && type->factory ? type->factory() : nullptr;
      if (!made || !SameClass(*made, *c)) {
        Log::Error(std::string(LOG_TAG) + "component of '" + source->GetName() + "' left out of the copy: its class (" +
                   (type ? type->name : std::string("unknown")) + " or a subclass) is not registered with a factory");
        continue;
      }
      auto* component = static_cast<Component*>(made.release());
      copy->AddComponent(std::unique_ptr<Component>(component));
      // The cast needs no check because SameClass has shown both objects to be of one class.
      if (auto* b = dynamic_cast<Behaviour*>(c)) static_cast<Behaviour*>(component)->SetEnabled(b->enabled());
      _components.push_back({c, component});
      // A component left out above gets no entry, so references to it keep pointing at the
      // original.
      _map[KeyOf(c->Handle())] = component;
    }
    const std::vector<Transform*> children = from->children();
    for (Transform* child : children)
      if (IsPresent(child)) CopyNode(child->gameObject(), scene, copy->transform());
    return copy;
  }

  std::vector<Pair> _components;
  std::unordered_map<uint64_t, Object*> _map;
};

ScriptableObject* CopyAsset(ScriptableObject* original) {
  const TypeInfo* type = TypeOf(original);
  std::unique_ptr<Object> made = type->factory ? type->factory() : nullptr;
  if (!made || !SameClass(*made, *original)) {
    Log::Error(std::string(LOG_TAG) + "data asset '" + original->GetName() +
               "' cannot be copied: its class is not registered with a factory");
    return nullptr;
  }
  auto* copy = static_cast<ScriptableObject*>(made.get());
  // The table takes ownership here; `copy` was taken beforehand because `made` is empty
  // afterwards.
  ObjectTable::Get().Adopt(std::move(made));
  CopyFields(*type, original, copy);
  copy->SetName(original->GetName() + "(Clone)");
  // Comes last, so that the asset wakes with its fields and name in place.
  detail::AssetAccess::Awaken(copy);
  return copy;
}

struct Placement {
  bool world = false;  // place at `position`/`rotation` in the world
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
};

Object* InstantiateWith(Object* original, Transform* parent, bool worldPositionStays, const Placement* placement) {
  if (!IsPresent(original)) {
    Log::Error(std::string(LOG_TAG) + "the object to copy is null or destroyed");
    return nullptr;
  }
  if (auto* asset = dynamic_cast<ScriptableObject*>(original)) return CopyAsset(asset);
  GameObject* source = dynamic_cast<GameObject*>(original);
  if (!source)
    if (auto* c = dynamic_cast<Component*>(original)) source = c->gameObject();
  if (!IsPresent(source)) {
    Log::Error(std::string(LOG_TAG) + "'" + original->GetName() + "' is not a scene object, component or data asset");
    return nullptr;
  }
  // A destroyed parent counts as no parent, and the copy becomes a root of the active scene.
  if (parent && !IsPresent(parent)) parent = nullptr;

  Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
  ObjectCopier copier;
  GameObject* copy = copier.Copy(source, scene);
  copy->SetName(source->GetName() + "(Clone)");

  Transform* from = source->transform();
  Transform* to = copy->transform();
  if (placement && placement->world) {
    // The pose is set while the copy is still a root, then kept while parenting. Position (5, 0,
    // 0) under an unrotated, unscaled parent at (2, 0, 0) ends as local (3, 0, 0).
    to->SetPositionAndRotation(placement->position, placement->rotation);
    if (parent) to->SetParent(parent, true);
  } else if (parent && !worldPositionStays) {
    to->SetParent(parent, false);  // keeps the original's local pose
  } else {
    // Copy gave the root only the original's local pose. An original at local x = 1 under a plain
    // parent at x = 10 needs x = 11 here to appear in the same place.
    to->SetPositionAndRotation(from->position(), from->rotation());
    if (parent) to->SetParent(parent, true);
  }

  // Activation may run component code, so it waits until the placement is final. An inactive
  // original gives an inactive copy.
  copy->SetActive(source->activeSelf());
  Object* result = original == source ? copy : copier.CopyOf(original);
  // The result can be null although the hierarchy was copied: the requested component was left
  // out, or code run by the activation destroyed it.
  return IsPresent(result) ? result : nullptr;
}

}  // namespace

Object* Instantiate(Object* original, Transform* parent, bool worldPositionStays) {
  return InstantiateWith(original, parent, worldPositionStays, nullptr);
}

Object* Instantiate(Object* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  Placement placement{true, position, rotation};
  // The `true` has no effect, since a world placement is tested before worldPositionStays.
  return InstantiateWith(original, parent, true, &placement);
}

namespace detail {
GameObject* CopyInactive(GameObject* original, Scene* scene) {
  ObjectCopier copier;
  return copier.Copy(original, scene);
}
}  // namespace detail

}  // namespace engine
