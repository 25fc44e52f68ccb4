// Cost of one custom analytics event sent through the facade to both active
// back-ends (the mobile-analytics and the social app-event one), ending in
// the SDK stand-ins' call logs.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/support/BenchGoal.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/sdk/MobileAnalyticsSdk.h"
#include "engine/sdk/SocialSdk.h"
#include "services/analytics/AnalyticsFacade.h"
#include "services/analytics/AnalyticsSystem_ByteBrew.h"
#include "services/analytics/AnalyticsSystem_FacebookAnalytics.h"

namespace {

using namespace VeltoEngine::Analytics;

// Upper bound for the median, in the unit the benchmark is registered with, so main compares the
// two without converting. The comparison is strict: a median of exactly 5.0 misses the goal.
constexpr double GOAL_MICROSECONDS = 5.0;
// Both the registered name and the key main looks the median up by, so the two cannot drift apart.
const char* const EVENT = "BM_AnalyticsCustomEvent";

// Builds a facade object with one child per back-end, then runs frames until the facade reports
// itself initialised. Gives up after ten frames and returns false, so a facade that never gets
// ready cannot hang the program.
bool BuildFacade() {
  engine::GameObject* root = engine::GameObject::Create("Analytics");
  auto* facade = root->AddComponent<AnalyticsFacade>();
  engine::GameObject* mobile = engine::GameObject::Create("Mobile");
  mobile->transform()->SetParent(root->transform());
  mobile->AddComponent<AnalyticsSystem_ByteBrew>();
  engine::GameObject* social = engine::GameObject::Create("Social");
  social->transform()->SetParent(root->transform());
  social->AddComponent<AnalyticsSystem_FacebookAnalytics>();
  facade->_mainEventSystems = {mobile, social};
  engine::SocialSdk::Get().Init([] {});
  facade->OnStartInitialising();
  for (int i = 0; i < 10 && !AnalyticsFacade::_pIsInitialized(); ++i) engine::Runtime::Get().RunFrame();
  return AnalyticsFacade::_pIsInitialized();
}

void BM_AnalyticsCustomEvent(benchmark::State& state) {
  // Built once, outside the timed loop, so the figure covers sending the event and not assembling
  // its data.
  const AnalyticsData data{{"LevelNum", int32_t{7}}};
  int sent = 0;
  for (auto _ : state) {
    AnalyticsFacade::CustomEvent("LevelComplete", &data);
    // The stand-ins keep every call; emptying them now and then keeps the
    // figure about the event, not about a growing log.
    if (++sent == 1024) {
      // Clearing runs with the timer stopped, so the 1,024th event does not carry the cost of
      // emptying both logs.
      state.PauseTiming();
      engine::MobileAnalyticsSdk::Get().recorder().Clear();
      engine::SocialSdk::Get().recorder().Clear();
      sent = 0;
      state.ResumeTiming();
    }
  }
}

BENCHMARK(BM_AnalyticsCustomEvent)->Name(EVENT)->Repetitions(7)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {"analytics_custom_event"})) return 0;
  if (!bench::InitialiseInterleaved(argc, argv)) return 1;
  // Turned off before the facade is built, so that writing log lines to stderr is not part of the
  // timing.
  engine::Log::SetEchoToStderr(false);
  if (!BuildFacade()) {
    bench::PrintNotMeasured("analytics_custom_event", bench::Figure("< %.1f us", GOAL_MICROSECONDS),
                            "the facade did not initialise");
    return 0;
  }
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The facade from BuildFacade serves every repetition, so the engine is reset only after the
  // last one.
  engine::ResetEngine();
  const auto it = reporter.medians.find(EVENT);
  // No median exists when, for example, a command-line filter left the benchmark out.
  if (it == reporter.medians.end()) {
    bench::PrintNotMeasured("analytics_custom_event", bench::Figure("< %.1f us", GOAL_MICROSECONDS));
    return 0;
  }
  const double microseconds = it->second;  // the benchmark's unit
  bench::PrintGoal("analytics_custom_event", bench::Figure("%.2f us", microseconds),
                   bench::Figure("< %.1f us", GOAL_MICROSECONDS), microseconds < GOAL_MICROSECONDS);
  return 0;
}
