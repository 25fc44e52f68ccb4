#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

// Registers its scene object (or one chosen component on it) under a name in
// a process-wide registry, so that code can fetch it by name without wiring.
class SceneObjectReference : public engine::Behaviour {
  ENGINE_TYPE(SceneObjectReference, engine::Behaviour)

 public:
  static constexpr const char* LOG_TAG = "[SceneObjectReference] ";

  // _nameOverride when set, else the object's name.
  std::string _pName() const;

  // The registered object, or nullptr for an empty, unknown or destroyed entry.
  static engine::GameObject* FindGameObject(const std::string& name);
  // The registered component when it is a T, else the object's first T.
  template <typename T>
  static T* FindComponent(const std::string& name);

  static void RegisterReference(SceneObjectReference* reference);
  static void UnregisterReference(SceneObjectReference* reference);
  // The type is the reference's _type or one of its bases.
  static bool DoesReferenceMatchType(const SceneObjectReference* reference, const engine::TypeInfo& type);
  static bool DoesReferenceExactlyMatchType(const SceneObjectReference* reference, const engine::TypeInfo& type);

  // Empties the registry (process start and engine resets).
  static void ResetRegistry();

  // Sets _type from _component.
  void Initialize();

  // Set in the scene.
  std::string _nameOverride;
  engine::Ref<engine::Component> _component;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // The live entry of that name, or nullptr.
  static SceneObjectReference* FindLive(const std::string& name);
  static std::unordered_map<std::string, engine::Ref<SceneObjectReference>>& References();

  const engine::TypeInfo* _type = nullptr;
};

template <typename T>
T* SceneObjectReference::FindComponent(const std::string& name) {
  SceneObjectReference* reference = FindLive(name);
  if (!reference) return nullptr;
  if (reference->_component && DoesReferenceMatchType(reference, engine::ObjectTypeOf<T>())) {
    if (T* component = dynamic_cast<T*>(reference->_component.Get())) return component;
  }
  return reference->gameObject()->GetComponent<T>();
}
