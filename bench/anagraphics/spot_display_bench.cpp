// The spot display typed as "pls cen spt" (plain dots) on the sphere triplet of the ray-trace
// benchmark at 0.7 of its 10 degree field, 120 pupil divisions, the spot diagram traced
// afresh each time: recorded only, and recorded and painted into an off-screen window,
// against computing the same spot diagram alone in the same run. After the table the two
// ratios: recording should stay within 1.25 times the computation, painting within 2 times.
#include <benchmark/benchmark.h>

#include "analysis/spot_compute.h"
#include "analysis/spot_store.h"
#include "base/program_flags.h"
#include "lens/lens_constants.h"
#include "ccl/ccl_flags.h"
#include "triplet_window.h"

namespace {

constexpr char command[] = "pls cen spt 0 0";

bool bring_up() { return bring_up_triplet_window("spot_display_bench", 0.7, 120); }

bool ready() {
  static const bool up = bring_up();
  return up;
}

void compute_only(benchmark::State& state) {
  if (!ready()) return state.SkipWithError("the program state could not be brought up");
  for (auto _ : state) {
    ccl_flag_clear(flag_spot_diagram_valid);
    if (compute_spot_diagram() != 0) return state.SkipWithError("the spot diagram failed");
  }
  state.counters["rays"] = spot_ray_count;
}
BENCHMARK(compute_only)->Unit(benchmark::kMillisecond);

void recorded(benchmark::State& state) { time_window_command(state, ready(), command, false); }
void painted(benchmark::State& state) { time_window_command(state, ready(), command, true); }
BENCHMARK(recorded)->Unit(benchmark::kMillisecond);
BENCHMARK(painted)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_window_benchmarks(argc, argv, 1.25, 2); }
