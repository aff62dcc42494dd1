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

// Every figure a benchmark program holds against a limit goes through against_limit: a figure
// over its limit fails the run, whose exit status bench_status gives.
inline bool& bench_figure_over_limit() {
  static bool over = false;
  return over;
}
// "ok", or "OVER" for a figure above its limit, which fails the run.
inline const char* against_limit(double figure, double limit) {
  if (figure <= limit) return "ok";
  bench_figure_over_limit() = true;
  return "OVER";
}
// The program's exit status: the run's own, or 1 once a figure was over its limit.
inline int bench_status(int run_status) { return run_status != 0 ? run_status : bench_figure_over_limit() ? 1 : 0; }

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
  // One line: ours / reference, against the limit (none when it is 0); nothing when either did
  // not run.
  void print_ratio(const char* what, const std::string& ours, const std::string& reference, double limit) const {
    const auto a = seconds.find(ours);
    const auto b = seconds.find(reference);
    if (a == seconds.end() || b == seconds.end() || b->second <= 0) return;
    const double ratio = a->second / b->second;
    if (limit <= 0) std::printf("  %-34s %6.2fx\n", what, ratio);
    else std::printf("  %-34s %6.2fx (limit %gx) %s\n", what, ratio, limit, against_limit(ratio, limit));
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
