// A console reporter that also keeps each benchmark's CPU time per iteration, the median of
// its repetitions, so a benchmark program can print the ratios of one run side by side.
// CPU time, not wall time: on a shared machine the wall clock also counts the time other
// programs held the processor. Run with --benchmark_repetitions=5 and
// --benchmark_enable_random_interleaving=true to take the ratios from medians of runs that
// saw the same machine load.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Iteration) {
        std::vector<double>& times = repetitions[name];
        times.push_back(run.GetAdjustedCPUTime());
        seconds[name] = median(times);
      } else if (run.aggregate_name == "median" && !repetitions.contains(name)) {
        // Only the aggregates were reported.
        seconds[name] = run.GetAdjustedCPUTime();
      }
    }
  }
  // One line: ours / reference, against the limit; nothing when either did not run.
  void print_ratio(const char* what, const std::string& ours, const std::string& reference, double limit) const {
    const auto a = seconds.find(ours);
    const auto b = seconds.find(reference);
    if (a == seconds.end() || b == seconds.end() || b->second <= 0) return;
    const double ratio = a->second / b->second;
    if (limit <= 0) std::printf("  %-34s %6.2fx\n", what, ratio);
    else std::printf("  %-34s %6.2fx (limit %gx) %s\n", what, ratio, limit, ratio <= limit ? "ok" : "OVER");
  }
  std::map<std::string, double> seconds;

 private:
  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  std::map<std::string, std::vector<double>> repetitions;
};
