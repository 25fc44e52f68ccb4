// Adding root objects to a scene: the cost per root must not grow with the
// number of roots already there.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/support/BenchGoal.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GameObject.h"

namespace {

// Creates `roots` root objects per iteration; reported per root.
void CreateRoots(benchmark::State& state, int64_t roots) {
  for (auto _ : state) {
    state.PauseTiming();
    engine::ResetEngine();
    state.ResumeTiming();
    for (int64_t i = 0; i < roots; ++i) benchmark::DoNotOptimize(engine::GameObject::Create("root"));
  }
  engine::ResetEngine();
  state.SetItemsProcessed(state.iterations() * roots);
}
void BM_CreateFewRoots(benchmark::State& state) { CreateRoots(state, 1000); }
void BM_CreateManyRoots(benchmark::State& state) { CreateRoots(state, 100000); }
BENCHMARK(BM_CreateFewRoots)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CreateManyRoots)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  const char* const goal = "scene_root_add_growth";
  if (bench::ListGoalsIfAsked(argc, argv, {goal})) return 0;
  if (!bench::InitialiseInterleaved(argc, argv)) return 1;
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Medians are per iteration; per root they should stay about the same.
  const auto few = reporter.medians.find("BM_CreateFewRoots");
  const auto many = reporter.medians.find("BM_CreateManyRoots");
  if (few == reporter.medians.end() || many == reporter.medians.end() || few->second <= 0) {
    bench::PrintNotMeasured(goal, "< 3x");
    return 0;
  }
  const double ratio = (many->second / 100000.0) / (few->second / 1000.0);
  bench::PrintGoal(goal, bench::Figure("%.2fx per root at 100,000 roots against 1,000", ratio), "< 3x", ratio < 3.0);
  return 0;
}
