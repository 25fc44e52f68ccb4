// Registry entries of the engine's core object classes, which do not
// declare ENGINE_TYPE themselves: the roots of every object type chain.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

namespace {

// Add makes a new entry on every call, so each caller keeps the result in a function-local static
// and runs this once per class. TypeDesc::Of<C>() only stores a getter for the entry; were it to
// call that getter here, it would re-enter the static still being initialised.
template <typename C>
TypeInfo* DefineCoreType(const char* fullName, const TypeInfo* base, void (*describe)(TypeBuilder<C>&)) {
  TypeInfo& info = TypeRegistry::Get().Add(fullName);
  info.base = base;
  info.desc = &TypeDesc::Of<C>();
  if (describe) {
    TypeBuilder<C> builder(info);
    describe(builder);
  }
  return &info;
}

void DescribeGameObject(TypeBuilder<GameObject>& t) {
  t.Property("name", &GameObject::GetName, &GameObject::SetName);
  t.Property("tag", &GameObject::tag, &GameObject::SetTag);
  t.Property("layer", &GameObject::layer, &GameObject::SetLayer);
  t.Property("activeSelf", &GameObject::activeSelf, &GameObject::SetActive);
}

void DescribeTransform(TypeBuilder<Transform>& t) {
  t.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition);
  t.Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation);
  t.Property("localScale", &Transform::localScale, &Transform::SetLocalScale);
  t.Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles);
}

}  // namespace

template <>
const TypeInfo& ObjectTypeOf<Object>() {
  static TypeInfo* info = DefineCoreType<Object>("engine::Object", nullptr, nullptr);
  return *info;
}

template <>
const TypeInfo& ObjectTypeOf<Component>() {
  static TypeInfo* info = DefineCoreType<Component>("engine::Component", &ObjectTypeOf<Object>(), nullptr);
  return *info;
}

template <>
const TypeInfo& ObjectTypeOf<GameObject>() {
  static TypeInfo* info = DefineCoreType<GameObject>("engine::GameObject", &ObjectTypeOf<Object>(), &DescribeGameObject);
  return *info;
}

template <>
const TypeInfo& ObjectTypeOf<Transform>() {
  // The base's entry is an argument, so it exists before this one is added: a first call here
  // registers Object, then Component, then Transform, whatever order callers use.
  static TypeInfo* info = DefineCoreType<Transform>("engine::Transform", &ObjectTypeOf<Component>(), &DescribeTransform);
  return *info;
}

namespace {
// Registers all four during static initialisation, so that a lookup by name can find them without
// other code having asked for their types.
[[maybe_unused]] const bool sCoreTypesRegistered =
    (ObjectTypeOf<Object>(), ObjectTypeOf<Component>(), ObjectTypeOf<GameObject>(), ObjectTypeOf<Transform>(), true);
}

const TypeInfo* TypeOf(const Object* object) {
  if (!object) return nullptr;
  if (const TypeInfo* info = object->GetTypeInfo()) return info;
  if (dynamic_cast<const GameObject*>(object)) return &ObjectTypeOf<GameObject>();
  // Must come before the Component test: Transform's entry has Component's as its base, and a
  // Transform would otherwise be reported as engine::Component.
  if (dynamic_cast<const Transform*>(object)) return &ObjectTypeOf<Transform>();
  if (dynamic_cast<const Component*>(object)) return &ObjectTypeOf<Component>();
  return &ObjectTypeOf<Object>();
}

}  // namespace engine
