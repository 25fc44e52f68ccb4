#pragma once

#include <string>
#include <type_traits>

#include "engine/content/ScriptableObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/TypeInfo.h"
#include "foundation/content/ContentAccess.h"
#include "foundation/singletons/TypeNames.h"
#include "foundation/singletons/VeltoScriptableObjectReference.h"

// Base of a data asset of which one instance per type is shared. T is the
// deriving asset class, which declares ENGINE_TYPE(T, VeltoScriptableSingleton<T>).
// The instance is the packaged asset named like T, else the first T listed
// by VeltoScriptableObjectReference, else a new empty T (with a warning).
// Whenever the instance is gone, the next _pInstance obtains one again.
template <typename T>
class VeltoScriptableSingleton : public engine::ScriptableObject {
 public:
  using BaseType = engine::ScriptableObject;
  using SelfType = VeltoScriptableSingleton;
  static const engine::TypeInfo& StaticType() {
    static engine::TypeInfo* info = engine::detail::DefineType<VeltoScriptableSingleton>(
        VeltoEngine::detail::GenericBaseRegistryName<VeltoScriptableSingleton, T>("VeltoScriptableSingleton"));
    return *info;
  }
  const engine::TypeInfo* GetTypeInfo() const override { return &StaticType(); }
  static void DescribeType(engine::TypeBuilder<VeltoScriptableSingleton>&) {}

  static T* _pInstance();
  static bool _pExists() { return engine::IsPresent(Instance().Get()); }

 protected:
  VeltoScriptableSingleton() = default;
  // Runs once per load of the instance; an override calls the base.
  virtual void Initialise() {}

 private:
  static engine::Ref<T>& Instance() {
    static engine::Ref<T> instance;
    static const bool resetRegistered =
        (engine::StaticReset::Register(VeltoEngine::detail::GenericBaseRegistryName<VeltoScriptableSingleton, T>(
                                           "VeltoScriptableSingleton"),
                                       [] { instance.Reset(); }),
         true);
    (void)resetRegistered;
    return instance;
  }
};

template <typename T>
T* VeltoScriptableSingleton<T>::_pInstance() {
  static_assert(std::is_base_of_v<VeltoScriptableSingleton<T>, typename T::BaseType>,
                "declare ENGINE_TYPE(T, VeltoScriptableSingleton<T>) in the asset class");
  engine::Ref<T>& instance = Instance();
  if (T* present = instance.Get()) return present;

  T* asset = dynamic_cast<T*>(
      VeltoEngine::ContentAccess::LoadDataAsset(VeltoEngine::detail::TypeShortName<T>(), T::StaticType()));
  if (!engine::IsPresent(asset)) asset = VeltoScriptableObjectReference::GetScriptableObject<T>();
  if (!engine::IsPresent(asset)) {
    engine::Log::Warning("VeltoScriptableSingleton instance of type [" + VeltoEngine::detail::TypeFullName<T>() +
                         "] couldn't be found. Does it exist? Is it in a Resources folder, or has it been added to "
                         "the VeltoScriptableObjectReference?");
    asset = engine::ScriptableObject::CreateInstance<T>();
  }
  static_cast<VeltoScriptableSingleton*>(asset)->Initialise();
  instance = asset;
  return instance.Get();
}
