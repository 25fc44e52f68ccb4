#include "foundation/datapath/DataPathExtensions.h"

#include <deque>
#include <stdexcept>
#include <vector>

#include "engine/core/Object.h"
#include "foundation/reflection/ReflectionExtensions.h"

namespace VeltoEngine::DataPathExtensions {
namespace {

using engine::FieldInfo;
using engine::TypeDesc;
using engine::TypeInfo;
using engine::Value;

// The member descriptions of values of `type` (a reference's target class).
const TypeInfo* MembersOf(const TypeDesc* type) {
  if (!type) return nullptr;
  if (type->kind == engine::TypeKind::ObjectRef) return type->target ? type->target->Info() : nullptr;
  if (type->kind == engine::TypeKind::Struct || type->kind == engine::TypeKind::Object) return type->Info();
  return nullptr;
}

const FieldInfo* FindMember(const TypeInfo* info, std::string_view name) {
  if (const FieldInfo* field = Extensions::GetFieldInfo(info, name)) return field;
  return Extensions::GetPropertyInfo(info, name);
}

// A step through a property whose value is a copy: after a write below it,
// the copy goes back through the property's setter.
struct CopiedStep {
  const FieldInfo* member;
  void* owner;
  Value* copy;
};

// One step into `target`; none when the step cannot be taken. Fields are
// reached in place; a property's value is a copy kept alive in `copies`
// (a reference value names the object itself, so it needs no write-back).
ReflectTarget Step(const ReflectTarget& target, const std::string& element, std::optional<int32_t> index,
                   std::deque<Value>& copies, std::vector<CopiedStep>* copied) {
  if (target.IsNone()) return {};
  if (index) {
    if (!Extensions::IsArrayOrList(target)) return {};
    const TypeDesc& type = *target.ValueType();
    const int32_t count = Extensions::GetArrayOrListSize(target);
    if (*index < 0 || *index >= count)
      throw std::out_of_range("Index " + std::to_string(*index) + " outside an array or list of " +
                              std::to_string(count) + " elements");
    return ReflectTarget(*type.element, type.At(target.Address(), static_cast<size_t>(*index)));
  }
  if (!Extensions::HasFieldOrProperty(target, element)) return {};
  const FieldInfo* member = FindMember(target.Info(), element);
  void* owner = target.OwnerFor(*member->declaringType);
  if (member->IsField()) return ReflectTarget(*member->type, member->Address(owner));
  copies.push_back(member->Get(owner));
  if (copied && member->type->kind != engine::TypeKind::ObjectRef) copied->push_back({member, owner, &copies.back()});
  return ReflectTarget(copies.back());
}

// The holder of the last element, or none when a step is missing.
ReflectTarget WalkToParent(const IDataPathReadOnly& dataPath, const ReflectTarget& root, std::deque<Value>& copies,
                           std::vector<CopiedStep>* copied = nullptr) {
  const auto& elements = dataPath._pElements();
  const auto& indices = dataPath._pIndices();
  ReflectTarget current = root;
  for (size_t i = 0; i + 1 < elements.size() && !current.IsNone(); ++i)
    current = Step(current, elements[i], indices[i], copies, copied);
  return current;
}

Value AsValue(const ReflectTarget& target) {
  if (target.IsObject()) return Value(engine::Ref<engine::Object>(target.Object()));
  return target.ToValue();
}

}  // namespace

const std::string& GetLastElement(const IDataPathReadOnly& dataPath) {
  if (dataPath._pElements().empty()) throw std::out_of_range("GetLastElement of an empty data path");
  return dataPath._pElements().back();
}

std::optional<int32_t> GetLastIndex(const IDataPathReadOnly& dataPath) {
  if (dataPath._pIndices().empty()) throw std::out_of_range("GetLastIndex of an empty data path");
  return dataPath._pIndices().back();
}

const TypeDesc* GetType(const IDataPathReadOnly& dataPath, const TypeDesc* rootType) {
  const auto& elements = dataPath._pElements();
  const auto& indices = dataPath._pIndices();
  const TypeDesc* current = rootType;
  for (size_t i = 0; i < elements.size() && current; ++i) {
    if (indices[i]) {
      current = Extensions::IsArrayOrList(current) ? Extensions::GetArrayOrListElementType(current) : nullptr;
    } else {
      const TypeInfo* info = MembersOf(current);
      current = Extensions::HasFieldOrProperty(info, elements[i])
                    ? Extensions::GetFieldOrPropertyType(info, elements[i], false)
                    : nullptr;
    }
  }
  return current;
}

Value GetValue(const IDataPathReadOnly& dataPath, const ReflectTarget& rootObject) {
  if (dataPath._pElements().empty()) return AsValue(rootObject);
  std::deque<Value> copies;
  const ReflectTarget parent = WalkToParent(dataPath, rootObject, copies);
  if (parent.IsNone()) return {};
  const std::string& last = dataPath._pElements().back();
  if (std::optional<int32_t> index = dataPath._pIndices().back()) {
    if (!Extensions::IsArrayOrList(parent)) return {};
    return Extensions::GetArrayOrListElement(parent, *index);
  }
  if (!Extensions::HasFieldOrProperty(parent, last)) return {};
  return Extensions::GetFieldOrProperty(parent, last, false);
}

bool SetValue(const IDataPathReadOnly& dataPath, const ReflectTarget& rootObject, const Value& newValue) {
  if (dataPath._pElements().empty()) return false;
  std::deque<Value> copies;
  std::vector<CopiedStep> copied;
  const ReflectTarget parent = WalkToParent(dataPath, rootObject, copies, &copied);
  if (parent.IsNone()) return false;
  // A write into a copy that cannot go back would be lost: refuse it.
  for (const CopiedStep& step : copied)
    if (!step.member->CanWrite()) return false;
  const std::string& last = dataPath._pElements().back();
  if (std::optional<int32_t> index = dataPath._pIndices().back()) {
    if (!Extensions::IsArrayOrList(parent)) return false;
    Extensions::SetArrayOrListElement(parent, *index, newValue);
  } else {
    if (!Extensions::HasFieldOrProperty(parent, last)) return false;
    Extensions::SetFieldOrProperty(parent, last, newValue, false);
  }
  // Innermost copy first, so each setter receives the changed value.
  for (auto it = copied.rbegin(); it != copied.rend(); ++it)
    if (!it->member->Set(it->owner, *it->copy)) return false;
  return true;
}

}  // namespace VeltoEngine::DataPathExtensions
