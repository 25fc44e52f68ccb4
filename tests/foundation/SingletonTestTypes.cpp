/*
 * Implements the test singletons, whose hooks append labelled lines to Journal for the tests to
 * compare. The Controller constructor copies three Settings flags, so changing those affects later
 * instances only, while keepNewcomer is read during a conflict. The registrations at the end
 * supply the field names that content files use.
 */
#include "SingletonTestTypes.h"

namespace singleton_test {

std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

engine::Event<>& Broadcast() {
  static engine::Event<> event;
  return event;
}

bool Settings::keepAcrossLoads = true;
bool Settings::autoInitialise = true;
bool Settings::allowBeingDestroyed = false;
bool Settings::keepNewcomer = false;

Controller::Controller() {
  // Never reset, so labels stay unique for the whole run.
  static int made = 0;
  label = "controller" + std::to_string(++made);
  _dontDestroyOnLoad = Settings::keepAcrossLoads;
  _isAutoInitialise = Settings::autoInitialise;
  _allowBeingDestroyed = Settings::allowBeingDestroyed;
}

void Controller::OnInitialise() {
  Journal().push_back("initialise " + label);
  // Reading the instance from inside its own initialisation records whether registration came
  // first.
  instanceSeenWhileInitialising = _pInstance();
}

bool Controller::OnResolveSingletonConflict(Controller* newInstance) {
  Journal().push_back("conflict " + label + " vs " + newInstance->label);
  return Settings::keepNewcomer;
}

void Controller::OnSingletonAwake() {
  Journal().push_back("awake " + label);
  // The event holds this pointer, so OnSingletonDestroy must remove the same handler before the
  // object goes.
  Broadcast().Add<&Controller::OnHeard>(this);
}

void Controller::OnSingletonDestroy() {
  Journal().push_back("destroy " + label);
  Broadcast().Remove<&Controller::OnHeard>(this);
}

void Controller::OnHeard() { Journal().push_back("heard " + label); }

void Controller::Update() { Journal().push_back("update " + label); }

void EarlyCaller::Awake() { seen = Controller::_pInstance(); }

void GameSettings::Initialise() {
  VeltoScriptableSingleton::Initialise();
  // Counts per object, which lets a test tell a repeated Initialise from a new instance.
  ++initialised;
}

}  // namespace singleton_test

using namespace singleton_test;

// An empty body registers the type without adding fields of its own.
ENGINE_REGISTER_TYPE(singleton_test::Controller) {}
ENGINE_REGISTER_TYPE(singleton_test::EarlyCaller) {}
ENGINE_REGISTER_TYPE(singleton_test::Packaged) { t.Field("_value", &Packaged::_value); }
ENGINE_REGISTER_TYPE(singleton_test::GameSettings) { t.Field("_level", &GameSettings::_level); }
ENGINE_REGISTER_TYPE(singleton_test::Tuning) { t.Field("_speed", &Tuning::_speed); }
ENGINE_REGISTER_TYPE(singleton_test::SpecialTuning) {}
ENGINE_REGISTER_STRUCT(singleton_test::Limits) {
  t.Field("maxBoxes", &Limits::maxBoxes);
  t.Field("label", &Limits::label);
}
ENGINE_REGISTER_TYPE(singleton_test::LimitsAsset) {}
