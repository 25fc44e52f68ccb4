#pragma once

// Types for the scene object registry and settings asset tests, registered
// in RegistryTestTypes.cpp.

#include <string>

#include "engine/core/Behaviour.h"
#include "shell/registry/ResourceLoadedSettings.h"

namespace registry_test {

class Lamp : public engine::Behaviour {
  ENGINE_TYPE(Lamp, engine::Behaviour)
};

// Stands for a renderer: the reference's component is a Lamp, the caller asks for this.
class Shade : public engine::Behaviour {
  ENGINE_TYPE(Shade, engine::Behaviour)
};

struct Tuning {
  ENGINE_STRUCT(Tuning)
  int speed = 0;
  std::string label;
};

class TuningAsset;
using TuningAssetBase = VeltoEngine::ResourceLoadedSettings<TuningAsset, Tuning>;
class TuningAsset : public TuningAssetBase {
  ENGINE_TYPE(TuningAsset, TuningAssetBase)
};

}  // namespace registry_test
