#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/reflect/Array.h"

namespace engine {

struct TypeInfo;
class Component;
class GameObject;
class Transform;

// What kind of value a field holds.
enum class TypeKind : uint8_t {
  Bool,
  Int32,
  Int64,
  UInt64,
  Float,
  Double,
  String,
  Enum,
  Vector2,
  Vector3,
  Vector4,
  Quaternion,
  Color,
  Struct,     // a plain registered struct, held by value
  List,       // std::vector<T>: grows and shrinks
  Array,      // engine::Array<T>: fixed length once made
  ObjectRef,  // engine::Ref<T>: a weak reference to an engine object
  Object,     // an engine object class itself (never held by value)
};

const char* TypeKindName(TypeKind kind);

struct EnumMember {
  std::string name;
  int64_t value = 0;
};

// A uniform description of one C++ type that fields and values can have.
// There is exactly one description per type (TypeDesc::Of<T>()), so two
// declared types are the same exactly when their descriptions are the same
// object. The operations work on untyped addresses of values of the type.
struct TypeDesc {
  TypeKind kind = TypeKind::Object;

  // Value operations; absent for the Object kind.
  void* (*create)() = nullptr;                      // a new default value
  void* (*clone)(const void*) = nullptr;            // a new copy
  void (*destroy)(void*) = nullptr;                 // frees what create or clone made
  void (*assign)(void* dst, const void* src) = nullptr;
  bool (*equals)(const void*, const void*) = nullptr;  // absent when the type has no ==

  // Enum: the value as a number, and the named members once registered.
  int64_t (*enumGet)(const void*) = nullptr;
  void (*enumSet)(void*, int64_t) = nullptr;
  bool enumIsUnsigned = false;
  std::vector<EnumMember> enumMembers;

  // List and Array: the element type and element access.
  const TypeDesc* element = nullptr;
  size_t (*count)(const void*) = nullptr;
  void* (*at)(void*, size_t) = nullptr;
  void (*resize)(void*, size_t) = nullptr;

  // ObjectRef: the referenced class (an Object-kind description) and the handle.
  const TypeDesc* target = nullptr;
  ObjectHandle (*refGet)(const void*) = nullptr;
  void (*refSet)(void*, ObjectHandle) = nullptr;

  // Object: whether an object is an instance of the class.
  bool (*accepts)(const Object*) = nullptr;

  // Generic arguments: the element type of a list or array, the target of a reference.
  std::vector<const TypeDesc*> typeArguments;

  // Struct, Object and registered Enum: the registry entry (found lazily,
  // so that self-referencing types can describe themselves).
  const TypeInfo& (*infoGetter)() = nullptr;
  mutable const TypeInfo* info = nullptr;

  template <typename T>
  static const TypeDesc& Of();

  const TypeInfo* Info() const;
  // A readable name: "int32", "Vector3", "List<float>", "Ref<Box>", "EBoxColour", "LevelObjective".
  std::string Name() const;

  bool IsValue() const { return kind != TypeKind::Object; }
  bool IsInteger() const { return kind == TypeKind::Int32 || kind == TypeKind::Int64 || kind == TypeKind::UInt64; }
  bool IsNumber() const { return IsInteger() || kind == TypeKind::Float || kind == TypeKind::Double; }
  bool IsPrimitive() const { return IsNumber() || kind == TypeKind::Bool || kind == TypeKind::String; }
  bool IsMaths() const { return kind >= TypeKind::Vector2 && kind <= TypeKind::Color; }
  bool IsSequence() const { return kind == TypeKind::List || kind == TypeKind::Array; }

  const EnumMember* FindEnumMember(std::string_view name) const;
  const EnumMember* FindEnumValue(int64_t value) const;

  // Sequences only.
  size_t Count(const void* sequence) const { return count(sequence); }
  void* At(void* sequence, size_t index) const { return at(sequence, index); }
  const void* At(const void* sequence, size_t index) const { return at(const_cast<void*>(sequence), index); }
  void Resize(void* sequence, size_t length) const { resize(sequence, length); }
};

// The registry entry of an engine object class: its own entry when it
// declares ENGINE_TYPE, the engine's entry for the core classes below, else
// the entry of its nearest registered ancestor.
template <typename T>
const TypeInfo& ObjectTypeOf();
template <>
const TypeInfo& ObjectTypeOf<Object>();
template <>
const TypeInfo& ObjectTypeOf<Component>();
template <>
const TypeInfo& ObjectTypeOf<GameObject>();
template <>
const TypeInfo& ObjectTypeOf<Transform>();

// The registry entry of a live object's class (core classes included).
const TypeInfo* TypeOf(const Object* object);

namespace detail {

template <typename T>
struct DependentFalse : std::false_type {};

// True when T declares ENGINE_TYPE or ENGINE_STRUCT itself (not only a base).
template <typename T, typename = void>
struct HasOwnStaticType : std::false_type {};
template <typename T>
struct HasOwnStaticType<T, std::void_t<typename T::SelfType, decltype(T::StaticType())>>
    : std::is_same<typename T::SelfType, T> {};

template <typename T>
struct IsStdVector : std::false_type {};
template <typename T, typename A>
struct IsStdVector<std::vector<T, A>> : std::true_type {};

template <typename T>
struct IsEngineArray : std::false_type {};
template <typename T>
struct IsEngineArray<Array<T>> : std::true_type {};

template <typename T>
struct RefTarget {
  using type = void;
};
template <typename T>
struct RefTarget<Ref<T>> {
  using type = T;
};
template <typename T>
inline constexpr bool IS_REF = !std::is_void_v<typename RefTarget<T>::type>;

// Equality that looks inside containers, whose == is declared for any element.
template <typename T>
constexpr bool IsComparable() {
  if constexpr (IsStdVector<T>::value || IsEngineArray<T>::value)
    return IsComparable<typename T::value_type>();
  else
    return std::equality_comparable<T>;
}

// Whether TypeDesc::Of<T>() describes T.
template <typename T>
constexpr bool IsDescribable() {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                std::is_same_v<T, uint64_t> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
                std::is_same_v<T, std::string> || std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                std::is_same_v<T, Vector4> || std::is_same_v<T, Quaternion> || std::is_same_v<T, Color>)
    return true;
  else if constexpr (std::is_enum_v<T>)
    return sizeof(T) <= sizeof(int64_t);
  else if constexpr (IsStdVector<T>::value || IsEngineArray<T>::value)
    return !std::is_same_v<typename T::value_type, bool> && IsDescribable<typename T::value_type>();
  else if constexpr (IS_REF<T>)
    return true;
  else if constexpr (std::is_class_v<T>)
    return HasOwnStaticType<T>::value && !std::is_base_of_v<Object, T>;
  else
    return false;
}

template <typename T>
void FillValueOperations(TypeDesc& d) {
  d.create = []() -> void* { return new T(); };
  d.clone = [](const void* p) -> void* { return new T(*static_cast<const T*>(p)); };
  d.destroy = [](void* p) { delete static_cast<T*>(p); };
  d.assign = [](void* dst, const void* src) { *static_cast<T*>(dst) = *static_cast<const T*>(src); };
  if constexpr (IsComparable<T>())
    d.equals = [](const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); };
}

template <typename T>
const TypeInfo& ObjectTypeGetter() {
  return ObjectTypeOf<T>();
}

template <typename T>
TypeDesc MakeTypeDesc() {
  static_assert(std::is_base_of_v<Object, T> || IsDescribable<T>(),
                "this field type cannot be described: use bool, int32_t, int64_t, uint64_t, float, double, "
                "std::string, an enum, a maths type, a struct with ENGINE_STRUCT, std::vector or engine::Array "
                "of those (of bool: use a struct or int32_t), or engine::Ref<T>");
  TypeDesc d;
  if constexpr (std::is_base_of_v<Object, T>) {
    d.kind = TypeKind::Object;
    d.infoGetter = &ObjectTypeGetter<T>;
    d.accepts = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
    return d;
  } else {
    if constexpr (std::is_same_v<T, bool>) {
      d.kind = TypeKind::Bool;
    } else if constexpr (std::is_same_v<T, int32_t>) {
      d.kind = TypeKind::Int32;
    } else if constexpr (std::is_same_v<T, int64_t>) {
      d.kind = TypeKind::Int64;
    } else if constexpr (std::is_same_v<T, uint64_t>) {
      d.kind = TypeKind::UInt64;
    } else if constexpr (std::is_same_v<T, float>) {
      d.kind = TypeKind::Float;
    } else if constexpr (std::is_same_v<T, double>) {
      d.kind = TypeKind::Double;
    } else if constexpr (std::is_same_v<T, std::string>) {
      d.kind = TypeKind::String;
    } else if constexpr (std::is_same_v<T, Vector2>) {
      d.kind = TypeKind::Vector2;
    } else if constexpr (std::is_same_v<T, Vector3>) {
      d.kind = TypeKind::Vector3;
    } else if constexpr (std::is_same_v<T, Vector4>) {
      d.kind = TypeKind::Vector4;
    } else if constexpr (std::is_same_v<T, Quaternion>) {
      d.kind = TypeKind::Quaternion;
    } else if constexpr (std::is_same_v<T, Color>) {
      d.kind = TypeKind::Color;
    } else if constexpr (std::is_enum_v<T>) {
      d.kind = TypeKind::Enum;
      d.enumIsUnsigned = std::is_unsigned_v<std::underlying_type_t<T>>;
      d.enumGet = [](const void* p) { return static_cast<int64_t>(*static_cast<const T*>(p)); };
      d.enumSet = [](void* p, int64_t v) { *static_cast<T*>(p) = static_cast<T>(v); };
    } else if constexpr (IsStdVector<T>::value || IsEngineArray<T>::value) {
      using E = typename T::value_type;
      d.kind = IsStdVector<T>::value ? TypeKind::List : TypeKind::Array;
      d.element = &TypeDesc::Of<E>();
      d.typeArguments = {d.element};
      d.count = [](const void* p) { return static_cast<const T*>(p)->size(); };
      d.at = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
      if constexpr (IsStdVector<T>::value)
        d.resize = [](void* p, size_t n) { static_cast<T*>(p)->resize(n); };
      else
        d.resize = [](void* p, size_t n) { static_cast<T*>(p)->Reallocate(n); };
    } else if constexpr (IS_REF<T>) {
      using U = typename RefTarget<T>::type;
      d.kind = TypeKind::ObjectRef;
      d.target = &TypeDesc::Of<U>();
      d.typeArguments = {d.target};
      d.refGet = [](const void* p) { return static_cast<const T*>(p)->Handle(); };
      d.refSet = [](void* p, ObjectHandle h) { *static_cast<T*>(p) = T(dynamic_cast<U*>(h.Get())); };
    } else {
      d.kind = TypeKind::Struct;
      d.infoGetter = &T::StaticType;
    }
    FillValueOperations<T>(d);
    return d;
  }
}

// The one description of T; registration may add to it (enum members).
template <typename T>
TypeDesc& MutableTypeDesc() {
  static TypeDesc desc = MakeTypeDesc<T>();
  return desc;
}

}  // namespace detail

template <typename T>
const TypeDesc& TypeDesc::Of() {
  return detail::MutableTypeDesc<std::remove_cv_t<std::remove_reference_t<T>>>();
}

namespace detail {
template <typename T, typename = void>
struct HasAnyStaticType : std::false_type {};
template <typename T>
struct HasAnyStaticType<T, std::void_t<decltype(T::StaticType())>> : std::true_type {};
}  // namespace detail

template <typename T>
const TypeInfo& ObjectTypeOf() {
  static_assert(std::is_base_of_v<Object, T>, "ObjectTypeOf needs an engine object class");
  // A class without its own ENGINE_TYPE is described by its nearest registered ancestor.
  if constexpr (detail::HasAnyStaticType<T>::value)
    return T::StaticType();
  else if constexpr (std::is_base_of_v<Component, T>)
    return ObjectTypeOf<Component>();
  else
    return ObjectTypeOf<Object>();
}

}  // namespace engine
