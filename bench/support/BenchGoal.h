#pragma once

// Shared pieces of the goal benchmarks: a reporter that keeps each
// benchmark's median, start-up that interleaves repetitions, runs of a
// measured side and its baseline in alternating pairs, and the goal lines.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Prints the runs as usual, without colour codes, and keeps each benchmark's
// median real and CPU time.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      medians[run.run_name.function_name] = run.GetAdjustedRealTime();
      cpuMedians[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
  std::map<std::string, double> cpuMedians;
};

// Initialises Google Benchmark with random interleaving of repetitions;
// false when the command line had arguments it does not know.
inline bool InitialiseInterleaved(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  static std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// With --list_goals, prints the names of the goals the binary reports, one a
// line, and answers true: the bench command counts them before the run.
inline bool ListGoalsIfAsked(int argc, char** argv, std::initializer_list<const char*> goals) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--list_goals") != 0) continue;
    for (const char* goal : goals) std::printf("%s\n", goal);
    return true;
  }
  return false;
}

// One goal line, at the start of its own line and without colour codes:
// `goal <name>: <figure> (goal <bound>) met|missed`.
inline void PrintGoal(const char* name, const std::string& figure, const std::string& bound, bool met) {
  std::cout.flush();
  std::printf("goal %s: %s (goal %s) %s\n", name, figure.c_str(), bound.c_str(), met ? "met" : "missed");
  std::fflush(stdout);
}

// A goal one of whose sides was not measured is never met.
inline void PrintNotMeasured(const char* name, const std::string& bound, const std::string& why = "") {
  PrintGoal(name, why.empty() ? "not measured" : "not measured, " + why, bound, false);
}

inline std::string Figure(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The seconds of each run of both sides and the ratio of each pair.
struct Pairs {
  std::vector<double> measured, baseline, ratio;
  bool Empty() const { return ratio.empty(); }
  double MedianRatio() const { return Median(ratio); }
};

// The seconds a callable takes.
template <typename F>
double SecondsOf(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One pair per iteration: the measured side and its baseline run back to
// back, in alternating order, so that load changes on a shared machine hit
// both alike; the goal is the median of the per-pair ratios. Each side
// returns the seconds of its timed work (its set-up is left out). Register
// with UseManualTime() and a fixed number of iterations.
template <typename M, typename B>
void RunPairs(benchmark::State& state, Pairs& pairs, M&& measured, B&& baseline) {
  for (auto _ : state) {
    double m = 0, b = 0;
    if (pairs.ratio.size() % 2 == 0) {
      b = baseline();
      m = measured();
    } else {
      m = measured();
      b = baseline();
    }
    pairs.measured.push_back(m);
    pairs.baseline.push_back(b);
    if (b > 0) pairs.ratio.push_back(m / b);
    state.SetIterationTime(m);
  }
  state.counters["measured_over_baseline"] = pairs.MedianRatio();
}

// The goal line for `measured` / `baseline` (lower is better) from the
// reporter's medians, or "not measured" when either side is missing.
inline void PrintRatioGoal(const char* name, const MedianReporter& reporter, const char* measured,
                           const char* baseline, double bound) {
  const std::string boundText = Figure("<= %.1f", bound);
  const auto m = reporter.medians.find(measured);
  const auto b = reporter.medians.find(baseline);
  if (m == reporter.medians.end() || b == reporter.medians.end() || b->second <= 0.0) {
    PrintNotMeasured(name, boundText);
    return;
  }
  const double ratio = m->second / b->second;
  PrintGoal(name, Figure("%.3f", ratio), boundText, ratio <= bound);
}

// The goal line of a ratio goal met at or below `bound`, from pairs.
inline void PrintRatioGoal(const char* name, const Pairs& pairs, double bound) {
  const std::string boundText = Figure("<= %.1f", bound);
  if (pairs.Empty()) {
    PrintNotMeasured(name, boundText);
    return;
  }
  const double ratio = pairs.MedianRatio();
  PrintGoal(name, Figure("%.3f", ratio), boundText, ratio <= bound);
}

}  // namespace bench
