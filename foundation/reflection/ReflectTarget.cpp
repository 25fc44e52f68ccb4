/*
 * Sorts whatever it is built from into an engine object or a typed address, and answers member
 * lookup, owner pointers, copies and text from whichever of the two is set.
 */
#include "foundation/reflection/ReflectTarget.h"

#include "engine/core/Component.h"

namespace VeltoEngine {

ReflectTarget::ReflectTarget(engine::Object* object) : _object(object) {}

ReflectTarget::ReflectTarget(const engine::TypeDesc& type, void* address) {
  if (!address) return;
  if (type.kind == engine::TypeKind::ObjectRef) {
    // The reference is resolved once, here, so later changes to it go unseen; one that names
    // nothing leaves the target none even though an address was given.
    _object = type.refGet(address).Get();
    return;
  }
  if (type.kind == engine::TypeKind::Object) {
    _object = static_cast<engine::Object*>(address);
    return;
  }
  _type = &type;
  _address = address;
}

ReflectTarget::ReflectTarget(engine::Value& value) {
  if (value.IsEmpty()) return;
  *this = ReflectTarget(*value.type(), value.data());
}

const engine::TypeInfo* ReflectTarget::Info() const {
  if (_object) return engine::TypeOf(_object);
  if (_type && _type->kind == engine::TypeKind::Struct) return _type->Info();
  return nullptr;
}

void* ReflectTarget::OwnerFor(const engine::TypeInfo& declaring) const {
  // An object goes out as its engine::Object pointer whatever type declares the member; only a
  // struct address is cast to the declaring base.
  if (_object) return static_cast<void*>(_object);
  const engine::TypeInfo* info = Info();
  return info ? info->UpcastTo(_address, declaring) : nullptr;
}

engine::Value ReflectTarget::ToValue() const {
  // An object target has no _type, so it ends here with an empty value.
  if (!_type || !_address) return {};
  return engine::Value::Copy(*_type, _address);
}

std::string ReflectTarget::ToString() const {
  if (_object) {
    const engine::TypeInfo* info = engine::TypeOf(_object);
    // A component goes by its scene object's name.
    const auto* component = dynamic_cast<const engine::Component*>(_object);
    const std::string& name = component ? component->GetName() : _object->GetName();
    return name + " (" + (info ? info->name : std::string("Object")) + ")";
  }
  if (!_type) return "null";
  return ToValue().ToString();
}

}  // namespace VeltoEngine
