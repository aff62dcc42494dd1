// A command typed into the workbench with a sheet open, against the same command typed with
// no sheet: the sheet shown follows the lens, so each command also prints and paints it.
//
// The real program runs headless on a script, as the sessions run it: a Cooke triplet is
// typed, a sheet opened (none, the lens sheet, the drawing conditions sheet), and then the
// command typed `commands` times. The same script without the commands is run beside it;
// the difference of the two CPU times (the children's, from wait4), over the number of
// commands, is a command's cost, which leaves out the start-up and the lens. Each iteration
// runs the six scripts in turn, the one that goes first changing from iteration to
// iteration, and the figures are medians. A command with a sheet open should cost at most
// 2.5 times the command without.
//
// Two rows: the entrance beam typed as it stands, which leaves every cell as it was, and
// typed as 6 and 5 in turn, which changes one cell of each sheet every time.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "child_runs.h"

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

struct Sheet {
  const char* name;
  const char* opener;  // empty: no sheet
};
const std::vector<Sheet> sheets = {
    {"no_sheet", ""}, {"lens_sheet", "new_lens 0, 1, 0, \"\""}, {"conditions_sheet", "condition_sheet 0"}};

// The k-th command typed is cycle[k % cycle.size()].
std::string write_script(const Sandbox& sandbox, const Sheet& sheet, const std::vector<std::string>& cycle, int count) {
  const std::string path =
      (sandbox.root() / (std::string(sheet.name) + std::to_string(cycle.size()) + "_" + std::to_string(count) + ".txt"))
          .string();
  std::ofstream out(path);
  out << triplet;
  if (*sheet.opener) out << sheet.opener << '\n';
  for (int k = 0; k < count; ++k) out << cycle[static_cast<std::size_t>(k) % cycle.size()] << '\n';
  return path;
}

void BM_TypedCommand(benchmark::State& state, const std::vector<std::string>& cycle) {
  const std::string program = workbench_program(KERU_PROGRAM);
  Sandbox sandbox(program, Sandbox::Screen::headless);
  struct Run {
    size_t sheet;
    std::string script;
    std::vector<double> cpu;
  };
  std::vector<Run> runs;
  for (size_t s = 0; s < sheets.size(); ++s)
    for (const int count : {0, commands}) runs.push_back({s, write_script(sandbox, sheets[s], cycle, count), {}});
  size_t first = 0;
  for (auto _ : state) {
    double wall = 0;
    for (size_t k = 0; k < runs.size(); ++k) {
      Run& r = runs[(first + k) % runs.size()];
      const Usage u = run_child({program}, 1, sandbox, r.script);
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
  std::vector<double> per_command(sheets.size());
  for (size_t s = 0; s < sheets.size(); ++s) {
    per_command[s] = (median(runs[2 * s + 1].cpu) - median(runs[2 * s].cpu)) / commands;
    state.counters[std::string(sheets[s].name) + "_ms"] = 1e3 * per_command[s];
  }
  for (size_t s = 1; s < sheets.size(); ++s) {
    const double ratio = per_command[s] / per_command[0];
    state.counters[std::string(sheets[s].name) + "_vs_none"] = ratio;
    std::printf("  \"%s\" with the %-16s %.3f ms CPU against %.3f ms: %5.2fx (limit 2.5x) %s\n",
                cycle.size() == 1 ? cycle[0].c_str() : (cycle[0] + "\" / \"" + cycle[1]).c_str(), sheets[s].name,
                1e3 * per_command[s], 1e3 * per_command[0], ratio, ratio <= 2.5 ? "ok" : "OVER");
  }
}
// The entrance beam typed as it stands: the lens, set up again by each, stays the same.
BENCHMARK_CAPTURE(BM_TypedCommand, as_it_stands, std::vector<std::string>{"EBR 5"})
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
// The beam's radius changed by every command: one cell of each sheet shows another value.
BENCHMARK_CAPTURE(BM_TypedCommand, changing_a_cell, std::vector<std::string>{"EBR 6", "EBR 5"})
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
