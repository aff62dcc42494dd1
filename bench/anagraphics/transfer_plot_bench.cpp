// The transfer-function window typed as "plm tfr mon" (21 frequencies to 100 cycles/mm,
// diffraction, with the aberration-free reference curve) on the sphere triplet of the
// ray-trace benchmark at 0.7 of its 10 degree field. The window works its curves out on a
// pupil lattice that samples the wavefront, finer than the 32 divisions set: recorded, and
// recorded and flushed into an off-screen window, with that finer lattice set by hand and the
// spot diagram traced afresh each time, against the same spot diagram and the three curve
// computations the window makes (the clear pupil's along x, whose y curve mirrors it on this
// round pupil, then the lens's along y and x) alone in the same run; and asked again on the
// 32 divisions set, where the finer diagram and its verdict are kept, against the same asked
// again with the finer lattice set by hand. After the table the three ratios: recording should
// stay within 1.1 times the computations, painting within 1.2 times, and the window asked
// again within 1.1 times the same with the lattice set by hand.
#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/diffraction_otf.h"
#include "analysis/spot_compute.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "analysis/transfer_function.h"
#include "analysis/wavefront_sampling.h"
#include "base/program_flags.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "ccl/ccl_flags.h"
#include "triplet_window.h"

namespace {

constexpr char command[] = "plm tfr mon 1 0.0 100 1 21 Yes";
constexpr int frequencies = 21;
constexpr double scale = 100;

constexpr double set_divisions = 32;

bool ready() {
  static const bool up = bring_up_triplet_window("transfer_plot_bench", 0.7, set_divisions);
  return up;
}

// The lattice the window's verdict takes the set one to: the one the window draws on.
double window_divisions() {
  static const double divisions = [] {
    if (!ready() || compute_spot_diagram() != 0) return set_divisions;
    spot_diffraction_lattice lattice(spot_wavelength, {0.0}, 0.0, transfer_step_limit, fewest_transfer_divisions);
    const double refined = spot_grid_divisions;
    lattice.finish();
    return refined;
  }();
  return divisions;
}

// The lattice set for the spot diagram, as a user sets it: the diagram is traced anew.
void set_lattice(double divisions) {
  if (spot_settings_in_force().grid_divisions == divisions) return;
  spot_settings_in_force().grid_divisions = divisions;
  ccl_flag_clear(flag_spot_diagram_valid);
}

// What the window computes before it draws: the spot diagram, then the modulus of the
// clear pupil along x (the window takes its y curve from it) and of the lens along y and x
// about the centroid.
int curves() {
  if (const int status = compute_spot_diagram(); status != 0) return status;
  const double d = scale / (frequencies - 1);
  std::vector<double> values(frequencies + 1), second(frequencies + 1);
  double y = 0, x = 0, cutoff = 0;
  spot_centroid(spot_wavelength, y, x, 0);
  otf_ideal_pupil = true;
  const int clear = diffraction_otf_wavelength(otf_modulus, 0, spot_wavelength, scale, d, 0, 0, 0, values.data(),
                                               second.data(), cutoff);
  otf_ideal_pupil = false;
  if (clear != 0) return clear;
  for (int direction : {1, 0})
    if (const int s = diffraction_otf_wavelength(otf_modulus, direction, spot_wavelength, scale, d, y, x, 0,
                                                 values.data(), second.data(), cutoff);
        s != 0)
      return s;
  return 0;
}

void compute_only(benchmark::State& state) {
  if (!ready()) return state.SkipWithError("the program state could not be brought up");
  set_lattice(window_divisions());
  for (auto _ : state) {
    ccl_flag_clear(flag_spot_diagram_valid);
    if (curves() != 0) return state.SkipWithError("the transfer function failed");
  }
  state.counters["rays"] = spot_ray_count;
  state.counters["divisions"] = window_divisions();
}
BENCHMARK(compute_only)->Unit(benchmark::kMillisecond);

void window(benchmark::State& state, double divisions, bool painted, bool asked_again) {
  if (ready()) set_lattice(divisions);
  time_window_command(state, ready(), command, painted, asked_again);
}
void recorded(benchmark::State& state) { window(state, window_divisions(), false, false); }
void painted(benchmark::State& state) { window(state, window_divisions(), true, false); }
void asked_again(benchmark::State& state) { window(state, set_divisions, false, true); }
void asked_again_by_hand(benchmark::State& state) { window(state, window_divisions(), false, true); }
BENCHMARK(recorded)->Unit(benchmark::kMillisecond);
BENCHMARK(painted)->Unit(benchmark::kMillisecond);
BENCHMARK(asked_again)->Unit(benchmark::kMillisecond);
BENCHMARK(asked_again_by_hand)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return run_window_benchmarks(argc, argv, 1.1, 1.2,
                               {{"asked again / by hand", "asked_again", "asked_again_by_hand", 1.1}});
}
