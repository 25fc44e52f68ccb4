#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

// A method that can be invoked by name on an object of the type.
struct MethodInfo {
  std::string name;
  std::function<void(Object*)> invoke;
};

// Describes one registered type: its name, base, factory and invocable
// methods. Scene and template loading, template copying, invoke-by-name and
// reflective member access all go through it.
struct TypeInfo {
  std::string name;      // short name, as written in content files
  std::string fullName;  // with namespaces
  const TypeInfo* base = nullptr;
  // Makes a new default instance; empty for abstract types.
  std::function<std::unique_ptr<Object>()> factory;
  std::map<std::string, MethodInfo, std::less<>> methods;

  bool IsSubclassOf(const TypeInfo* other) const;
  const MethodInfo* FindMethod(std::string_view methodName) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& Get();
  TypeInfo& Define(const std::string& fullName);
  const TypeInfo* Find(std::string_view name) const;
  std::vector<const TypeInfo*> All() const;

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> _byFullName;
  std::map<std::string, TypeInfo*, std::less<>> _byShortName;
};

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

  TypeInfo& Info() { return _info; }

 private:
  TypeInfo& _info;
};

namespace detail {
std::string ShortTypeName(std::string_view fullName);

template <typename C, typename = void>
struct HasStaticType : std::false_type {};
template <typename C>
struct HasStaticType<C, std::void_t<decltype(C::StaticType())>> : std::true_type {};

template <typename C>
TypeInfo* DefineType(const char* fullName, void (*describe)(TypeBuilder<C>&)) {
  TypeInfo& info = TypeRegistry::Get().Define(fullName);
  if constexpr (!std::is_same_v<typename C::BaseType, C> && HasStaticType<typename C::BaseType>::value)
    info.base = &C::BaseType::StaticType();
  if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
    info.factory = [] { return std::unique_ptr<Object>(new C()); };
  TypeBuilder<C> builder(info);
  if (describe) describe(builder);
  return &info;
}
}  // namespace detail

}  // namespace engine

// Inside a class body: declares the type's registry entry.
#define ENGINE_TYPE(Class, Base)                                                        \
 public:                                                                                \
  using BaseType = Base;                                                                \
  static const ::engine::TypeInfo& StaticType();                                        \
  const ::engine::TypeInfo* GetTypeInfo() const override { return &StaticType(); } \
                                                                                        \
 private:

#define ENGINE_TYPE_CONCAT2(a, b) a##b
#define ENGINE_TYPE_CONCAT(a, b) ENGINE_TYPE_CONCAT2(a, b)

// In one source file, at namespace scope: registers the class and opens the
// body of its description, e.g.
//   ENGINE_REGISTER_TYPE(Forklift) { t.Method("Spin", &Forklift::Spin); }
#define ENGINE_REGISTER_TYPE(Class)                                                                  \
  static void ENGINE_TYPE_CONCAT(DescribeType_, __LINE__)(::engine::TypeBuilder<Class> & t);         \
  const ::engine::TypeInfo& Class::StaticType() {                                                    \
    static ::engine::TypeInfo* info =                                                                \
        ::engine::detail::DefineType<Class>(#Class, &ENGINE_TYPE_CONCAT(DescribeType_, __LINE__));   \
    return *info;                                                                                    \
  }                                                                                                  \
  [[maybe_unused]] static const bool ENGINE_TYPE_CONCAT(sTypeRegistered_, __LINE__) =                \
      (Class::StaticType(), true);                                                                   \
  static void ENGINE_TYPE_CONCAT(DescribeType_, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<Class> & t)
