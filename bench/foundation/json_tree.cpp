// Parse and write of a 1 MB JSON document by the JSON value tree against
// nlohmann::json on the same text in the same run. The goal is to be faster
// than nlohmann::json for both; the ratio is the median of the per-repetition
// ratios ours / nlohmann, the repetitions of both sides interleaved.

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench/support/BenchGoal.h"
#include "engine/core/Log.h"
#include "foundation/json/JsonData.h"
#include "foundation/json/JsonExtensions.h"

namespace {

constexpr size_t TARGET_BYTES = 1 << 20;
constexpr int REPETITIONS = 9;

// A document like the ones the system reads: arrays of records with keys,
// text (escapes and non-ASCII included), integers of both widths, reals,
// booleans and nulls, nested a few levels.
std::string MakeDocument() {
  std::mt19937 rng(1108);
  std::uniform_int_distribution<int> small(0, 1000);
  std::uniform_int_distribution<int64_t> wide(INT64_MIN / 2, INT64_MAX / 2);
  std::uniform_real_distribution<double> real(-1e6, 1e6);
  static const char* words[] = {"alpha", "b\\\"eta", "gam\\nma", "d\\u00e9lta", "\xE2\x82\xAC" "uro", "zeta"};
  std::string text = "{\"items\":[";
  for (int i = 0; text.size() < TARGET_BYTES; ++i) {
    if (i > 0) text += ',';
    text += "{\"id\":" + std::to_string(i) + ",\"name\":\"" + words[i % 6] + std::to_string(small(rng)) + "\"";
    text += ",\"score\":" + std::to_string(real(rng));
    text += ",\"big\":" + std::to_string(wide(rng));
    text += ",\"active\":" + std::string(i % 3 ? "true" : "false");
    text += ",\"note\":null,\"tags\":[\"t" + std::to_string(small(rng)) + "\",\"u\",\"v\"]";
    text += ",\"pos\":{\"x\":" + std::to_string(small(rng)) + ",\"y\":" + std::to_string(real(rng) / 1000) +
            ",\"z\":[1,2,3,{\"w\":" + std::to_string(small(rng)) + "}]}}";
  }
  text += "],\"count\":1}";
  return text;
}

const std::string& Document() {
  static const std::string document = MakeDocument();
  return document;
}

void BM_JsonParse_Ours(benchmark::State& state) {
  for (auto _ : state) {
    VeltoEngine::JsonPtr tree = Extensions::LoadJson(Document());
    benchmark::DoNotOptimize(tree.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}

void BM_JsonParse_Nlohmann(benchmark::State& state) {
  for (auto _ : state) {
    nlohmann::json tree = nlohmann::json::parse(Document());
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}

void BM_JsonWrite_Ours(benchmark::State& state) {
  const VeltoEngine::JsonPtr tree = Extensions::LoadJson(Document());
  for (auto _ : state) {
    std::string text = Extensions::SafeToJson(tree);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}

void BM_JsonWrite_Nlohmann(benchmark::State& state) {
  const nlohmann::json tree = nlohmann::json::parse(Document());
  for (auto _ : state) {
    std::string text = tree.dump();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}

BENCHMARK(BM_JsonParse_Ours)->Unit(benchmark::kMillisecond)->Repetitions(REPETITIONS);
BENCHMARK(BM_JsonParse_Nlohmann)->Unit(benchmark::kMillisecond)->Repetitions(REPETITIONS);
BENCHMARK(BM_JsonWrite_Ours)->Unit(benchmark::kMillisecond)->Repetitions(REPETITIONS);
BENCHMARK(BM_JsonWrite_Nlohmann)->Unit(benchmark::kMillisecond)->Repetitions(REPETITIONS);

// Keeps the time per iteration of every single repetition, by benchmark.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  RecordingReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        _times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
  }
  const std::vector<double>& Times(const std::string& name) { return _times[name]; }

 private:
  std::map<std::string, std::vector<double>> _times;
};

using bench::Median;

void PrintGoal(RecordingReporter& reporter, const char* goal, const std::string& ours, const std::string& theirs) {
  const std::vector<double>& a = reporter.Times(ours);
  const std::vector<double>& b = reporter.Times(theirs);
  std::vector<double> ratios;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (b[i] > 0) ratios.push_back(a[i] / b[i]);
  if (ratios.empty()) {  // filtered out
    bench::PrintNotMeasured(goal, "< 1.0");
    return;
  }
  const double ratio = Median(ratios);
  std::printf("%s: ours %.3f ms, nlohmann %.3f ms (medians)\n", goal, Median(a), Median(b));
  bench::PrintGoal(goal, bench::Figure("%.3f", ratio), "< 1.0", ratio < 1.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {"json_parse", "json_write"})) return 0;
  engine::Log::SetEchoToStderr(false);
  // Repetitions of the two sides are interleaved so that each pair of runs
  // meets the same machine load (a later flag on the command line wins).
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  std::printf("document: %zu bytes\n", Document().size());
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintGoal(reporter, "json_parse", "BM_JsonParse_Ours", "BM_JsonParse_Nlohmann");
  PrintGoal(reporter, "json_write", "BM_JsonWrite_Ours", "BM_JsonWrite_Nlohmann");
  benchmark::Shutdown();
  return 0;
}
