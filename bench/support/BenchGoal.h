#pragma once

// Shared pieces of the goal benchmarks: a reporter that keeps each
// benchmark's median, and start-up that interleaves the repetitions of the
// measured side and its baseline, so machine noise falls on both.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Prints the runs as usual and keeps each benchmark's median real time.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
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

// Prints the goal line for `measured` / `baseline` (lower is better) from
// the reporter's medians, or "not measured" when either side is missing.
inline void PrintRatioGoal(const char* goal, const MedianReporter& reporter, const char* measured, const char* baseline,
                           double bound) {
  const auto m = reporter.medians.find(measured);
  const auto b = reporter.medians.find(baseline);
  if (m == reporter.medians.end() || b == reporter.medians.end() || b->second <= 0.0) {
    std::printf("goal %s: not measured (goal <= %.1f) missed\n", goal, bound);
    return;
  }
  const double ratio = m->second / b->second;
  std::printf("goal %s: %.3f (goal <= %.1f) %s\n", goal, ratio, bound, ratio <= bound ? "met" : "missed");
}

}  // namespace bench
