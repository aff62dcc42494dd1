// A console reporter that also keeps each benchmark's real time per iteration, so a
// benchmark program can print the ratios of one run side by side.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  // One line: ours / reference, against the limit; nothing when either did not run.
  void print_ratio(const char* what, const std::string& ours, const std::string& reference, double limit) const {
    const auto a = seconds.find(ours);
    const auto b = seconds.find(reference);
    if (a == seconds.end() || b == seconds.end() || b->second <= 0) return;
    const double ratio = a->second / b->second;
    std::printf("  %-34s %6.2fx (limit %gx) %s\n", what, ratio, limit, ratio <= limit ? "ok" : "OVER");
  }
  std::map<std::string, double> seconds;
};
