/*
 * Turns a property name from a clip into a getter and setter for one object. Resolve tries
 * "active" first, then the transform's vectors by axis, then the registry that Register fills. The
 * functions it returns hold Refs, so once their target is destroyed they read 0 and write nothing.
 */
#include "engine/animation/AnimationProperties.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

namespace {
struct Entry {
  AnimationProperties::Getter get;
  AnimationProperties::Setter set;
};

// Registered once at load time by the owning modules; not reset between
// tests, like the type registry.
std::map<std::string, Entry, std::less<>>& Registry() {
  // A function-local static, so modules can register during static initialisation in whatever
  // order they load.
  static std::map<std::string, Entry, std::less<>> registry;
  return registry;
}

int AxisIndex(std::string_view axis) {
  if (axis == "x") return 0;
  if (axis == "y") return 1;
  if (axis == "z") return 2;
  return -1;
}

// Each setter reads the whole vector, changes one axis and writes it back, so a curve on x leaves
// y and z as they are. An unknown vector name gives an empty result.
AnimatedProperty TransformProperty(Transform* t, std::string_view vector, int axis) {
  const Ref<Transform> ref(t);
  if (vector == "localPosition") {
    return {[ref, axis] { return ref ? ref->localPosition()[axis] : 0.0f; },
            [ref, axis](float v) {
              if (!ref) return;
              Vector3 p = ref->localPosition();
              p[axis] = v;
              ref->SetLocalPosition(p);
            }};
  }
  if (vector == "localScale") {
    return {[ref, axis] { return ref ? ref->localScale()[axis] : 0.0f; },
            [ref, axis](float v) {
              if (!ref) return;
              Vector3 s = ref->localScale();
              s[axis] = v;
              ref->SetLocalScale(s);
            }};
  }
  if (vector == "localEulerAngles") {
    return {[ref, axis] { return ref ? ref->localEulerAngles()[axis] : 0.0f; },
            [ref, axis](float v) {
              if (!ref) return;
              Vector3 e = ref->localEulerAngles();
              e[axis] = v;
              ref->SetLocalEulerAngles(e);
            }};
  }
  return {};
}
}  // namespace

void AnimationProperties::Register(std::string typeName, std::string property, Getter get, Setter set) {
  // Registering the same type and property again replaces the earlier pair.
  Registry()[typeName + "." + property] = Entry{std::move(get), std::move(set)};
}

AnimatedProperty AnimationProperties::Resolve(GameObject* object, std::string_view property) {
  if (!IsPresent(object)) return {};
  if (property == "active") {
    const Ref<GameObject> ref(object);
    return {[ref] { return ref && ref->activeSelf() ? 1.0f : 0.0f; },
            [ref](float v) {
              // Values above 0.5 mean active, so 0.5 itself is inactive. SetActive is called only
              // on a change, since a clip writes this property every frame.
              if (ref && ref->activeSelf() != (v > 0.5f)) ref->SetActive(v > 0.5f);
            }};
  }
  // Splits at the last dot to find an axis: "Transform.localPosition.x" gives the tail "x", and
  // dropping the 10 characters of "Transform." leaves "localPosition".
  const size_t dot = property.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view head = property.substr(0, dot);
  const std::string_view tail = property.substr(dot + 1);
  const int axis = AxisIndex(tail);
  if (axis >= 0) {
    const std::string_view vector = head.starts_with("Transform.") ? head.substr(10) : head;
    // When the vector is unknown the search goes on, so a registered property may also end in
    // ".x".
    if (AnimatedProperty p = TransformProperty(object->transform(), vector, axis)) return p;
  }
  auto it = Registry().find(property);
  if (it == Registry().end()) return {};
  // The type name ends at the first dot, unlike the split above, because a registered property
  // name may contain dots itself.
  const TypeInfo* type = TypeRegistry::Get().Find(property.substr(0, property.find('.')));
  for (Component* c : object->components()) {
    if (!IsPresent(c)) continue;
    const TypeInfo* info = c->GetTypeInfo();
    // The first component of the type, or of a derived one, is used; later ones are not animated.
    if (!info || !type || !info->IsSubclassOf(type)) continue;
    const Ref<Component> ref(c);
    const Entry entry = it->second;
    return {[ref, entry] { return ref ? entry.get(ref.Get()) : 0.0f; },
            [ref, entry](float v) {
              if (ref) entry.set(ref.Get(), v);
            }};
  }
  return {};
}

}  // namespace engine
