#pragma once

#include <string>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"

namespace VeltoEngine {

// What reflective member access reaches into: an engine object, or a value
// of a described type at an address (a struct, a list, an array, a number
// held in a field or in an engine::Value). It does not own what it names.
// A reference value is followed to the object it names.
class ReflectTarget {
 public:
  ReflectTarget() = default;
  ReflectTarget(engine::Object* object);  // NOLINT(google-explicit-constructor)
  ReflectTarget(const engine::TypeDesc& type, void* address);
  // The storage of `value` (none when it is empty).
  ReflectTarget(engine::Value& value);  // NOLINT(google-explicit-constructor)

  template <typename T>
  static ReflectTarget Of(T& value) {
    if constexpr (std::is_base_of_v<engine::Object, T>)
      return ReflectTarget(static_cast<engine::Object*>(&value));
    else
      return ReflectTarget(engine::TypeDesc::Of<T>(), &value);
  }

  bool IsNone() const { return !_object && !_address; }
  bool IsObject() const { return _object != nullptr; }
  engine::Object* Object() const { return _object; }
  // The value's description (nullptr for an engine object).
  const engine::TypeDesc* ValueType() const { return _type; }
  void* Address() const { return _address; }
  // The registry entry whose members the target has (nullptr for values
  // without members: numbers, texts, lists...).
  const engine::TypeInfo* Info() const;
  // The owner pointer for a member declared on `declaring` (a base's
  // members of a struct need the struct cast to that base).
  void* OwnerFor(const engine::TypeInfo& declaring) const;
  // A copy of the target as a value (empty for an engine object).
  engine::Value ToValue() const;
  // The text form used in messages.
  std::string ToString() const;

 private:
  engine::Object* _object = nullptr;
  const engine::TypeDesc* _type = nullptr;
  void* _address = nullptr;
};

}  // namespace VeltoEngine
