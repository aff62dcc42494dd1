// Start-up of the workbench against programs that do next to nothing, run in turn.
//
// Headless: `KERU_HEADLESS=1 kerugui` with empty standard input, from the start of the
// process to its end at the end of that input, against a Qt Widgets program on the
// off-screen platform that makes one widget and ends (qt_bare_start, built beside this
// program) and `python3 -c pass`. On a display (run with DISPLAY set, under a window
// manager): `kerugui -S quit`, which shows its frame maximized and ends at its first command,
// against qt_bare_start showing one maximized window until it is on the screen.
//
// Each iteration runs the programs in turn, the one that goes first changing from iteration
// to iteration, so that every ratio compares runs that saw the same load. Wall time is the
// parent's clock from the spawn to the reaped exit; CPU time is the child's user and system
// time as wait4 reports it. The workbench should take at most twice the Qt program, which
// pays what any program of the toolkit pays (its libraries, its font configuration), and, on
// the clock, no longer than a user waits without noticing: headless, what a script that runs
// it waits before its first line runs, a tenth of a second, within which a response is taken
// as immediate; on a display, the frame up and taking typed lines within a second, within
// which a user's flow of work goes on. Against Python the ratio is printed but not held:
// Python loads no window system and no fonts, and its own start-up moved from 37-55 ms to
// 12-15 ms between builds of it, so the ratio said more of Python than of the workbench.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_runs.h"
#include "ratio_reporter.h"

namespace {

// Each reference, and whether the workbench is held to twice its time.
struct Program {
  const char* name;
  std::vector<std::string> arguments;
  bool held = true;
};

// The most wall time a start-up may take (median), headless and on a display.
constexpr double immediate_seconds = 0.1;
constexpr double flow_seconds = 1.0;

void measure(benchmark::State& state, Sandbox::Screen screen, const std::vector<Program>& programs,
             double longest) {
  Sandbox sandbox(programs[0].arguments[0], screen);
  std::vector<std::vector<double>> wall(programs.size()), cpu(programs.size());
  size_t first = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < programs.size(); ++k) {
      const size_t p = (first + k) % programs.size();
      const Usage u = run_child(programs[p].arguments, 0, sandbox);
      if (!u.expected_exit) {
        state.SkipWithError((std::string(programs[p].name) + " did not end as it should").c_str());
        return;
      }
      wall[p].push_back(u.wall);
      cpu[p].push_back(u.cpu);
    }
    first = (first + 1) % programs.size();
    state.SetIterationTime(wall[0].back());
  }
  // Medians: a run that the machine's other work held up says nothing of the program.
  for (size_t p = 0; p < programs.size(); ++p) {
    state.counters[std::string(programs[p].name) + "_wall_ms"] = 1e3 * median(wall[p]);
    state.counters[std::string(programs[p].name) + "_cpu_ms"] = 1e3 * median(cpu[p]);
  }
  for (size_t p = 1; p < programs.size(); ++p) {
    const std::string name = programs[p].name;
    const double wall_ratio = median(wall[0]) / median(wall[p]);
    const double cpu_ratio = median(cpu[0]) / median(cpu[p]);
    state.counters["wall_vs_" + name] = wall_ratio;
    state.counters["cpu_vs_" + name] = cpu_ratio;
    if (programs[p].held)
      std::printf("  workbench against %-7s wall %5.2fx  CPU %5.2fx  (limit 2x) %s\n", name.c_str(), wall_ratio,
                  cpu_ratio, against_limit(std::max(wall_ratio, cpu_ratio), 2));
    else
      std::printf("  workbench against %-7s wall %5.2fx  CPU %5.2fx\n", name.c_str(), wall_ratio, cpu_ratio);
  }
  const double own_wall = median(wall[0]);
  std::printf("  workbench start-up      wall %5.1f ms  CPU %5.1f ms  (limit %g ms wall) %s\n", 1e3 * own_wall,
              1e3 * median(cpu[0]), 1e3 * longest, against_limit(own_wall, longest));
}

void BM_HeadlessStartUp(benchmark::State& state) {
  measure(state, Sandbox::Screen::headless,
          {{"workbench", {workbench_program(KERU_PROGRAM)}},
           {"qt", {QT_REFERENCE}},
           {"python", {PYTHON_PROGRAM, "-c", "pass"}, false}},
          immediate_seconds);
}
BENCHMARK(BM_HeadlessStartUp)->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);

void BM_DisplayStartUp(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display (run under an X server with a window manager)");
    return;
  }
  measure(state, Sandbox::Screen::display,
          {{"workbench", {workbench_program(KERU_PROGRAM), "-S", "quit"}}, {"qt", {QT_REFERENCE, "shown"}}},
          flow_seconds);
}
BENCHMARK(BM_DisplayStartUp)->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return bench_status(0);
}
