/*
 * Reads and writes sequence elements and named members of values whose types are known only at run
 * time. Overloads that take a ReflectTarget refuse a none target, then work from its type
 * description or registry entry. Named access tries fields before properties and asks the target
 * for the owner pointer that fits the declaring type. Named writes pass through SetMember, which
 * shapes the value to the member's kind and hands it to a callback for storing. A value that does
 * not fit throws, while an unknown name is at most logged.
 */
#include "foundation/reflection/ReflectionExtensions.h"

#include <stdexcept>

#include "engine/core/Log.h"

namespace Extensions {
namespace {

using engine::FieldInfo;
using engine::TypeDesc;
using engine::TypeInfo;
using engine::TypeKind;
using engine::Value;

const char* const NOT_ARRAY_OR_LIST = "Member is not array/list!";

// Callers check first that the type is a sequence. Valid indexes run from 0 to count - 1: with 3
// elements, 2 passes and 3 throws, and an empty sequence refuses every index.
size_t CheckedIndex(const TypeDesc& type, const void* target, int32_t index) {
  if (!target) throw std::invalid_argument("Array or list access on a missing value");
  const size_t count = type.Count(target);
  if (index < 0 || static_cast<size_t>(index) >= count)
    throw std::out_of_range("Index " + std::to_string(index) + " outside an array or list of " +
                            std::to_string(count) + " elements");
  return static_cast<size_t>(index);
}

// Hands its argument back so the check can sit inside the forwarding call. An engine object counts
// as present, but its ValueType() is null, so the sequence functions treat it as not a sequence.
const ReflectTarget& Present(const ReflectTarget& target) {
  if (target.IsNone()) throw std::invalid_argument("Reflective access needs a present value");
  return target;
}

std::string NotFoundMessage(std::string_view name, const std::string& where) {
  return "Property \"" + std::string(name) + "\" not found on " + where + "!";
}

// The flags only open or close the lookup: INSTANCE is required together with PUBLIC or
// NON_PUBLIC, and the member found is not filtered by its own visibility.
const FieldInfo* FindBaseFirst(const TypeInfo* classType, std::string_view name, uint32_t bindingFlags,
                               engine::MemberKind kind) {
  if (!classType || !(bindingFlags & VeltoEngine::INSTANCE)) return nullptr;
  if (!(bindingFlags & (VeltoEngine::PUBLIC | VeltoEngine::NON_PUBLIC))) return nullptr;
  // The recursion reaches the root type before any declared member is looked at, so when a base
  // and a derived type both declare "x", the base's member is returned.
  if (const FieldInfo* onBase = FindBaseFirst(classType->base, name, bindingFlags, kind)) return onBase;
  return classType->FindDeclaredField(name, kind);
}

void Assign(const FieldInfo& member, void* owner, const Value& value) {
  if (!member.CanWrite()) throw std::invalid_argument("Property \"" + member.name + "\" has no setter");
  if (!member.Set(owner, value))
    throw std::invalid_argument("A value of type " + (value.type() ? value.type()->Name() : std::string("null")) +
                                " does not fit member \"" + member.name + "\" of type " + member.type->Name());
}

// `value` as a list of `listType`: a copy of `current` emptied and refilled.
Value RefilledList(const TypeDesc& listType, const Value& current, const Value& value) {
  // Descriptions are compared by address, so the list operations below run only on storage of
  // exactly this type; a current value with no type fails here too.
  if (current.type() != &listType) throw std::invalid_argument("The member's current value is not its list");
  Value list = current;
  const size_t n = value.type()->Count(value.data());
  // Shrinking to 0 before growing drops the old elements, so none of them shows through in the new
  // slots. A current list of 5 refilled from 2 elements goes 5, 0, 2.
  listType.Resize(list.data(), 0);
  listType.Resize(list.data(), n);
  for (size_t i = 0; i < n; ++i) {
    Value element = Value::Copy(*value.type()->element, value.type()->At(value.data(), i));
    // A misfit at any position throws before the list is returned, so the caller never stores a
    // half-filled one.
    if (!element.WriteTo(*listType.element, listType.At(list.data(), i)))
      throw std::invalid_argument("An element of type " + element.type()->Name() + " does not fit a list of " +
                                  listType.element->Name());
  }
  return list;
}

// `value` as a new array of `arrayType`'s element type.
Value NewArray(const TypeDesc& arrayType, const Value& value) {
  // The conversion succeeds or fails as a whole, an empty result meaning failure. Unlike
  // RefilledList, this does not need the member's current value.
  Value array = value.ConvertTo(arrayType);
  if (array.IsEmpty())
    throw std::invalid_argument("The elements of " + value.type()->Name() + " do not fit " + arrayType.Name());
  return array;
}

}  // namespace

// --- Arrays and lists ---------------------------------------------------------------

bool IsArrayOrList(const TypeDesc* targetType) { return targetType && targetType->IsSequence(); }

bool IsArrayOrList(const ReflectTarget& target) { return IsArrayOrList(Present(target).ValueType()); }

int32_t GetArrayOrListSize(const TypeDesc* targetType, const void* target) {
  // The type is tested before the address, so a null target gives 0 for a non-sequence type but
  // throws for an array or list.
  if (!IsArrayOrList(targetType)) return 0;
  if (!target) throw std::invalid_argument("Array or list size of a missing value");
  return static_cast<int32_t>(targetType->Count(target));
}

int32_t GetArrayOrListSize(const ReflectTarget& target) {
  return GetArrayOrListSize(Present(target).ValueType(), target.Address());
}

Value GetArrayOrListElement(const TypeDesc* targetType, const void* target, int32_t index) {
  // A type that is not a sequence gives an empty value, while a bad index on a real sequence
  // throws. The result is a copy, so changing it leaves the sequence as it was.
  if (!IsArrayOrList(targetType)) return {};
  const size_t at = CheckedIndex(*targetType, target, index);
  return Value::Copy(*targetType->element, targetType->At(target, at));
}

Value GetArrayOrListElement(const ReflectTarget& target, int32_t index) {
  return GetArrayOrListElement(Present(target).ValueType(), target.Address(), index);
}

void SetArrayOrListElement(const TypeDesc* targetType, void* target, int32_t index, const Value& value) {
  if (!IsArrayOrList(targetType)) return;
  const size_t at = CheckedIndex(*targetType, target, index);
  const TypeDesc& element = *targetType->element;
  // An empty value clears a reference element and is refused by the others.
  if (!value.WriteTo(element, targetType->At(target, at)))
    throw std::invalid_argument("A value of type " + (value.type() ? value.type()->Name() : std::string("null")) +
                                " does not fit an element of type " + element.Name());
}

void SetArrayOrListElement(const ReflectTarget& target, int32_t index, const Value& value) {
  SetArrayOrListElement(Present(target).ValueType(), target.Address(), index, value);
}

const TypeDesc* GetArrayOrListElementType(const TypeDesc* arrayListType) {
  if (!IsArrayOrList(arrayListType)) return nullptr;
  // The element description is preferred; the first type argument stands in when there is none.
  if (arrayListType->element) return arrayListType->element;
  return arrayListType->typeArguments.empty() ? nullptr : arrayListType->typeArguments.front();
}

// --- Members by name --------------------------------------------------------------------

const FieldInfo* GetFieldInfo(const TypeInfo* classType, std::string_view fieldName, uint32_t bindingFlags) {
  return FindBaseFirst(classType, fieldName, bindingFlags, engine::MemberKind::Field);
}

const FieldInfo* GetPropertyInfo(const TypeInfo* classType, std::string_view propertyName, uint32_t bindingFlags) {
  return FindBaseFirst(classType, propertyName, bindingFlags, engine::MemberKind::Property);
}

bool HasFieldOrProperty(const TypeInfo* targetType, std::string_view name, const FieldMatch& isMatchField,
                        const FieldMatch& isMatchProperty) {
  // A field that exists but fails its test does not end the search: a property of the same name
  // still gets its turn. A missing test accepts whatever member is found.
  if (const FieldInfo* field = GetFieldInfo(targetType, name); field && (!isMatchField || isMatchField(*field)))
    return true;
  const FieldInfo* property = GetPropertyInfo(targetType, name);
  return property && (!isMatchProperty || isMatchProperty(*property));
}

bool HasFieldOrProperty(const ReflectTarget& target, std::string_view name, const FieldMatch& isMatchField,
                        const FieldMatch& isMatchProperty) {
  return HasFieldOrProperty(Present(target).Info(), name, isMatchField, isMatchProperty);
}

bool HasFieldOrProperty(const TypeInfo* targetType, std::string_view name, const TypeDesc* type) {
  FieldMatch exact;
  // Only the identical description matches, so a member of a derived or convertible type does not
  // count. With a null type the test stays empty and the name alone decides.
  if (type) exact = [type](const FieldInfo& member) { return member.type == type; };
  return HasFieldOrProperty(targetType, name, exact, exact);
}

bool HasFieldOrProperty(const ReflectTarget& target, std::string_view name, const TypeDesc* type) {
  return HasFieldOrProperty(Present(target).Info(), name, type);
}

Value GetFieldOrProperty(const ReflectTarget& target, std::string_view name, bool logErrorIfNotFound) {
  const TypeInfo* info = Present(target).Info();
  const FieldInfo* member = GetFieldInfo(info, name);
  if (!member) member = GetPropertyInfo(info, name);
  // The lookup may return a member declared on a base, so the owner is requested for that
  // declaring type rather than for the target's own. Targets without members have a null Info()
  // and end up as not found.
  if (member) return member->Get(target.OwnerFor(*member->declaringType));
  if (logErrorIfNotFound) engine::Log::Error(NotFoundMessage(name, target.ToString()));
  return {};
}

const TypeDesc* GetFieldOrPropertyType(const TypeInfo* targetType, std::string_view name, bool logErrorIfNotFound) {
  if (const FieldInfo* field = GetFieldInfo(targetType, name)) return field->type;
  if (const FieldInfo* property = GetPropertyInfo(targetType, name)) return property->type;
  if (logErrorIfNotFound)
    engine::Log::Error(NotFoundMessage(name, "type " + (targetType ? targetType->name : std::string("null"))));
  return nullptr;
}

const TypeDesc* GetFieldOrPropertyType(const ReflectTarget& target, std::string_view name, bool logErrorIfNotFound) {
  return GetFieldOrPropertyType(Present(target).Info(), name, logErrorIfNotFound);
}

void SetFieldOrProperty(const ReflectTarget& target, std::string_view name, const Value& value,
                        bool logErrorIfNotFound) {
  const TypeInfo* info = Present(target).Info();
  const FieldInfo* member = GetFieldInfo(info, name);
  if (!member) member = GetPropertyInfo(info, name);
  if (!member) {
    if (logErrorIfNotFound) engine::Log::Error(NotFoundMessage(name, target.ToString()));
    return;
  }
  void* owner = target.OwnerFor(*member->declaringType);
  // Left empty when logging is off, which makes SetMember drop the refusal of a sequence silently.
  // Exceptions from Assign are thrown either way.
  ErrorFunc onError;
  if (logErrorIfNotFound)
    onError = [&](const std::string& message) {
      engine::Log::Error(message + ", Field=" + std::string(name) + ", Target=" + target.ToString());
    };
  // The current value is read before every write, so a property's getter runs even when a plain
  // value is assigned; only the list case uses the result.
  SetMember(member->type, member->Get(owner), [&](const Value& v) { Assign(*member, owner, v); }, value, onError);
}

void SetMember(const TypeDesc* memberType, const Value& memberCurr, const SetMemberFunc& setMember,
               const Value& value, const ErrorFunc& onError) {
  if (!memberType) throw std::invalid_argument("SetMember needs the member's type");
  // An empty value has no type to ask, so it is given a kind that is not a sequence and takes the
  // plain path below.
  const TypeKind valueKind = value.IsEmpty() ? TypeKind::Object : value.type()->kind;
  const bool valueIsSequence = valueKind == TypeKind::Array || valueKind == TypeKind::List;
  if (!valueIsSequence) {
    // Nothing into an array or list member: the member holds no elements.
    setMember(value.IsEmpty() && memberType->IsSequence() ? Value::Default(*memberType) : value);
    return;
  }
  // The member's kind picks the route, not the value's: a list given to an array member becomes a
  // new array, and an array given to a list member refills that list. For any other member
  // setMember is not called and the old value stays.
  if (memberType->kind == TypeKind::Array) {
    setMember(NewArray(*memberType, value));
  } else if (memberType->kind == TypeKind::List) {
    setMember(RefilledList(*memberType, memberCurr, value));
  } else if (onError) {
    onError(NOT_ARRAY_OR_LIST);
  }
}

bool Is(const TypeInfo* targetType, const TypeInfo* type) {
  if (!type) throw std::invalid_argument("Is needs a type to test against");
  // The walk starts at the base, so a type is not counted as being itself: with C deriving from B
  // and B from A, C matches B and A but not C. A null targetType gives false.
  for (const TypeInfo* base = targetType ? targetType->base : nullptr; base; base = base->base)
    if (base == type) return true;
  return false;
}

bool Is(const ReflectTarget& target, const TypeInfo* type) { return Is(Present(target).Info(), type); }

}  // namespace Extensions
