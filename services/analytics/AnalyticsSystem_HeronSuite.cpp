/*
 * Numbers the attempts at each level from a saved count of losses. The level methods look the
 * level up in a dictionary that is created on first use, and answer the losses plus one; only
 * LevelFail changes the count. Custom events take a separate path to an optional handler, which
 * decides the result. Registration, handler and dictionary share one state object, so a reset
 * drops all three together.
 */
#include "services/analytics/AnalyticsSystem_HeronSuite.h"

#include <charconv>
#include <memory>

#include "engine/core/StaticReset.h"
#include "persistence/savedata/SaveDataDictionary.h"

ENGINE_REGISTER_TYPE(VeltoEngine::Analytics::AnalyticsSystem_HeronSuite) {}

namespace VeltoEngine::Analytics {

namespace {

// The whole text must be a number: "12" gives 12, while "12x", " 12" and an empty text fail.
bool ParseInt(const std::string& text, int& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

using LossDictionary = SaveData::SaveDataDictionary<int, int>;

struct State {
  SingleRegistration<AnalyticsSystem_HeronSuite> registration;
  DCustomEventHandler handler;
  std::unique_ptr<LossDictionary> levelLosses;
};

State& S() {
  static State state;
  return state;
}

// Created on the first lookup rather than together with the state, so registering or setting a
// handler does not touch the save data. After a reset the next lookup builds a new one. ParseInt
// is passed twice, as both key and value are ints.
LossDictionary& Losses() {
  if (!S().levelLosses)
    S().levelLosses = std::make_unique<LossDictionary>(AnalyticsSystem_HeronSuite::LEVEL_LOSSES_KEY,
                                                       AnalyticsSystem_HeronSuite::SAVE_GROUP_ID, &ParseInt,
                                                       &ParseInt);
  return *S().levelLosses;
}

int Attempt(int level) {
  int losses = 0;
  return Losses().TryGetValue(level, losses) ? losses + 1 : 1;
}

}  // namespace

ENGINE_STATIC_RESET("AnalyticsSystem_HeronSuite", [] { AnalyticsSystem_HeronSuite::ResetForTests(); });

void AnalyticsSystem_HeronSuite::ResetForTests() { S() = State{}; }

AnalyticsSystem_HeronSuite* AnalyticsSystem_HeronSuite::_pInstance() { return S().registration.Get(); }
void AnalyticsSystem_HeronSuite::Awake() { S().registration.Register(this, LOG_TAG); }
void AnalyticsSystem_HeronSuite::OnDestroy() { S().registration.Unregister(this); }

void AnalyticsSystem_HeronSuite::SetCustomEventHandler(DCustomEventHandler handler) {
  S().handler = std::move(handler);
}

bool AnalyticsSystem_HeronSuite::SendCustomEvent(const std::string& eventId, const AnalyticsData& eventData) {
  return S().handler ? S().handler(eventId, eventData) : false;
}

int AnalyticsSystem_HeronSuite::LevelStart(int level, std::optional<int>) { return Attempt(level); }
int AnalyticsSystem_HeronSuite::LevelRestart(int level, std::optional<int>) { return Attempt(level); }
// Completing a level does not clear its losses: after two losses this answers 3, and so does the
// next LevelStart.
int AnalyticsSystem_HeronSuite::LevelComplete(int level, std::optional<int>) { return Attempt(level); }

int AnalyticsSystem_HeronSuite::LevelFail(int level, std::optional<int>) {
  // Read before the loss is stored, so the answer is the attempt that just failed. With 2 stored
  // losses this returns 3 and stores 3, and the following LevelStart answers 4.
  const int attempt = Attempt(level);
  int losses = 0;
  if (Losses().TryGetValue(level, losses))
    Losses().Set(level, losses + 1);
  else
    Losses().Add(level, 1);
  return attempt;
}

int AnalyticsSystem_HeronSuite::StoredLosses(int level) {
  int losses = 0;
  return Losses().TryGetValue(level, losses) ? losses : 0;
}

}  // namespace VeltoEngine::Analytics
