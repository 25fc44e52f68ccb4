/*
 * Answers questions about a class by walking its chain of base types, and keeps the table those
 * types are looked up in. The registry's type list owns each TypeInfo, while the full-name and
 * short-name maps only point into it. Define reuses an entry that already has the full name; Add
 * makes a new one each time.
 */
#include "engine/reflect/TypeInfo.h"

#include <algorithm>

namespace engine {

// A type counts as a subclass of itself, and a null `other` gives false.
bool TypeInfo::IsSubclassOf(const TypeInfo* other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == other) return true;
  return false;
}

// The nearest type wins, so a derived method hides a base method of the same name.
const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    auto it = t->methods.find(methodName);
    if (it != t->methods.end()) return &it->second;
  }
  return nullptr;
}

const FieldInfo* TypeInfo::FindDeclaredField(std::string_view fieldName, MemberKind kind) const {
  for (const FieldInfo& f : fields) {
    if (f.name != fieldName) continue;
    if (kind == MemberKind::Any || (kind == MemberKind::Property) == f.isProperty) return &f;
  }
  return nullptr;
}

// The root of the chain is asked first, so a base's field wins over a derived one of the same
// name, the reverse of FindMethod.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName, MemberKind kind) const {
  if (base)
    if (const FieldInfo* found = base->FindField(fieldName, kind)) return found;
  return FindDeclaredField(fieldName, kind);
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const FieldInfo*> out = base ? base->AllFields() : std::vector<const FieldInfo*>{};
  for (const FieldInfo& f : fields) out.push_back(&f);
  return out;
}

void* TypeInfo::UpcastTo(void* self, const TypeInfo& ancestor) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    if (t == &ancestor) return self;
    if (!self) return nullptr;
    // A base part can sit at another address inside the object, so the pointer is adjusted at each
    // step up.
    if (t->toBase) self = t->toBase(self);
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
  return Add(fullName);
}

TypeInfo& TypeRegistry::Add(const std::string& fullName) {
  auto info = std::make_unique<TypeInfo>();
  info->fullName = fullName;
  info->name = detail::ShortTypeName(fullName);
  TypeInfo* raw = info.get();
  _types.push_back(std::move(info));
  // On a repeated full name the map keeps the first type; the new one is still owned and returned.
  if (!_byFullName.emplace(fullName, raw).second) _duplicates.push_back(fullName);
  // The first type of a short name keeps it; a clash of short names between
  // different full names is expected (namespaces) and is not a duplicate.
  _byShortName.emplace(raw->name, raw);
  return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  if (auto it = _byFullName.find(name); it != _byFullName.end()) return it->second;
  if (auto it = _byShortName.find(name); it != _byShortName.end()) return it->second;
  return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (auto& info : _types) out.push_back(info.get());
  return out;
}

namespace detail {
std::string ShortTypeName(std::string_view fullName) {
  // Strip namespaces and enclosing classes: content files use the last part.
  const size_t pos = fullName.rfind("::");
  // "a::b::C" has its last "::" at 4, so the text from 6 on, "C", is kept.
  return std::string(pos == std::string_view::npos ? fullName : fullName.substr(pos + 2));
}
}  // namespace detail

}  // namespace engine
