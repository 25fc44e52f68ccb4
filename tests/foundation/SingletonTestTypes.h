#pragma once

// Singleton classes for the singleton tests, registered in SingletonTestTypes.cpp.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "foundation/singletons/SerializableWrapper.h"
#include "foundation/singletons/VeltoMonoSingleton.h"
#include "foundation/singletons/VeltoScriptableSingleton.h"

namespace singleton_test {

// What the test singletons did, in order.
std::vector<std::string>& Journal();
// A static event a singleton subscribes to in its creation work, as the
// game's controllers do.
engine::Event<>& Broadcast();

// Flags and hook answers the next created instance takes over.
struct Settings {
  static bool keepAcrossLoads;
  static bool autoInitialise;
  static bool allowBeingDestroyed;
  static bool keepNewcomer;
};

class Controller : public VeltoMonoSingleton<Controller> {
  ENGINE_TYPE(Controller, VeltoMonoSingleton<Controller>)

 public:
  Controller();
  void Update() override;
  void OnHeard();

  std::string label;
  Controller* instanceSeenWhileInitialising = nullptr;

 protected:
  void OnInitialise() override;
  bool OnResolveSingletonConflict(Controller* newInstance) override;
  void OnSingletonAwake() override;
  void OnSingletonDestroy() override;
};

// Reads Controller::_pInstance from its own Awake.
class EarlyCaller : public engine::Behaviour {
  ENGINE_TYPE(EarlyCaller, engine::Behaviour)

 public:
  void Awake() override;
  Controller* seen = nullptr;
};

// A singleton that comes from a template.
class Packaged : public VeltoMonoSingleton<Packaged> {
  ENGINE_TYPE(Packaged, VeltoMonoSingleton<Packaged>)

 public:
  int _value = 0;
};

class GameSettings : public VeltoScriptableSingleton<GameSettings> {
  ENGINE_TYPE(GameSettings, VeltoScriptableSingleton<GameSettings>)

 public:
  int _level = 0;
  int initialised = 0;

 protected:
  void Initialise() override;
};

class Tuning : public VeltoScriptableSingleton<Tuning> {
  ENGINE_TYPE(Tuning, VeltoScriptableSingleton<Tuning>)

 public:
  float _speed = 1.0f;
};

class SpecialTuning : public Tuning {
  ENGINE_TYPE(SpecialTuning, Tuning)
};

struct Limits {
  ENGINE_STRUCT(Limits)
  int maxBoxes = 0;
  std::string label;
};

class LimitsAsset : public VeltoEngine::SerializableWrapper<Limits> {
  ENGINE_TYPE(LimitsAsset, VeltoEngine::SerializableWrapper<Limits>)
};

}  // namespace singleton_test
