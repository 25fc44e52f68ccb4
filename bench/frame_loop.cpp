// Component updates: the frame's Update pass over 10,000 active behaviours of
// four types, made in shuffled order, against a plain loop of virtual calls
// over 10,000 plain objects of four types allocated in the same shuffled
// order. The goal: at most 3 times the plain loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/support/BenchGoal.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace {

// Objects on each side. The per-component figures in main divide by this, so both sides must hold
// exactly this many.
constexpr int COMPONENTS = 10000;
constexpr int PASSES_PER_RUN = 50;
constexpr double GOAL_RATIO = 3.0;
const char* const GOAL = "frame_update_per_component";

// The type of each object, shuffled once, shared by both sides.
std::vector<int> ShuffledKinds() {
  // i % 4 gives 2,500 objects of each type. The fixed seed makes every run shuffle them the same
  // way, so results stay comparable between runs.
  std::vector<int> kinds(COMPONENTS);
  for (int i = 0; i < COMPONENTS; ++i) kinds[static_cast<size_t>(i)] = i % 4;
  std::shuffle(kinds.begin(), kinds.end(), std::mt19937(12345));
  return kinds;
}

// N is not used in the body; it only makes each instantiation a class of its own, so the update
// pass meets four different overrides. ClobberMemory is a compiler barrier that keeps the
// otherwise empty body from being optimised away.
template <int N>
class EmptyBehaviour : public engine::Behaviour {
 public:
  void Update() override { benchmark::ClobberMemory(); }
};

// The virtual destructor is needed because the objects are deleted through unique_ptr<PlainBase>.
struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Update() = 0;
};
template <int N>
struct PlainObject : PlainBase {
  void Update() override { benchmark::ClobberMemory(); }
};

std::unique_ptr<PlainBase> MakePlain(int kind) {
  switch (kind) {
    case 0: return std::make_unique<PlainObject<0>>();
    case 1: return std::make_unique<PlainObject<1>>();
    case 2: return std::make_unique<PlainObject<2>>();
    default: return std::make_unique<PlainObject<3>>();
  }
}

// Has to map kinds to types as MakePlain does, with kind 3 falling to the default, so that both
// sides have the same mix in the same order.
void AddBehaviour(engine::GameObject* go, int kind) {
  switch (kind) {
    case 0: go->AddComponent<EmptyBehaviour<0>>(); break;
    case 1: go->AddComponent<EmptyBehaviour<1>>(); break;
    case 2: go->AddComponent<EmptyBehaviour<2>>(); break;
    default: go->AddComponent<EmptyBehaviour<3>>(); break;
  }
}

bench::Pairs gPairs;
double gFrameSeconds = 0;

// Builds the engine side first and runs one frame before timing, so that first-frame work stays
// out of the measured passes. The plain objects are then allocated from the same `kinds` list.
void BM_UpdatePairs(benchmark::State& state) {
  engine::ResetEngine();
  auto clock = std::make_shared<engine::ManualClock>();
  engine::Time::SetClock(clock);
  const std::vector<int> kinds = ShuffledKinds();
  for (int kind : kinds) AddBehaviour(engine::GameObject::Create("o"), kind);
  clock->Advance(0.001);
  engine::Runtime::Get().RunFrame();  // every Start runs once
  if (engine::Lifecycle::Get().ActiveBehaviourCount() != static_cast<size_t>(COMPONENTS))
    state.SkipWithError("not every behaviour is active");

  std::vector<std::unique_ptr<PlainBase>> plain;
  for (int kind : kinds) plain.push_back(MakePlain(kind));

  // Each side of a pair makes 50 passes over 10,000 objects, or 500,000 updates. The engine side
  // calls RunUpdates directly, which leaves the rest of the frame out of the ratio.
  bench::RunPairs(
      state, gPairs,
      [] {
        return bench::SecondsOf([] {
          for (int i = 0; i < PASSES_PER_RUN; ++i) engine::Lifecycle::Get().RunUpdates();
        });
      },
      [&plain] {
        return bench::SecondsOf([&plain] {
          for (int i = 0; i < PASSES_PER_RUN; ++i)
            for (const auto& object : plain) object->Update();
        });
      });

  // For the record: a whole frame with these components.
  gFrameSeconds = bench::SecondsOf([&clock] {
    for (int i = 0; i < PASSES_PER_RUN; ++i) {
      clock->Advance(0.001);  // below one fixed step most frames: Update dominates
      engine::Runtime::Get().RunFrame();
    }
  }) / PASSES_PER_RUN;
  engine::ResetEngine();
}
// Manual time makes the benchmark report the durations handed to it instead of timing the whole
// loop body.
BENCHMARK(BM_UpdatePairs)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {GOAL})) return 0;
  if (!bench::InitialiseInterleaved(argc, argv)) return 1;
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!gPairs.Empty()) {
    // Turns seconds per run into nanoseconds per component: 1e9 / 500,000 = 2,000, so a run of
    // 0.001 s comes to 2 ns.
    const double perPass = 1e9 / (PASSES_PER_RUN * static_cast<double>(COMPONENTS));
    std::printf("component update, medians over %zu pairs: engine %.2f ns, plain loop %.2f ns per component; "
                "whole frame %.1f us\n",
                gPairs.ratio.size(), bench::Median(gPairs.measured) * perPass,
                bench::Median(gPairs.baseline) * perPass, gFrameSeconds * 1e6);
  }
  bench::PrintRatioGoal(GOAL, gPairs, GOAL_RATIO);
  return 0;
}
