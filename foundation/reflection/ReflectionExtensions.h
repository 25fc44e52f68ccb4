#pragma once

// The reflection part of the global utility set `Extensions`: arrays and
// lists by index, instance fields and properties by name (a base type's
// members are found first), writing a member from an array or a list with
// conversion between the two, and a strict base-type test.
//
// Targets are engine objects or described values (see ReflectTarget).
// Missing members give null, false or nothing, logged only on request.
// Misuse raises: an index outside an array or list (std::out_of_range), a
// missing target where its type is needed, a value that does not fit its
// member or a read-only property (std::invalid_argument).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/reflect/FieldInfo.h"
#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "foundation/reflection/ReflectTarget.h"

namespace VeltoEngine {

// Which members a lookup by name considers. The registry holds instance
// members only, public and non-public alike, so a lookup without INSTANCE
// finds nothing.
enum EBindingFlags : uint32_t {
  INSTANCE = 1u << 0,
  STATIC = 1u << 1,
  PUBLIC = 1u << 2,
  NON_PUBLIC = 1u << 3,
  ALL_INSTANCE = INSTANCE | PUBLIC | NON_PUBLIC,
};

}  // namespace VeltoEngine

namespace Extensions {

using VeltoEngine::ReflectTarget;
using FieldMatch = std::function<bool(const engine::FieldInfo&)>;
using SetMemberFunc = std::function<void(const engine::Value&)>;
using ErrorFunc = std::function<void(const std::string&)>;

// --- Arrays and lists ---------------------------------------------------------

// A fixed-length array (engine::Array) or a growable list (std::vector).
bool IsArrayOrList(const engine::TypeDesc* targetType);
bool IsArrayOrList(const ReflectTarget& target);
// The length or count; 0 for other types.
int32_t GetArrayOrListSize(const engine::TypeDesc* targetType, const void* target);
int32_t GetArrayOrListSize(const ReflectTarget& target);
// A copy of the element; empty for other types.
engine::Value GetArrayOrListElement(const engine::TypeDesc* targetType, const void* target, int32_t index);
engine::Value GetArrayOrListElement(const ReflectTarget& target, int32_t index);
// Stores `value` (converted to the element type); nothing for other types.
void SetArrayOrListElement(const engine::TypeDesc* targetType, void* target, int32_t index,
                           const engine::Value& value);
void SetArrayOrListElement(const ReflectTarget& target, int32_t index, const engine::Value& value);
// The element type of an array or list type, else nullptr.
const engine::TypeDesc* GetArrayOrListElementType(const engine::TypeDesc* arrayListType);

// --- Members by name ------------------------------------------------------------

// Base first: a member found on a base type wins over one of the same name
// declared further down.
const engine::FieldInfo* GetFieldInfo(const engine::TypeInfo* classType, std::string_view fieldName,
                                      uint32_t bindingFlags = VeltoEngine::ALL_INSTANCE);
const engine::FieldInfo* GetPropertyInfo(const engine::TypeInfo* classType, std::string_view propertyName,
                                         uint32_t bindingFlags = VeltoEngine::ALL_INSTANCE);

// The field of that name accepted by `isMatchField` (any when empty), else
// the property accepted by `isMatchProperty`.
bool HasFieldOrProperty(const engine::TypeInfo* targetType, std::string_view name, const FieldMatch& isMatchField,
                        const FieldMatch& isMatchProperty);
bool HasFieldOrProperty(const ReflectTarget& target, std::string_view name, const FieldMatch& isMatchField,
                        const FieldMatch& isMatchProperty);
// A member whose declared type is exactly `type` (any when nullptr).
bool HasFieldOrProperty(const engine::TypeInfo* targetType, std::string_view name,
                        const engine::TypeDesc* type = nullptr);
bool HasFieldOrProperty(const ReflectTarget& target, std::string_view name, const engine::TypeDesc* type = nullptr);

// The field's value, else the property's (its getter runs), else empty.
engine::Value GetFieldOrProperty(const ReflectTarget& target, std::string_view name, bool logErrorIfNotFound = false);
// The member's declared type, else nullptr.
const engine::TypeDesc* GetFieldOrPropertyType(const engine::TypeInfo* targetType, std::string_view name,
                                               bool logErrorIfNotFound = false);
const engine::TypeDesc* GetFieldOrPropertyType(const ReflectTarget& target, std::string_view name,
                                               bool logErrorIfNotFound = false);

// Stores `value` into the field, else the property, of that name, through
// SetMember. Errors of SetMember are logged only when `logErrorIfNotFound`.
void SetFieldOrProperty(const ReflectTarget& target, std::string_view name, const engine::Value& value,
                        bool logErrorIfNotFound = false);

// Stores `value` into a member of declared type `memberType` whose current
// value is `memberCurr` and which `setMember` assigns. An array or list
// value goes into an array member as a new array and into a list member as
// the current list cleared and refilled in order; into any other member it
// is the error "Member is not array/list!", passed to `onError`, and nothing
// changes. An empty value into an array or list member stores an empty one.
void SetMember(const engine::TypeDesc* memberType, const engine::Value& memberCurr, const SetMemberFunc& setMember,
               const engine::Value& value, const ErrorFunc& onError = nullptr);

// True when `type` is a base, or a base's base..., of the type (the type
// itself does not count). std::invalid_argument when `type` is nullptr.
bool Is(const engine::TypeInfo* targetType, const engine::TypeInfo* type);
bool Is(const ReflectTarget& target, const engine::TypeInfo* type);

}  // namespace Extensions
