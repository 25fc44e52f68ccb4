#pragma once

#include "engine/content/ScriptableObject.h"
#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/TypeInfo.h"
#include "foundation/singletons/TypeNames.h"

namespace VeltoEngine {

// A data asset that carries one serialised value, set in its asset file as
// the field "_data". T is a describable type (a struct with ENGINE_STRUCT,
// a number, text, a list of those...). Only deriving classes are made.
template <typename T>
class SerializableWrapper : public engine::ScriptableObject {
 public:
  using BaseType = engine::ScriptableObject;
  using SelfType = SerializableWrapper;
  static const engine::TypeInfo& StaticType() {
    static engine::TypeInfo* info = engine::detail::DefineType<SerializableWrapper>(
        detail::GenericBaseRegistryName<SerializableWrapper, T>("VeltoEngine.SerializableWrapper"));
    return *info;
  }
  const engine::TypeInfo* GetTypeInfo() const override { return &StaticType(); }
  static void DescribeType(engine::TypeBuilder<SerializableWrapper>& t) { t.Field("_data", &SerializableWrapper::_data); }

  const T& _pData() const { return _data; }

 protected:
  SerializableWrapper() = default;
  T _data{};
};

}  // namespace VeltoEngine
