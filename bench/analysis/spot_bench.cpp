// Spot diagrams of the air-spaced triplet of the trace_ray benchmark (SK16, F2, SK16 at
// F/4.5), from the field's edge so that the whole pupil is traced, on 60, 120 and 240
// divisions (2,828 to 44,568 rays): ray-surfaces per second, the ratios to trace_ray alone and
// to the bare batch trace over the same lens in the same run, and the fit of the time to the
// ray count.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "analysis/analysis_builtins.h"
#include "analysis/ray_batch_trace.h"
#include "analysis/spot_compute.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_store.h"
#include "base/program_flags.h"
#include "bench_lens.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "ccl/ccl_flags.h"
#include "raytrace/ray_trace.h"

namespace {

// Seconds of this thread's processor time: the rates stay fair on a loaded machine.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The program state with the spot store, and the triplet typed.
bool bring_up() {
  if (!bring_up_lens_database("spot_bench") || alloc_spot_store() != 0) return false;
  register_analysis_builtins();
  if (!type_lens({"LEN NEW \"triplet\"",
                  "FNO 4.5",
                  "ANG 20",
                  "WV 0.58756",
                  "NXT",
                  "GLA SK16",
                  "RD 21.48",
                  "TH 2",
                  "NXT",
                  "RD -124.1",
                  "TH 5.26",
                  "NXT",
                  "GLA F2",
                  "RD -19.1",
                  "TH 1.25",
                  "NXT",
                  "RD 22",
                  "TH 4.69",
                  "AST",
                  "NXT",
                  "GLA SK16",
                  "RD 328.9",
                  "TH 2.25",
                  "NXT",
                  "RD -16.7",
                  "TH 43",
                  "NXT",
                  "END",
                  "SDPC Off"}))
    return false;
  ref_ray_settings[1] = 1.0;  // FBY: the edge of the field
  pupil_symmetry = 0;         // the whole pupil, as a tilted or decentred lens needs
  return true;
}

bool ready() {
  static const bool up = bring_up();
  return up;
}

// The rays of a square pupil grid over the same lens, in the bare trace's mode (no
// measurement against the chief ray).
constexpr int rate_grid = 300;
ray_record grid_ray(int i, int j) {
  ray_record ray;
  std::memset(&ray, 0, sizeof ray);
  ray.mode = 8;
  ray.fxrf = -0.7 + 1.4 * i / (rate_grid - 1);
  ray.fyrf = -0.7 + 1.4 * j / (rate_grid - 1);
  return ray;
}

// trace_ray alone over the grid: ray-surfaces per second.
double trace_ray_rate() {
  static double rate = 0;
  if (rate > 0) return rate;
  const double start = thread_seconds();
  std::int64_t ray_surfaces = 0;
  ray_record ray{};
  for (int i = 0; i < rate_grid; ++i) {
    for (int j = 0; j < rate_grid; ++j) {
      ray = grid_ray(i, j);
      trace_ray(ray);
      ray_surfaces += ray.surface;
    }
  }
  benchmark::DoNotOptimize(ray.pos[0]);
  rate = static_cast<double>(ray_surfaces) / (thread_seconds() - start);
  return rate;
}

// The bare batch trace of the grid, a line of the grid (300 rays) to a batch: ray-surfaces
// per second.
double batch_trace_rate() {
  static double rate = 0;
  if (rate > 0) return rate;
  std::vector<ray_record> rays(rate_grid);
  const double start = thread_seconds();
  std::int64_t ray_surfaces = 0;
  for (int i = 0; i < rate_grid; ++i) {
    for (int j = 0; j < rate_grid; ++j) rays[static_cast<std::size_t>(j)] = grid_ray(i, j);
    trace_ray_batch(rays);
    for (const ray_record& ray : rays) ray_surfaces += ray.surface;
  }
  benchmark::DoNotOptimize(rays[0].pos[0]);
  rate = static_cast<double>(ray_surfaces) / (thread_seconds() - start);
  return rate;
}

void BM_SpotDiagram(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("the program state could not be brought up");
    return;
  }
  spot_settings_in_force().grid_divisions = static_cast<double>(state.range(0));
  std::int64_t ray_surfaces = 0;
  double seconds = 0;
  for (auto _ : state) {
    ccl_flag_clear(flag_chief_ray_valid);
    ccl_flag_clear(flag_spot_diagram_valid);
    const double start = thread_seconds();
    const int status = compute_spot_diagram();
    seconds += thread_seconds() - start;
    if (status != 0) {
      state.SkipWithError("the spot diagram failed");
      return;
    }
    ray_surfaces += static_cast<std::int64_t>(spot_ray_count) * image_surface;
  }
  state.SetComplexityN(spot_ray_count);
  const double rate = static_cast<double>(ray_surfaces) / seconds;
  state.counters["rays"] = spot_ray_count;
  state.counters["ray_surfaces_per_s"] = rate;
  state.counters["ratio_to_trace_ray"] = rate / trace_ray_rate();
  state.counters["ratio_to_batch_trace"] = rate / batch_trace_rate();
}

BENCHMARK(BM_SpotDiagram)->Arg(60)->Arg(120)->Arg(240)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) { return run_lens_benchmarks(argc, argv); }
