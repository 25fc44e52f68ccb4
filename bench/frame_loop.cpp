// Frame-loop cost: 10,000 active components with an empty Update.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace {

constexpr int kComponents = 10000;

class Empty : public engine::Behaviour {
 public:
  void Update() override {}
};

struct World {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  World() {
    engine::ResetEngine();
    engine::Time::SetClock(clock);
    for (int i = 0; i < kComponents; ++i) engine::GameObject::Create("o")->AddComponent<Empty>();
    Frame();  // runs every Start once
  }
  ~World() { engine::ResetEngine(); }
  void Frame() {
    clock->Advance(0.001);  // below one fixed step most frames: Update dominates
    engine::Runtime::Get().RunFrame();
  }
};

// The whole frame with 10,000 components, reported per component update.
void BM_FrameWithEmptyUpdates(benchmark::State& state) {
  World world;
  for (auto _ : state) world.Frame();
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_FrameWithEmptyUpdates)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frame with no components: the fixed cost to subtract.
void BM_EmptyFrame(benchmark::State& state) {
  engine::ResetEngine();
  auto clock = std::make_shared<engine::ManualClock>();
  engine::Time::SetClock(clock);
  for (auto _ : state) {
    clock->Advance(0.001);
    engine::Runtime::Get().RunFrame();
  }
  engine::ResetEngine();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Collects the medians so main can print the goal line.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  GoalReporter() : ConsoleReporter(OO_Tabular) {}
  double frameNs = 0, emptyNs = 0;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.aggregate_name != "median") continue;
      const double ns = r.GetAdjustedRealTime() * 1000.0;  // reported in microseconds
      if (r.run_name.function_name == "BM_FrameWithEmptyUpdates") frameNs = ns;
      if (r.run_name.function_name == "BM_EmptyFrame") emptyNs = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double perComponent = (reporter.frameNs - reporter.emptyNs) / kComponents;
  std::printf("goal frame_update_per_component: %.2f ns (goal < 20 ns) %s\n", perComponent,
              perComponent < 20.0 ? "met" : "missed");
  benchmark::Shutdown();
  return 0;
}
