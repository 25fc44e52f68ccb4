/*
 * Keeps a process-wide map from names to scene references, so that a lookup by name can reach an
 * object or a component on it. Awake first works out the reference's type and then registers it;
 * OnDestroy takes the entry out again. Lookups go through FindLive, which gives nothing when the
 * reference or its game object is gone.
 */
#include "shell/registry/SceneObjectReference.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

ENGINE_REGISTER_TYPE(SceneObjectReference) {
  t.Field("_nameOverride", &SceneObjectReference::_nameOverride);
  t.Field("_component", &SceneObjectReference::_component);
}

ENGINE_STATIC_RESET("SceneObjectReference", [] { SceneObjectReference::ResetRegistry(); });

std::unordered_map<std::string, engine::Ref<SceneObjectReference>>& SceneObjectReference::References() {
  static std::unordered_map<std::string, engine::Ref<SceneObjectReference>> references;
  return references;
}

void SceneObjectReference::ResetRegistry() { References().clear(); }

std::string SceneObjectReference::_pName() const {
  if (!_nameOverride.empty()) return _nameOverride;
  return gameObject() ? gameObject()->GetName() : std::string();
}

void SceneObjectReference::Initialize() {
  engine::Component* component = _component.Get();
  // Without a chosen component the reference counts as one to a GameObject, and the type checks
  // compare against that type. The type is set only here, so a later change of _component needs
  // another Initialize.
  _type = component ? component->GetTypeInfo() : &engine::ObjectTypeOf<engine::GameObject>();
}

void SceneObjectReference::Awake() {
  Initialize();
  RegisterReference(this);
}

void SceneObjectReference::OnDestroy() { UnregisterReference(this); }

// The first live reference keeps a name: if two objects are both called "Door", the second is
// logged and left out, and lookups go on giving the first.
void SceneObjectReference::RegisterReference(SceneObjectReference* reference) {
  const std::string name = reference->_pName();
  auto& references = References();
  auto found = references.find(name);
  // An entry whose reference is gone no longer holds the name.
  if (found != references.end() && found->second) {
    engine::Log::Error(std::string(LOG_TAG) + "Already registered reference named '" + name + "'");
    return;
  }
  references[name] = reference;
}

void SceneObjectReference::UnregisterReference(SceneObjectReference* reference) {
  const std::string name = reference->_pName();
  auto& references = References();
  auto found = references.find(name);
  // The stored pointer is compared as well, because a reference refused as a duplicate has the
  // same name as the registered one and must not erase that one's entry.
  if (found == references.end() || found->second.Get() != reference) {
    engine::Log::Warning(std::string(LOG_TAG) + "Reference named '" + name + "' not registered");
    return;
  }
  references.erase(found);
}

SceneObjectReference* SceneObjectReference::FindLive(const std::string& name) {
  if (name.empty()) return nullptr;
  auto& references = References();
  auto found = references.find(name);
  if (found == references.end()) return nullptr;
  SceneObjectReference* reference = found->second.Get();
  if (!engine::IsPresent(reference) || !engine::IsPresent(reference->gameObject())) return nullptr;
  return reference;
}

engine::GameObject* SceneObjectReference::FindGameObject(const std::string& name) {
  SceneObjectReference* reference = FindLive(name);
  return reference ? reference->gameObject() : nullptr;
}

bool SceneObjectReference::DoesReferenceMatchType(const SceneObjectReference* reference,
                                                  const engine::TypeInfo& type) {
  return reference && reference->_type && reference->_type->IsSubclassOf(&type);
}

bool SceneObjectReference::DoesReferenceExactlyMatchType(const SceneObjectReference* reference,
                                                         const engine::TypeInfo& type) {
  return reference && reference->_type == &type;
}
