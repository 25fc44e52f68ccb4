#pragma once

#include <string>
#include <typeinfo>

#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/TypeInfo.h"

namespace VeltoEngine::detail {

// The C++ spelling of a type ("VeltoEngine::JobCounter"), from the compiler.
std::string DemangledTypeName(const std::type_info& type);

// A class's full name with namespaces: its registry name when it declares
// ENGINE_TYPE, else the compiler's.
template <typename T>
std::string TypeFullName() {
  if constexpr (engine::detail::HasOwnStaticType<T>::value) return T::StaticType().fullName;
  else return DemangledTypeName(typeid(T));
}

// The same without namespaces or enclosing classes.
template <typename T>
std::string TypeShortName() {
  if constexpr (engine::detail::HasOwnStaticType<T>::value) return T::StaticType().name;
  else return engine::detail::ShortTypeName(DemangledTypeName(typeid(T)));
}

// The registry name of the hidden entry of a generic base for T: unique per
// T and free of "::", so that it never takes a short name content files use.
template <template <typename> class Base, typename T>
const char* GenericBaseRegistryName(const char* baseName) {
  static const std::string name = std::string(baseName) + "<" + typeid(T).name() + ">";
  return name.c_str();
}

}  // namespace VeltoEngine::detail
