/*
 * Declares the base of the parts attached to a scene object: a component keeps a plain pointer to
 * its object and takes name, tag and transform from there.
 */
#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;

// A part attached to a scene object.
class Component : public Object {
 public:
  GameObject* gameObject() const { return _gameObject; }
  Transform* transform() const;

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  const std::string& GetName() const;
  void SetName(std::string name) override;
  const std::string& tag() const;
  bool CompareTag(const std::string& tag) const;

 private:
  friend class GameObject;
  // Private with GameObject as a friend, so derived components can read their object but not
  // reassign it.
  GameObject* _gameObject = nullptr;
};

}  // namespace engine
