// HTTP client steps while a large body streams in from a loopback server:
// each step (one per frame) must stay short however fast the data comes.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "bench/support/BenchGoal.h"
#include "bench/support/LoopbackHttpServer.h"
#include "engine/core/EngineReset.h"
#include "engine/net/WebRequest.h"

namespace {

constexpr size_t kBodyBytes = size_t{48} << 20;
double sLongestStepMs = -1;  // below 0: not measured

struct Server : bench::LoopbackHttpServer {
  Server() {
    AddSizedBody("/body", kBodyBytes);
    Start();
  }
};

// Processor time of this thread: a step measured in it is not lengthened by
// the other programs a busy machine runs in between.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One whole download, stepped as the frame loop steps it; reports the
// longest single step.
void BM_DownloadSteps(benchmark::State& state) {
  Server server;
  engine::ResetEngine();
  for (auto _ : state) {
    auto request = engine::WebRequest::Get("http://127.0.0.1:" + std::to_string(server.port) + "/body");
    request->Send();
    double longest = 0;
    while (!request->IsDone()) {
      const double start = ThreadCpuMs();
      engine::HttpClient::Tick();
      longest = std::max(longest, ThreadCpuMs() - start);
    }
    if (request->downloadedBytes() != kBodyBytes) state.SkipWithError("the body did not arrive whole");
    sLongestStepMs = std::max(sLongestStepMs, longest);
    state.counters["longest_step_ms"] = longest;
  }
  engine::ResetEngine();
}
BENCHMARK(BM_DownloadSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const char* const goal = "http_longest_step";
  if (bench::ListGoalsIfAsked(argc, argv, {goal})) return 0;
  benchmark::Initialize(&argc, argv);
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (sLongestStepMs < 0) {
    bench::PrintNotMeasured(goal, "< 8 ms");
    return 0;
  }
  bench::PrintGoal(goal, bench::Figure("%.2f ms of processor time", sLongestStepMs), "< 8 ms", sLongestStepMs < 8.0);
  return 0;
}
