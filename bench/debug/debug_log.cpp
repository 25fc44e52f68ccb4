// The debug tools' per-call costs: a log line through the engine log into
// the ring buffer and the log file, against a plain buffered file write of
// the same record in the same run (pairs interleaved); and one profiler
// section begin/end pair.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../support/BenchGoal.h"
#include "debug/log/LogBuffer.h"
#include "debug/logfile/DebugLogSerializer.h"
#include "debug/profiler/DebugProfiler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace {

// Lines written per timed run; main divides the median run time by this same constant to get the
// cost of one line, so the loops and the division must keep using it together.
constexpr int LINES_PER_RUN = 20000;
constexpr int PAIRS = 30;
const std::string kLine = "[LevelSequencer] level 12 started: 3 forklifts, 9 boxes, seed 4711";

// Creates the folder on the first call and returns the same path afterwards. The process id in the
// name keeps benches running at the same time out of each other's files.
std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("debug-log-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

// Filled by the log line benchmark and read by main once the benchmarks have run; it stays empty
// when a filter leaves that benchmark out.
bench::Pairs sLinePairs;

// Sets the data path before adding the serializer, so that the component starts with the bench
// folder in place. Both sides then handle the same number of lines per run.
void BM_LogLine_RingBufferAndFile_vs_PlainWrite(benchmark::State& state) {
  engine::Paths::SetPersistentDataPath(Folder().string());
  engine::GameObject* holder = engine::GameObject::Create("log file");
  holder->AddComponent<DebugLogSerializer>();
  VeltoEngine::DebugTools::LogBuffer buffer(VeltoEngine::DebugTools::LogBuffer::EBufferSize::_1M);
  // The handler holds `buffer` by reference, so it has to be removed before this function returns.
  engine::EventToken token = engine::Log::OnMessage().Add(
      [&](const std::string& m, const std::string&, engine::LogType) { buffer.Log(m); });
  std::FILE* plain = std::fopen((Folder() / "plain.txt").c_str(), "wb");
  // setvbuf has to come before the first write to the stream. With a full 64 KB buffer most fwrite
  // calls only copy memory.
  std::setvbuf(plain, nullptr, _IOFBF, 64 * 1024);
  const std::string record = kLine + "\r\n\r\n";

  bench::RunPairs(
      state, sLinePairs,
      [&] {
        return bench::SecondsOf([&] {
          for (int i = 0; i < LINES_PER_RUN; ++i) engine::Log::Info(kLine);
        });
      },
      [&] {
        return bench::SecondsOf([&] {
          for (int i = 0; i < LINES_PER_RUN; ++i) std::fwrite(record.data(), 1, record.size(), plain);
        });
      });
  // Closed outside the timed lambdas, so the last flush is not counted.
  std::fclose(plain);
  engine::Log::OnMessage().Remove(token);
  engine::DestroyImmediate(holder);
}
BENCHMARK(BM_LogLine_RingBufferAndFile_vs_PlainWrite)->UseManualTime()->Iterations(PAIRS)->Unit(benchmark::kMillisecond);

void BM_ProfilerSectionPair(benchmark::State& state) {
  VeltoEngine::DebugTools::DebugProfiler profiler;
  const char* labels[] = {"physics", "update", "render", "ui"};
  int n = 0;
  for (auto _ : state) {
    profiler.BeginSection(labels[n++ & 3]);
    profiler.EndSection();
    // Once every 1,024 sections the frame is finalised and reset, which spreads that cost thinly
    // over the pairs: n = 1024 and n = 2048 take this branch.
    if ((n & 1023) == 0) {
      profiler.FinalizeFrame();
      profiler.Reset();
    }
  }
}
BENCHMARK(BM_ProfilerSectionPair)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {"debug_log_line_us", "debug_log_line_vs_plain_write",
                                           "profiler_section_pair_ns"}))
    return 0;
  engine::Log::SetEchoToStderr(false);
  if (!bench::InitialiseInterleaved(argc, argv)) return 1;
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  if (sLinePairs.Empty()) {
    bench::PrintNotMeasured("debug_log_line_us", "< 2.0");
  } else {
    // Seconds per run to microseconds per line: a median of 0.03 s over 20,000 lines gives 1.5,
    // which meets the bound.
    const double us = bench::Median(sLinePairs.measured) / LINES_PER_RUN * 1e6;
    bench::PrintGoal("debug_log_line_us", bench::Figure("%.3f", us), "< 2.0", us < 2.0);
  }
  bench::PrintRatioGoal("debug_log_line_vs_plain_write", sLinePairs, 2.0);
  const auto pair = reporter.medians.find("BM_ProfilerSectionPair");
  if (pair == reporter.medians.end()) {
    bench::PrintNotMeasured("profiler_section_pair_ns", "< 100");
  } else {
    // The benchmark sets no unit, so its times are in Google Benchmark's default, nanoseconds.
    bench::PrintGoal("profiler_section_pair_ns", bench::Figure("%.1f", pair->second), "< 100", pair->second < 100);
  }
  benchmark::Shutdown();
  std::filesystem::remove_all(Folder());
  return 0;
}
