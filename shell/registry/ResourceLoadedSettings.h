#pragma once

#include <string>
#include <typeinfo>

#include "engine/core/StaticReset.h"
#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/TypeInfo.h"
#include "foundation/content/ContentAccess.h"
#include "foundation/singletons/SerializableWrapper.h"
#include "foundation/singletons/TypeNames.h"

namespace VeltoEngine {

// A settings asset loaded once by name from the packaged resources; its
// settings record is the wrapped "_data". AssetT is the deriving asset class
// (declaring ENGINE_TYPE with this base through an alias). The first
// asset loaded stays for the process, whatever name later calls give.
template <typename AssetT, typename SettingsT>
class ResourceLoadedSettings : public SerializableWrapper<SettingsT> {
 public:
  using BaseType = SerializableWrapper<SettingsT>;
  using SelfType = ResourceLoadedSettings;
  static const engine::TypeInfo& StaticType() {
    static engine::TypeInfo* info = engine::detail::DefineType<ResourceLoadedSettings>(RegistryName().c_str());
    return *info;
  }
  const engine::TypeInfo* GetTypeInfo() const override { return &StaticType(); }
  static void DescribeType(engine::TypeBuilder<ResourceLoadedSettings>&) {}

  static std::string LOG_TAG() { return "[ResourceLoadedSettings:" + detail::TypeShortName<SettingsT>() + "] "; }

  // The asset, loaded on the first call that finds it; nullptr while none loads.
  static AssetT* GetInstance(const std::string& resourceName) {
    engine::Ref<AssetT>& instance = Instance();
    if (AssetT* loaded = instance.Get()) return loaded;
    instance = dynamic_cast<AssetT*>(ContentAccess::LoadDataAsset(resourceName, AssetT::StaticType()));
    return instance.Get();
  }
  // The asset's settings record, or nullptr.
  static const SettingsT* GetSettings(const std::string& resourceName) {
    AssetT* asset = GetInstance(resourceName);
    return asset ? &asset->_pData() : nullptr;
  }
  static bool Exists(const std::string& resourceName) { return GetInstance(resourceName) != nullptr; }

 protected:
  ResourceLoadedSettings() = default;

 private:
  // Free of "::" so that it never takes a short name content files use.
  static const std::string& RegistryName() {
    static const std::string name = std::string("VeltoEngine.ResourceLoadedSettings<") + typeid(AssetT).name() + ">";
    return name;
  }
  static engine::Ref<AssetT>& Instance() {
    static engine::Ref<AssetT> instance;
    static const bool resetRegistered =
        (engine::StaticReset::Register(RegistryName(), [] { instance.Reset(); }), true);
    (void)resetRegistered;
    return instance;
  }
};

}  // namespace VeltoEngine
