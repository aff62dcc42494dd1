// FFT point-spread grids of the air-spaced sphere triplet that the ray-trace benchmark
// traces, at 0.7 of a 10 degree field: 256 x 256 and 512 x 512 samples with half as many
// across the pupil. Each run also times the two parts alone, the pupil sampling (one ray per
// sample) and the transform, so their shares of the whole grid come from the same run.
#include <benchmark/benchmark.h>

#include <chrono>

#include "analysis/analysis_builtins.h"
#include "analysis/psf_grid.h"
#include "analysis/pupil_grid.h"
#include "analysis/spot_store.h"
#include "base/program_flags.h"
#include "bench_lens.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "ccl/ccl_flags.h"
#include "numerics/memory.h"
#include "raytrace/ray_trace.h"

namespace {

bool bring_up_triplet() {
  if (!bring_up_lens_database("psf_bench") || alloc_spot_store() != 0) return false;
  register_analysis_builtins();
  if (!type_lens({"LEN NEW \"triplet\"", "EBR 5", "ANG 10",    "WV 0.58756", "NXT",  "RD 21.48", "TH 2",
                  "GLA G1 1.6204",       "NXT",   "RD -124.1", "TH 5.26",    "NXT",  "RD -19.1", "TH 1.25",
                  "GLA G2 1.62",         "NXT",   "RD 22",     "TH 4.69",    "NXT",  "RD 328.9", "TH 2.25",
                  "GLA G3 1.6204",       "NXT",   "RD -16.7",  "TH 43",      "END 7"}))
    return false;
  ref_ray_settings[1] = 0.7;
  ccl_flag_clear(flag_chief_ray_valid);
  return trace_chief_ray() == 0;
}

bool ready = false;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FftPsfGrid(benchmark::State& state) {
  if (!ready) {
    state.SkipWithError("the triplet could not be set up");
    return;
  }
  const int n = static_cast<int>(state.range(0)), m = n / 2;
  double** grid = alloc_matrix<double>(n, n);
  auto* pupil = static_cast<cplx*>(mem_alloc(static_cast<std::size_t>(n) * n, sizeof(cplx)));
  pupil_extent extent{};
  if (grid == nullptr || pupil == nullptr || exit_pupil_extent_quietly(0, extent) != 0) {
    state.SkipWithError("no grid");
    return;
  }
  const double d = std::max(extent.width_x, extent.width_y);
  const int nx = std::max(1, static_cast<int>(extent.width_x * m / d + 0.5));
  const int ny = std::max(1, static_cast<int>(extent.width_y * m / d + 0.5));
  double whole = 0, sampling = 0, transform = 0, spacing = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(build_psf_grid(grid, spacing, false, 0, n, m));
    whole += seconds_since(start);
    state.PauseTiming();
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(fill_pupil_grid(pupil, 0, n, nx, ny));
    sampling += seconds_since(start);
    start = std::chrono::steady_clock::now();
    fft_2d(pupil, pupil, n, n, 0);
    transform += seconds_since(start);
    state.ResumeTiming();
  }
  state.counters["pupil_sampling_share"] = sampling / whole;
  state.counters["fft_share"] = transform / whole;
  state.counters["rest_share"] = 1 - (sampling + transform) / whole;
  mem_free(pupil);
  free_matrix(grid);
}
BENCHMARK(BM_FftPsfGrid)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ready = bring_up_triplet();
  return run_lens_benchmarks(argc, argv);
}
