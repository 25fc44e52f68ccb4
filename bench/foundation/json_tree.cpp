// Parse and write of a 1 MB JSON document by the JSON value tree against
// nlohmann::json on the same text in the same run, and the parse against
// RapidJSON as well. The goals: faster than nlohmann::json for both, and a
// parse at most twice RapidJSON's. Each ratio is the median of the
// per-repetition ratios ours / baseline, the repetitions of all sides
// interleaved. Before timing, the three trees are compared value by value so
// that every side is known to have done the same work.

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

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

// Full-precision numbers and UTF-8 validation: our reader rounds reals
// correctly and refuses malformed UTF-8, so RapidJSON is asked to do the same.
constexpr unsigned RAPIDJSON_PARSE_FLAGS = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;

void BM_JsonParse_RapidJson(benchmark::State& state) {
  for (auto _ : state) {
    rapidjson::Document tree;
    tree.Parse<RAPIDJSON_PARSE_FLAGS>(Document().data(), Document().size());
    if (tree.HasParseError()) state.SkipWithError("RapidJSON refused the document");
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
BENCHMARK(BM_JsonParse_RapidJson)->Unit(benchmark::kMillisecond)->Repetitions(REPETITIONS);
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

// Whether a node of our tree and a nlohmann value hold the same JSON: kinds,
// values and object entries in the same order. Counts the nodes compared.
bool SameAsNlohmann(const VeltoEngine::JsonData& ours, const nlohmann::json& theirs, size_t& nodes) {
  using VeltoEngine::EJsonType;
  ++nodes;
  switch (ours.GetJsonType()) {
    case EJsonType::NONE: return theirs.is_null();
    case EJsonType::BOOLEAN: return theirs.is_boolean() && theirs.get<bool>() == ours.GetBoolean();
    case EJsonType::INT: return theirs.is_number_integer() && theirs.get<int64_t>() == ours.GetInt();
    case EJsonType::LONG: return theirs.is_number_integer() && theirs.get<int64_t>() == ours.GetLong();
    case EJsonType::DOUBLE: return theirs.is_number_float() && theirs.get<double>() == ours.GetDouble();
    case EJsonType::STRING: return theirs.is_string() && theirs.get_ref<const std::string&>() == ours.GetString();
    case EJsonType::ARRAY: {
      const auto& elements = ours.Elements();
      if (!theirs.is_array() || theirs.size() != elements.size()) return false;
      for (size_t i = 0; i < elements.size(); ++i)
        if (!elements[i] || !SameAsNlohmann(*elements[i], theirs[i], nodes)) return false;
      return true;
    }
    case EJsonType::OBJECT: {
      // nlohmann::json keeps keys sorted, so entries are looked up by key.
      const auto& entries = ours.Entries();
      if (!theirs.is_object() || theirs.size() != entries.size()) return false;
      for (const auto& entry : entries) {
        const auto found = theirs.find(entry.key);
        if (found == theirs.end() || !entry.value || !SameAsNlohmann(*entry.value, *found, nodes)) return false;
      }
      return true;
    }
  }
  return false;
}

// As SameAsNlohmann, against a RapidJSON value (which keeps entry order).
bool SameAsRapidJson(const VeltoEngine::JsonData& ours, const rapidjson::Value& theirs, size_t& nodes) {
  using VeltoEngine::EJsonType;
  ++nodes;
  switch (ours.GetJsonType()) {
    case EJsonType::NONE: return theirs.IsNull();
    case EJsonType::BOOLEAN: return theirs.IsBool() && theirs.GetBool() == ours.GetBoolean();
    case EJsonType::INT: return theirs.IsInt() && theirs.GetInt() == ours.GetInt();
    case EJsonType::LONG: return theirs.IsInt64() && theirs.GetInt64() == ours.GetLong();
    case EJsonType::DOUBLE: return theirs.IsDouble() && theirs.GetDouble() == ours.GetDouble();
    case EJsonType::STRING:
      return theirs.IsString() && std::string_view(theirs.GetString(), theirs.GetStringLength()) == ours.GetString();
    case EJsonType::ARRAY: {
      const auto& elements = ours.Elements();
      if (!theirs.IsArray() || theirs.Size() != elements.size()) return false;
      for (rapidjson::SizeType i = 0; i < theirs.Size(); ++i)
        if (!elements[i] || !SameAsRapidJson(*elements[i], theirs[i], nodes)) return false;
      return true;
    }
    case EJsonType::OBJECT: {
      const auto& entries = ours.Entries();
      if (!theirs.IsObject() || theirs.MemberCount() != entries.size()) return false;
      size_t i = 0;
      for (auto member = theirs.MemberBegin(); member != theirs.MemberEnd(); ++member, ++i) {
        const auto& entry = entries[i];
        if (std::string_view(member->name.GetString(), member->name.GetStringLength()) != entry.key) return false;
        if (!entry.value || !SameAsRapidJson(*entry.value, member->value, nodes)) return false;
      }
      return true;
    }
  }
  return false;
}

// Parses the document on every side once and compares the trees; prints the
// node count, or why the sides differ. False when they did not do the same work.
bool SidesAgree() {
  const VeltoEngine::JsonPtr ours = Extensions::LoadJson(Document());
  const nlohmann::json byNlohmann = nlohmann::json::parse(Document());
  rapidjson::Document byRapidJson;
  byRapidJson.Parse<RAPIDJSON_PARSE_FLAGS>(Document().data(), Document().size());
  if (!ours || byRapidJson.HasParseError()) {
    std::printf("trees: a side refused the document\n");
    return false;
  }
  size_t nlohmannNodes = 0;
  size_t rapidJsonNodes = 0;
  const bool sameAsNlohmann = SameAsNlohmann(*ours, byNlohmann, nlohmannNodes);
  const bool sameAsRapidJson = SameAsRapidJson(*ours, byRapidJson, rapidJsonNodes);
  if (!sameAsNlohmann || !sameAsRapidJson) {
    std::printf("trees: ours differs from %s\n", sameAsNlohmann ? "RapidJSON" : "nlohmann::json");
    return false;
  }
  std::printf("trees: %zu nodes, the same kinds and values on all three sides\n", nlohmannNodes);
  return true;
}

// The goal line for ours against one baseline: the median of the per-pair
// ratios against `bound` (met when at most `limit`, or below it if `strict`).
void PrintGoal(RecordingReporter& reporter, bool sidesAgree, const char* goal, const std::string& ours,
               const std::string& theirs, const char* theirName, const char* bound, double limit, bool strict) {
  const std::vector<double>& a = reporter.Times(ours);
  const std::vector<double>& b = reporter.Times(theirs);
  std::vector<double> ratios;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (b[i] > 0) ratios.push_back(a[i] / b[i]);
  if (ratios.empty()) {  // filtered out
    bench::PrintNotMeasured(goal, bound);
    return;
  }
  if (!sidesAgree) {
    bench::PrintNotMeasured(goal, bound, "the sides built different trees");
    return;
  }
  const double ratio = Median(ratios);
  std::printf("%s: ours %.3f ms, %s %.3f ms (medians)\n", goal, Median(a), theirName, Median(b));
  bench::PrintGoal(goal, bench::Figure("%.3f", ratio), bound, strict ? ratio < limit : ratio <= limit);
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::ListGoalsIfAsked(argc, argv, {"json_parse", "json_parse_vs_rapidjson", "json_write"})) return 0;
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
  const bool sidesAgree = SidesAgree();
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintGoal(reporter, sidesAgree, "json_parse", "BM_JsonParse_Ours", "BM_JsonParse_Nlohmann", "nlohmann", "< 1.0",
            1.0, true);
  PrintGoal(reporter, sidesAgree, "json_parse_vs_rapidjson", "BM_JsonParse_Ours", "BM_JsonParse_RapidJson",
            "RapidJSON", "<= 2.0", 2.0, false);
  PrintGoal(reporter, sidesAgree, "json_write", "BM_JsonWrite_Ours", "BM_JsonWrite_Nlohmann", "nlohmann", "< 1.0",
            1.0, true);
  benchmark::Shutdown();
  return 0;
}
