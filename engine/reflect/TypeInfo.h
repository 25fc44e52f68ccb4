#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/reflect/FieldInfo.h"
#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/Value.h"

namespace engine {

// A method that can be invoked by name on an object of the type.
struct MethodInfo {
  std::string name;
  std::function<void(Object*)> invoke;
};

// What a registry entry describes.
enum class TypeCategory { Object, Struct, Enum };

// Which members a lookup considers.
enum class MemberKind { Any, Field, Property };

// Describes one registered type: its name, base, factory, fields and
// properties, and invocable methods. Scene and template loading, template
// copying, invoke-by-name and reflective member access all go through it.
struct TypeInfo {
  std::string name;      // short name, as written in content files
  std::string fullName;  // with namespaces
  const TypeInfo* base = nullptr;
  // Makes a new default instance; empty for abstract types and non-objects.
  std::function<std::unique_ptr<Object>()> factory;
  std::map<std::string, MethodInfo, std::less<>> methods;

  TypeCategory category = TypeCategory::Object;
  // The value description: an Object-kind one for engine object classes,
  // the struct's or enum's own for the others.
  const TypeDesc* desc = nullptr;
  // Fields and properties declared on this type itself, in registration order.
  std::deque<FieldInfo> fields;
  // Structs with a base: turns a pointer to this struct into one to its base.
  void* (*toBase)(void*) = nullptr;

  bool IsSubclassOf(const TypeInfo* other) const;  // the type itself counts
  const MethodInfo* FindMethod(std::string_view methodName) const;

  // A member declared on this type itself.
  const FieldInfo* FindDeclaredField(std::string_view fieldName, MemberKind kind = MemberKind::Any) const;
  // A member of this type or a base, searched from the root base down, so a
  // base's member wins over a derived member of the same name.
  const FieldInfo* FindField(std::string_view fieldName, MemberKind kind = MemberKind::Any) const;
  // Every member, the root base's first, each type's in registration order.
  std::vector<const FieldInfo*> AllFields() const;

  // The owner pointer to pass to a member declared on `ancestor` (objects
  // need no change; structs follow their bases). nullptr when `ancestor` is
  // not this type or one of its bases.
  void* UpcastTo(void* self, const TypeInfo& ancestor) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& Get();
  // The entry of that full name, made when missing.
  TypeInfo& Define(const std::string& fullName);
  // Always a new entry (each registered C++ type has its own); a name taken
  // before keeps pointing at the first entry and is listed as a duplicate.
  TypeInfo& Add(const std::string& fullName);
  const TypeInfo* Find(std::string_view name) const;
  std::vector<const TypeInfo*> All() const;
  // Names registered by more than one type (a lookup by name finds the first).
  const std::vector<std::string>& DuplicateNames() const { return _duplicates; }

 private:
  std::vector<std::unique_ptr<TypeInfo>> _types;
  std::map<std::string, TypeInfo*, std::less<>> _byFullName;
  std::map<std::string, TypeInfo*, std::less<>> _byShortName;
  std::vector<std::string> _duplicates;
};

namespace detail {
// The instance of C behind an untyped owner pointer (see FieldInfo).
template <typename C>
C* OwnerAs(void* owner) {
  if constexpr (std::is_base_of_v<Object, C>)
    return dynamic_cast<C*>(static_cast<Object*>(owner));
  else
    return static_cast<C*>(owner);
}
}  // namespace detail

// Fills in a TypeInfo for class C.
template <typename C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : _info(info) {}

  TypeBuilder& Method(std::string name, void (C::*method)()) {
    MethodInfo m;
    m.name = name;
    m.invoke = [method](Object* o) {
      if (auto* c = dynamic_cast<C*>(o)) (c->*method)();
    };
    _info.methods[std::move(name)] = std::move(m);
    return *this;
  }

  // A data member: t.Field("_speed", &Forklift::_speed).
  template <typename T, typename M>
  TypeBuilder& Field(std::string name, T M::*member) {
    static_assert(std::is_base_of_v<M, C> || std::is_same_v<M, C>, "the member must belong to the class");
    static_assert(!std::is_function_v<T>, "use Property for member functions");
    static_assert(!std::is_const_v<T>, "a const member cannot be a field; use a read-only Property");
    FieldInfo f = MakeMember<T>(std::move(name), false);
    f.address = [member](void* owner) -> void* {
      C* c = detail::OwnerAs<C>(owner);
      return c ? static_cast<void*>(&(c->*member)) : nullptr;
    };
    _info.fields.push_back(std::move(f));
    return *this;
  }

  // A getter and setter pair: member functions (T Get() const, void Set(T))
  // or callables taking (const C&) and (C&, T).
  template <typename G, typename S>
  TypeBuilder& Property(std::string name, G getter, S setter) {
    using T = PropertyType<G>;
    FieldInfo f = MakeProperty<T>(std::move(name), getter);
    f.setter = [setter](void* owner, const Value& value) {
      C* c = detail::OwnerAs<C>(owner);
      if (!c) return false;
      std::optional<T> v = value.As<T>();
      if (!v) return false;
      std::invoke(setter, *c, std::move(*v));
      return true;
    };
    _info.fields.push_back(std::move(f));
    return *this;
  }

  // A read-only property.
  template <typename G>
  TypeBuilder& Property(std::string name, G getter) {
    _info.fields.push_back(MakeProperty<PropertyType<G>>(std::move(name), getter));
    return *this;
  }

  TypeInfo& Info() { return _info; }

 private:
  template <typename G>
  using PropertyType = std::remove_cvref_t<std::invoke_result_t<G, const C&>>;

  template <typename T>
  FieldInfo MakeMember(std::string name, bool isProperty) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = &TypeDesc::Of<T>();
    f.declaringType = &_info;
    f.isProperty = isProperty;
    return f;
  }

  template <typename T, typename G>
  FieldInfo MakeProperty(std::string name, G getter) {
    FieldInfo f = MakeMember<T>(std::move(name), true);
    f.getter = [getter](const void* owner) -> Value {
      const C* c = detail::OwnerAs<C>(const_cast<void*>(owner));
      if (!c) return {};
      return Value(T(std::invoke(getter, *c)));
    };
    return f;
  }

  TypeInfo& _info;
};

namespace detail {
std::string ShortTypeName(std::string_view fullName);

template <typename C, typename = void>
struct HasStaticType : std::false_type {};
template <typename C>
struct HasStaticType<C, std::void_t<decltype(C::StaticType())>> : std::true_type {};

template <typename C>
TypeInfo* DefineType(const char* fullName) {
  TypeInfo& info = TypeRegistry::Get().Add(fullName);
  using B = typename C::BaseType;
  if constexpr (std::is_base_of_v<Object, C>) {
    info.category = TypeCategory::Object;
    if constexpr (!std::is_same_v<B, C>) info.base = &ObjectTypeOf<B>();
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
      info.factory = [] { return std::unique_ptr<Object>(new C()); };
  } else {
    info.category = TypeCategory::Struct;
    if constexpr (!std::is_same_v<B, C>) {
      static_assert(std::is_base_of_v<B, C>, "the base must be a base class of the struct");
      info.base = &B::StaticType();
      info.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<C*>(p)); };
    }
  }
  info.desc = &TypeDesc::Of<C>();
  TypeBuilder<C> builder(info);
  C::DescribeType(builder);
  return &info;
}

template <typename E>
bool RegisterEnumMembers(std::string_view fullName, std::vector<EnumMember> members) {
  static_assert(std::is_enum_v<E>, "ENGINE_REGISTER_ENUM needs an enum type");
  TypeDesc& desc = MutableTypeDesc<E>();
  TypeInfo& info = TypeRegistry::Get().Add(std::string(fullName));
  info.category = TypeCategory::Enum;
  info.desc = &desc;
  desc.enumMembers = std::move(members);
  desc.info = &info;
  return true;
}
}  // namespace detail

// Registers an enum's members by name: values as numbers or as enumerators.
template <typename E>
bool RegisterEnum(std::string_view fullName, std::initializer_list<std::pair<std::string_view, int64_t>> members) {
  std::vector<EnumMember> list;
  for (auto& [name, value] : members) list.push_back({std::string(name), value});
  return detail::RegisterEnumMembers<E>(fullName, std::move(list));
}
template <typename E>
bool RegisterEnum(std::string_view fullName, std::initializer_list<std::pair<std::string_view, E>> members) {
  std::vector<EnumMember> list;
  for (auto& [name, value] : members) list.push_back({std::string(name), static_cast<int64_t>(value)});
  return detail::RegisterEnumMembers<E>(fullName, std::move(list));
}

}  // namespace engine

// Inside an engine object class body: declares the type's registry entry.
// Leaves the access private.
#define ENGINE_TYPE(Class, Base)                                                        \
 public:                                                                                \
  using BaseType = Base;                                                                \
  using SelfType = Class;                                                               \
  static const ::engine::TypeInfo& StaticType();                                        \
  const ::engine::TypeInfo* GetTypeInfo() const override { return &StaticType(); }      \
  static void DescribeType(::engine::TypeBuilder<Class>& t);                            \
                                                                                        \
 private:

// Inside a plain struct or class body (a value type: default-constructible
// and copyable): declares its registry entry so that it can be a field type.
// Leaves the access public.
#define ENGINE_STRUCT(Struct) ENGINE_STRUCT_DERIVED(Struct, Struct)
// The same for a struct with a registered base struct.
#define ENGINE_STRUCT_DERIVED(Struct, Base)                  \
 public:                                                     \
  using BaseType = Base;                                     \
  using SelfType = Struct;                                   \
  static const ::engine::TypeInfo& StaticType();             \
  static void DescribeType(::engine::TypeBuilder<Struct>& t);

#define ENGINE_TYPE_CONCAT2(a, b) a##b
#define ENGINE_TYPE_CONCAT(a, b) ENGINE_TYPE_CONCAT2(a, b)

// In one source file, at namespace scope: registers the class or struct and
// opens the body of its description, which has access to private members:
//   ENGINE_REGISTER_TYPE(Forklift) {
//     t.Field("_speed", &Forklift::_speed);
//     t.Property("_pSpeed", &Forklift::GetSpeed, &Forklift::SetSpeed);
//     t.Method("Spin", &Forklift::Spin);
//   }
#define ENGINE_REGISTER_TYPE(Class)                                                                  \
  const ::engine::TypeInfo& Class::StaticType() {                                                    \
    static ::engine::TypeInfo* info = ::engine::detail::DefineType<Class>(#Class);                   \
    return *info;                                                                                    \
  }                                                                                                  \
  [[maybe_unused]] static const bool ENGINE_TYPE_CONCAT(sTypeRegistered_, __LINE__) =                \
      (Class::StaticType(), true);                                                                   \
  void Class::DescribeType([[maybe_unused]] ::engine::TypeBuilder<Class>& t)

#define ENGINE_REGISTER_STRUCT(Struct) ENGINE_REGISTER_TYPE(Struct)

// In one source file, at namespace scope: the names of an enum's members,
//   ENGINE_REGISTER_ENUM(Box::EBoxColour, {{"BLUE", 0}, {"RED", 1}});
#define ENGINE_REGISTER_ENUM(Enum, ...)                                          \
  [[maybe_unused]] static const bool ENGINE_TYPE_CONCAT(sEnumRegistered_, __LINE__) = \
      ::engine::RegisterEnum<Enum>(#Enum, __VA_ARGS__)
