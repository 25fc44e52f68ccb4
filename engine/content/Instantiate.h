#pragma once

#include <type_traits>

#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

// Copies a template or any live scene object (its whole hierarchy), a
// component (its object; the copy's matching component is returned) or a
// data asset, through the type registry: every registered field and every
// property with a getter and a setter is copied;
// references into the copied hierarchy point at the copies, references to
// anything else are kept. The copy is named after the original + "(Clone)".
//
// Without a parent the copy is a root of the active scene, placed where the
// original is in the world. With a parent it becomes the parent's child:
// keeping the original's local pose, or its world pose with
// `worldPositionStays`. The copy's Awake runs inside the call when the copy
// is active in the hierarchy.
Object* Instantiate(Object* original, Transform* parent = nullptr, bool worldPositionStays = false);
// The same, placed at a world position and rotation.
Object* Instantiate(Object* original, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr);

template <typename T>
T* Instantiate(T* original, Transform* parent = nullptr, bool worldPositionStays = false) {
  static_assert(std::is_base_of_v<Object, T>, "Instantiate copies engine objects");
  return dynamic_cast<T*>(Instantiate(static_cast<Object*>(original), parent, worldPositionStays));
}
template <typename T>
T* Instantiate(T* original, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) {
  static_assert(std::is_base_of_v<Object, T>, "Instantiate copies engine objects");
  return dynamic_cast<T*>(Instantiate(static_cast<Object*>(original), position, rotation, parent));
}

namespace detail {
// A copy of `original`'s hierarchy as a root of `scene`, left inactive and
// keeping the original's name and local pose (scene and template loading).
GameObject* CopyInactive(GameObject* original, Scene* scene);
}  // namespace detail

}  // namespace engine
