#pragma once

#include <functional>
#include <string>

#include "engine/reflect/Value.h"

namespace engine {

struct TypeInfo;

// One registered member of a type: a field (a value living inside its owner,
// reachable by address) or a property (a getter and an optional setter).
//
// The owner is the instance the member belongs to, passed untyped: for an
// engine object the Object* (any class of the object will do: pass the
// object pointer and the Object* overloads are chosen), for a struct the
// address of the struct itself (Value::data(), a field's Address(), a list
// element's address). A field declared on a struct's base needs the owner
// cast to that base first: TypeInfo::UpcastTo.
struct FieldInfo {
  std::string name;
  const TypeDesc* type = nullptr;
  const TypeInfo* declaringType = nullptr;
  bool isProperty = false;

  std::function<void*(void* owner)> address;                   // fields
  std::function<Value(const void* owner)> getter;              // properties
  std::function<bool(void* owner, const Value& value)> setter;  // properties; empty when read-only

  bool IsField() const { return !isProperty; }
  bool CanWrite() const { return !isProperty || static_cast<bool>(setter); }

  // Where a field's value lives inside `owner`; nullptr for a property or
  // an owner of another type.
  void* Address(void* owner) const { return owner && address ? address(owner) : nullptr; }
  const void* Address(const void* owner) const { return Address(const_cast<void*>(owner)); }
  void* Address(Object* owner) const { return Address(static_cast<void*>(owner)); }
  const void* Address(const Object* owner) const { return Address(const_cast<void*>(static_cast<const void*>(owner))); }

  // The member's current value (a property's getter runs).
  Value Get(const void* owner) const {
    if (!owner) return {};
    if (isProperty) return getter ? getter(owner) : Value();
    return Value::Copy(*type, Address(owner));
  }
  Value Get(const Object* owner) const { return Get(static_cast<const void*>(owner)); }

  // Stores `value` (converted as Value::ConvertTo allows); false when the
  // value does not fit, the owner is wrong or the property is read-only.
  bool Set(void* owner, const Value& value) const {
    if (!owner) return false;
    if (isProperty) return setter && setter(owner, value);
    return value.WriteTo(*type, Address(owner));
  }
  bool Set(Object* owner, const Value& value) const { return Set(static_cast<void*>(owner), value); }
};

}  // namespace engine
