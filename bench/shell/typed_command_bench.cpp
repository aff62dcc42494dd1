// A command typed into the workbench with a sheet or an analysis window open, against the
// same command typed with neither: the sheet shown follows the lens, so each command also
// prints and paints it, and the window learns whether the lens changed.
//
// The real program runs headless on a script, as the sessions run it: a lens is typed, a
// sheet opened or a window drawn (the lens sheet, the drawing conditions sheet, the spot
// display), and then the command typed `commands` times. The same script without the commands
// is run beside it; the difference of the two CPU times (the children's, from wait4), over the
// number of commands, is a command's cost, which leaves out the start-up and the lens. Each
// iteration runs the scripts in turn, the one that goes first changing from iteration to
// iteration, and the figures are medians. A command with a sheet open should cost at most
// 2.5 times the command without, with the spot display shown at most 1.1 times.
//
// Three rows: on the Cooke triplet, the entrance beam typed as it stands, which leaves every
// cell as it was, and typed as 6 and 5 in turn, which changes one cell of each sheet every
// time; and on a lens of 301 surfaces (a singlet and 298 plane plates), the beam typed as it
// stands with the spot display shown.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Profile.h"
#include "child_runs.h"
#include "ratio_reporter.h"

namespace {

constexpr int commands = 1000;

// The Cooke triplet of the screen tests, a line typed at a time.
constexpr const char* triplet = R"(LEN NEW "triplet"
WV 0.4861 0.5876 0.6563
EBR 5
ANG 10
NXT
RD 21.48
TH 2
GLA SK60 1.627602 1.6204 1.617313
NXT
RD -124.1
TH 5.26
NXT
RD -19.1
TH 1.25
GLA F36 1.631923 1.62 1.61489
AST
NXT
RD 22
TH 4.69
NXT
RD 328.9
TH 2.25
GLA SK60 1.627602 1.6204 1.617313
NXT
RD -16.7
TH 43
PY 0
END 7
)";

// A lens of 301 surfaces: a singlet, then 298 plane plates a tenth of a millimetre thick, air
// and glass in turn, focused by its last thickness.
std::string long_lens() {
  std::string text = "LEN NEW \"plates\"\nEBR 4\nANG 2\nWV 0.58756\nNXT\nRD 50\nTH 2\nGLA G1 1.5\nNXT\nRD -50\nTH 1\n";
  for (int i = 0; i < 298; ++i) text += i % 2 == 0 ? "NXT\nTH 0.1\nGLA G2 1.5\n" : "NXT\nTH 0.1\n";
  return text + "TH 40\nPY 0\nNXT\nEND\n";
}

// What stays open while the commands run, and how much dearer it may make them.
struct Opener {
  const char* name;
  const char* line;  // empty: nothing
  double limit;
};
const Opener nothing{"nothing", "", 0};
const Opener lens_sheet{"lens_sheet", "new_lens 0, 1, 0, \"\"", 2.5};
const Opener conditions_sheet{"conditions_sheet", "condition_sheet 0", 2.5};
const Opener spot_window{"spot_window", "pls cen spt", 1.1};

// The k-th command typed is cycle[k % cycle.size()].
std::string write_script(const Sandbox& sandbox, const std::string& lens, const Opener& opener,
                         const std::vector<std::string>& cycle, int count) {
  const std::string path = (sandbox.root() / (std::string(opener.name) + std::to_string(cycle.size()) + "_" +
                                              std::to_string(count) + ".txt"))
                               .string();
  std::ofstream out(path);
  out << lens;
  if (*opener.line) out << opener.line << '\n';
  for (int k = 0; k < count; ++k) out << cycle[static_cast<std::size_t>(k) % cycle.size()] << '\n';
  return path;
}

void BM_TypedCommand(benchmark::State& state, const std::string& lens, const std::vector<Opener>& openers,
                     const std::vector<std::string>& cycle) {
  const std::string program = workbench_program(KERU_PROGRAM);
  Sandbox sandbox(program, Sandbox::Screen::headless);
  // The long lens needs room for its surfaces, taken at the start.
  platform::write_profile_strings(sandbox.ini().string(), {{"Lens", "Max_surfaces", "400"}});
  struct Run {
    size_t opener;
    std::string script;
    std::vector<double> cpu;
  };
  std::vector<Run> runs;
  for (size_t s = 0; s < openers.size(); ++s)
    for (const int count : {0, commands})
      runs.push_back({s, write_script(sandbox, lens, openers[s], cycle, count), {}});
  size_t first = 0;
  for (auto _ : state) {
    double wall = 0;
    for (size_t k = 0; k < runs.size(); ++k) {
      Run& r = runs[(first + k) % runs.size()];
      const Usage u = run_child({program}, 0, sandbox, r.script);
      if (!u.expected_exit) {
        state.SkipWithError((r.script + " did not end as it should").c_str());
        return;
      }
      r.cpu.push_back(u.cpu);
      wall += u.wall;
    }
    first = (first + 1) % runs.size();
    state.SetIterationTime(wall);
  }
  std::vector<double> per_command(openers.size());
  for (size_t s = 0; s < openers.size(); ++s) {
    per_command[s] = (median(runs[2 * s + 1].cpu) - median(runs[2 * s].cpu)) / commands;
    state.counters[std::string(openers[s].name) + "_ms"] = 1e3 * per_command[s];
  }
  for (size_t s = 1; s < openers.size(); ++s) {
    const double ratio = per_command[s] / per_command[0];
    state.counters[std::string(openers[s].name) + "_vs_none"] = ratio;
    std::printf("  \"%s\" with the %-16s %.3f ms CPU against %.3f ms: %5.2fx (limit %gx) %s\n",
                cycle.size() == 1 ? cycle[0].c_str() : (cycle[0] + "\" / \"" + cycle[1]).c_str(), openers[s].name,
                1e3 * per_command[s], 1e3 * per_command[0], ratio, openers[s].limit,
                against_limit(ratio, openers[s].limit));
  }
}
// The entrance beam typed as it stands: the lens, set up again by each, stays the same.
BENCHMARK_CAPTURE(BM_TypedCommand, as_it_stands, std::string(triplet),
                  std::vector<Opener>{nothing, lens_sheet, conditions_sheet, spot_window},
                  std::vector<std::string>{"EBR 5"})
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
// The beam's radius changed by every command: one cell of each sheet shows another value.
BENCHMARK_CAPTURE(BM_TypedCommand, changing_a_cell, std::string(triplet),
                  std::vector<Opener>{nothing, lens_sheet, conditions_sheet, spot_window},
                  std::vector<std::string>{"EBR 6", "EBR 5"})
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
// The long lens: a command sets up 301 surfaces, and nothing the window does may weigh on it.
BENCHMARK_CAPTURE(BM_TypedCommand, long_lens, long_lens(), std::vector<Opener>{nothing, spot_window},
                  std::vector<std::string>{"EBR 4"})
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

// A typed line costs the same however many came before it: the 40 lines that fill the history
// from empty against the 40 up to the 10,000th, in one run of the program (its CPU time read
// between them), which each change one cell of the lens. Before, the command line's drop-down
// list was rebuilt from the whole history after every line.
constexpr int flat_lines = 10000;
constexpr int history_lines = 40;

void BM_TypedLinesFlat(benchmark::State& state) {
  const std::string program = workbench_program(KERU_PROGRAM);
  Sandbox sandbox(program, Sandbox::Screen::headless);
  const auto line = [](int k) { return std::string(k % 2 == 0 ? "EBR 5" : "EBR 6") + "\n"; };
  const auto lines = [&](int from, int to) {
    std::string text;
    for (int k = from; k < to; ++k) text += line(k);
    return text;
  };
  int marks = 0;
  std::vector<double> first, last;
  for (auto _ : state) {
    LineFeed run({program}, sandbox);
    // Up to its CPU time once the lines sent have run: a line that prints a mark is sent
    // after them and waited for.
    const auto after = [&](const std::string& text, double& seconds) {
      const std::string mark = "mark " + std::to_string(++marks);
      if (!run.send(text + "printf \"" + mark + "\\n\"\n") || !run.wait_for(mark)) return false;
      seconds = run.cpu_seconds();
      return true;
    };
    // The lens, and lines enough to have run every path once, then the history emptied.
    double t0 = 0, t1 = 0, t2 = 0, t3 = 0;
    const bool ran = run.started() && after(std::string(triplet) + lines(0, 100) + "history_clear\n", t0) &&
                     after(lines(0, history_lines), t1) && after(lines(history_lines, flat_lines - history_lines), t2) &&
                     after(lines(flat_lines - history_lines, flat_lines), t3);
    if (!ran) {
      state.SkipWithError("the program did not take its lines");
      return;
    }
    first.push_back((t1 - t0) / history_lines);
    last.push_back((t3 - t2) / history_lines);
    state.SetIterationTime(t3);
  }
  const double ratio = median(last) / median(first);
  state.counters["first_40_ms"] = 1e3 * median(first);
  state.counters["last_40_ms"] = 1e3 * median(last);
  std::printf("  lines %d-%d typed against lines 1-%d: %.3f ms CPU a line against %.3f ms: %5.2fx (limit 1.2x) %s\n",
              flat_lines - history_lines + 1, flat_lines, history_lines, 1e3 * median(last), 1e3 * median(first), ratio,
              against_limit(ratio, 1.2));
}
BENCHMARK(BM_TypedLinesFlat)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return bench_status(0);
}
