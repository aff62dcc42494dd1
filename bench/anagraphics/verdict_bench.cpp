// The share of each diffraction result that its pupil lattice's verdict takes. Every result
// worked out from the stored spot rays' phasors or transfer function judges its lattice first
// (spot_diffraction_lattice, kerugui/analysis/wavefront_sampling.h); the link routes the
// verdict's constructor through a timer here, so that each command typed is timed whole and the
// verdict inside it, in the same iterations.
//
// The sphere triplet of the ray-trace benchmark on the axis, on 64 grid divisions or, for the
// transfer functions, 96, where no result needs a finer lattice (a verdict that traces one is reported as
// an error: its time would be a spot diagram's, not a verdict's). Each result is typed as the
// program runs it, in three ways:
//   again      the same line again and again: the verdict is the one kept for it;
//   new_focus  the focus shift moved a little each time: a verdict anew on the rays kept;
//   new_rays   the spot diagram traced anew before each: the verdict takes the new rays' pairs
//              of neighbours first.
// After the table each row's share of its command, against 5 %.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "analysis/spot_settings.h"
#include "analysis/spot_store.h"
#include "base/program_flags.h"
#include "ccl/ccl_compiler.h"
#include "ccl/ccl_flags.h"
#include "lens/lens_constants.h"
#include "ratio_reporter.h"
#include "triplet_window.h"

// The verdict's two constructors, as the results call them from their own object files.
extern "C" {
void __real__ZN24spot_diffraction_latticeC1EiSt16initializer_listIdEddd(void* self, int k,
                                                                        std::initializer_list<double> foci,
                                                                        double reach, double limit, double fewest);
void __real__ZN24spot_diffraction_latticeC1EiRKSt6vectorIdSaIdEEddd(void* self, int k, const std::vector<double>& foci,
                                                                    double reach, double limit, double fewest);
void __wrap__ZN24spot_diffraction_latticeC1EiSt16initializer_listIdEddd(void* self, int k,
                                                                        std::initializer_list<double> foci,
                                                                        double reach, double limit, double fewest);
void __wrap__ZN24spot_diffraction_latticeC1EiRKSt6vectorIdSaIdEEddd(void* self, int k, const std::vector<double>& foci,
                                                                    double reach, double limit, double fewest);
}

namespace {

double clock_seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// What the verdicts of the timed commands took, and whether one traced a finer lattice. One
// constructor hands over to the other, which then is no verdict of its own.
struct verdict_times {
  double seconds = 0;
  int calls = 0, depth = 0;
  bool refined = false;
};
verdict_times verdicts;

template <class Call>
void timed_verdict(Call call) {
  if (verdicts.depth > 0) return call();
  const double divisions = spot_grid_divisions;
  ++verdicts.depth;
  const double start = clock_seconds();
  call();
  verdicts.seconds += clock_seconds() - start;
  --verdicts.depth;
  ++verdicts.calls;
  if (spot_grid_divisions != divisions) verdicts.refined = true;
}

}  // namespace

void __wrap__ZN24spot_diffraction_latticeC1EiSt16initializer_listIdEddd(void* self, int k,
                                                                        std::initializer_list<double> foci,
                                                                        double reach, double limit, double fewest) {
  timed_verdict(
      [&] { __real__ZN24spot_diffraction_latticeC1EiSt16initializer_listIdEddd(self, k, foci, reach, limit, fewest); });
}

void __wrap__ZN24spot_diffraction_latticeC1EiRKSt6vectorIdSaIdEEddd(void* self, int k, const std::vector<double>& foci,
                                                                    double reach, double limit, double fewest) {
  timed_verdict(
      [&] { __real__ZN24spot_diffraction_latticeC1EiRKSt6vectorIdSaIdEEddd(self, k, foci, reach, limit, fewest); });
}

namespace {

// A result as typed (%s stands for its focus shift), and a lattice on which it needs no finer
// one: the transfer function's interpolation asks for a finer lattice than the phasor sums.
struct result {
  const char* name;
  const char* line;
  double divisions;
};
// One point-spread map panel on the axis of the window, summed from the phasors.
constexpr char panel[] =
    "batch_x[0] = 0; batch_y[0] = 0; work_ints[0] = 0; table_x[0] = 0; table_y[0] = 0; batch_z[0] = %s; batch_k[0] = "
    "0; report_psf_maps 0, 1, 1, &batch_x, &batch_y, &work_ints, &table_x, &table_y, &batch_z, &batch_k, 0, "
    "&result_double, &result_double_2, 0, 64, 32, 31, 16, &script_value_1, &work_doubles, &work_doubles_2, &batch_l, "
    "&batch_m, &batch_intensity";
const result results[] = {
    {"point_spread", "point_spread 0 0 0 0 0 %s", 64},
    {"spread_profiles", "spread_profiles 0 1 0 21 %s", 64},
    {"diffraction_encircled", "diffraction_encircled 0 0 0 0 0 %s", 64},
    {"wavefront_focus", "wavefront_focus 0 1 0 0 %s", 64},
    {"transfer_function", "transfer_function 0 0 1 1 0 0 %s 0 0 0", 96},
    {"through_focus_table", "transfer_function 1 0 1 1 0 0 0 50 %s 0", 96},
    {"transfer_window", "plm tfr mon 1 %s 100 1 21 Yes", 96},
    {"through_focus_window", "plm tfo mon 1 50 %s 1 7 No", 96},
    {"energy_window", "plot_rad_energy_dist dif 0 0 1 %s 0 32", 64},
    {"spread_perspective", "plot_spread_perspective 0 0 1 0 32 %s 0", 64},
    {"spread_map",
     "result_double = 0; plot_spread_map 0, 0, 0, 1, &result_double, 24, %s, 0, &script_value_1, &script_value_2, "
     "&script_value_3, &script_value_4, &script_value_5, &result_double_2",
     64},
    {"spread_profiles_window", "plot_spread_profiles 0 1 0 21 %s 0", 64},
    {"psf_map_panels", panel, 64},
};

enum way : int { again, new_focus, new_rays };
constexpr const char* way_names[] = {"again", "new_focus", "new_rays"};

bool ready() {
  static const bool up = bring_up_triplet_window("verdict_bench", 0.0, 64);
  return up;
}

std::string typed(const result& r, double focus) {
  char shift[32];
  std::snprintf(shift, sizeof shift, "%.9f", focus);
  std::string line;
  for (const char* c = r.line; *c; ++c) {
    if (c[0] == '%' && c[1] == 's') line += shift, ++c;
    else line += *c;
  }
  return line;
}

// Each row's share, printed against its limit after the table.
std::map<std::string, double> shares;

void verdict_share(benchmark::State& state, const result& r, way w) {
  if (!ready()) return state.SkipWithError("the program state could not be brought up");
  if (spot_settings_in_force().grid_divisions != r.divisions) {
    spot_settings_in_force().grid_divisions = r.divisions;
    ccl_flag_clear(flag_spot_diagram_valid);
  }
  // The focus shifts stay within a micrometre of the image, where the lattice samples the
  // wavefront as well as at the image.
  const std::string fixed = typed(r, 0.0);
  if (ccl_compile_line(fixed.c_str()) != 0) return state.SkipWithError(("the command failed: " + fixed).c_str());
  verdicts = {};
  double commands = 0;
  int i = 0;
  for (auto _ : state) {
    const std::string line = w == new_focus ? typed(r, 1e-9 * (++i % 1000)) : fixed;
    if (w == new_rays) ccl_flag_clear(flag_spot_diagram_valid);
    const double start = clock_seconds();
    const int status = ccl_compile_line(line.c_str());
    commands += clock_seconds() - start;
    if (status != 0) return state.SkipWithError(("the command failed: " + line).c_str());
  }
  if (verdicts.refined) return state.SkipWithError("a verdict traced a finer lattice: give the bench more divisions");
  if (verdicts.calls == 0) return state.SkipWithError("the command judged no lattice");
  const double value = commands > 0 ? verdicts.seconds / commands : 0.0;
  state.counters["verdict_share"] = value;
  state.counters["verdicts"] = benchmark::Counter(verdicts.calls, benchmark::Counter::kAvgIterations);
  shares[std::string(r.name) + "/" + way_names[w]] = value;
}

[[maybe_unused]] const bool registered = [] {
  for (const result& r : results)
    for (const way w : {again, new_focus, new_rays})
      benchmark::RegisterBenchmark((std::string(r.name) + "/" + way_names[w]).c_str(), [&r,
                                                                                        w](benchmark::State& state) {
        verdict_share(state, r, w);
      })->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  const int status = run_window_benchmarks(argc, argv, 0, 0);
  std::printf("\nThe verdict's share of its command (wall time of the timed calls):\n");
  for (const auto& [row, value] : shares)
    std::printf("  %-40s %6.2f %% (limit 5 %%) %s\n", row.c_str(), 100 * value, against_limit(value, 0.05));
  return bench_status(status);
}
