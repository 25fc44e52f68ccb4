/*
 * Finds a value inside an engine object by replaying a stored path through the type registry. Of
 * starts a path, Member and Element return longer ones, and Resolve walks the steps, each turning
 * one Resolved into the next. A Resolved holds an object pointer or a copied value; a failed step
 * holds neither, only its reason in _problem, and that ends the walk.
 */
#include "debug/hierarchy/InspectPath.h"

#include "engine/core/GameObject.h"

namespace VeltoEngine {

using engine::Object;
using engine::TypeDesc;
using engine::TypeInfo;
using engine::TypeKind;
using engine::Value;
using Resolved = InspectPath::Resolved;

InspectPath InspectPath::Of(const Object* root) {
  InspectPath path;
  path._root = engine::ObjectHandle::Of(root);
  return path;
}

// Works on a copy, so one path can serve as the base of many longer ones.
InspectPath InspectPath::Member(const std::string& name) const {
  InspectPath next = *this;
  next._steps.push_back({false, name, 0});
  return next;
}

InspectPath InspectPath::Element(int index) const {
  InspectPath next = *this;
  next._steps.push_back({true, {}, index});
  return next;
}

const TypeInfo* Resolved::MembersInfo() const {
  if (_object) return engine::TypeOf(_object);
  if (const TypeDesc* type = _value.type(); type && type->kind == TypeKind::Struct) return type->Info();
  return nullptr;
}

const TypeDesc* Resolved::ValueType() const {
  if (_object) {
    const TypeInfo* info = engine::TypeOf(_object);
    return info ? info->desc : nullptr;
  }
  return _value.type();
}

std::string Resolved::ToString() const {
  if (_object) {
    // A component goes by its scene object's name.
    const auto* component = dynamic_cast<const engine::Component*>(_object);
    const engine::GameObject* owner = component ? component->gameObject() : nullptr;
    const TypeInfo* info = engine::TypeOf(_object);
    // A component on the object "Rig" whose type is not registered reads "Rig (Object)".
    return (owner ? owner->GetName() : _object->GetName()) + " (" + (info ? info->name : std::string("Object")) + ")";
  }
  return _value.ToString();
}

namespace {

Resolved Failed(std::string problem) {
  Resolved r;
  r._problem = std::move(problem);
  return r;
}

// A reference is followed to the object it names.
Resolved FromValue(Value value) {
  Resolved r;
  const TypeDesc* type = value.type();
  if (type && type->kind == TypeKind::ObjectRef) {
    const engine::ObjectHandle handle = type->refGet(value.data());
    r._object = handle.Get();
    // Tells a reference whose object was destroyed from one that was never set; the latter stays a
    // plain null without a problem text.
    if (!r._object && handle.IsSet()) r._problem = "the object it referred to no longer exists";
    return r;
  }
  r._value = std::move(value);
  return r;
}

Resolved MemberOf(const Resolved& from, const std::string& name) {
  const TypeInfo* info = from.MembersInfo();
  if (!info) return Failed("a value of this type has no members");
  const engine::FieldInfo* field = info->FindField(name);
  if (!field) return Failed("the type registry lists no member '" + name + "' on " + info->name);
  if (!field->type) return Failed("the type registry cannot show the member '" + name + "' (no declared type)");
  Value value;
  if (from._object) {
    value = field->Get(static_cast<const Object*>(from._object));
  } else {
    // The member may be declared by a base type, so the struct's address is first moved to that
    // base part, where the field expects to be read.
    void* owner = info->UpcastTo(const_cast<void*>(from._value.data()), *field->declaringType);
    value = field->Get(static_cast<const void*>(owner));
  }
  // A value type always reads as a value; nothing means the member could not be read.
  if (value.IsEmpty() && field->type->IsValue())
    return Failed("the type registry cannot read the member '" + name + "' (" + field->type->Name() + ")");
  return FromValue(std::move(value));
}

Resolved ElementOf(const Resolved& from, int index) {
  const TypeDesc* type = from._value.type();
  // An engine object ends here too, since its _value is left empty.
  if (!type || !type->IsSequence()) return Failed("the value is not an array or a list");
  const size_t count = type->Count(from._value.data());
  if (index < 0 || static_cast<size_t>(index) >= count)
    return Failed("element " + std::to_string(index) + " is past the end (" + std::to_string(count) + " elements)");
  // The element is copied out, so the result does not point into the sequence; an element that is
  // a reference is followed to its object.
  return FromValue(Value::Copy(*type->element, type->At(from._value.data(), static_cast<size_t>(index))));
}

}  // namespace

Resolved InspectPath::Resolve() const {
  Resolved current;
  current._object = _root.Get();
  if (!current._object) return Failed(_root.IsSet() ? "the inspected object no longer exists" : "nothing is inspected");
  for (const Step& step : _steps) {
    // Checked before each step, not after the last, so a null at the end of the path is a valid
    // answer while a null on the way gets a reason. If "a" is null, the path "a" gives a plain
    // null, but "a" then "b" reports the problem. A failed step keeps its own, more exact text.
    if (current.IsNone()) {
      if (current._problem.empty()) current._problem = "a value on the way to it is null";
      return current;
    }
    current = step._isElement ? ElementOf(current, step._index) : MemberOf(current, step._member);
  }
  return current;
}

}  // namespace VeltoEngine
