#include "engine/reflect/TypeInfo.h"

namespace engine {

bool TypeInfo::IsSubclassOf(const TypeInfo* other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == other) return true;
  return false;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    auto it = t->methods.find(methodName);
    if (it != t->methods.end()) return &it->second;
  }
  return nullptr;
}

TypeRegistry& TypeRegistry::Get() {
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::Define(const std::string& fullName) {
  auto it = _byFullName.find(fullName);
  if (it != _byFullName.end()) return *it->second;
  auto info = std::make_unique<TypeInfo>();
  info->fullName = fullName;
  info->name = detail::ShortTypeName(fullName);
  TypeInfo* raw = info.get();
  _byFullName.emplace(fullName, std::move(info));
  _byShortName.emplace(raw->name, raw);  // the first type of a short name keeps it
  return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  if (auto it = _byFullName.find(name); it != _byFullName.end()) return it->second.get();
  if (auto it = _byShortName.find(name); it != _byShortName.end()) return it->second;
  return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (auto& [name, info] : _byFullName) out.push_back(info.get());
  return out;
}

namespace detail {
std::string ShortTypeName(std::string_view fullName) {
  // Strip namespaces but keep nested-class parts after the namespace.
  const size_t pos = fullName.rfind("::");
  return std::string(pos == std::string_view::npos ? fullName : fullName.substr(pos + 2));
}
}  // namespace detail

}  // namespace engine
