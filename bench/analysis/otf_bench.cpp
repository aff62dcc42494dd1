// The diffraction transfer function and encircled energy of the air-spaced triplet of the
// trace_ray benchmark at 0.7 of a 20 degree field, against the plainest forms of the same
// sums over the same stored rays, measured in one run:
// - the MTF (11 frequencies up to 0.9 of the cutoff, along y) at grid 17.03, 32 and 64, asked
//   again and again as a table or a plot is, and with its shears moving from call to call, against
//   a plain pupil autocorrelation: the rays' rows, one sample per lattice spacing, the partner
//   point's wavefront interpolated linearly, each phasor from the one-degree sine table;
// - the diffraction encircled energy (24 x 24 samples over five Airy radii) against the ray
//   phasor sums it needs: the same 576 image points, each a plain sum over the rays.
// After the table the ratios are printed with their limits: the MTF at most twice the plain
// autocorrelation's time, asked again and with its shears moving.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis_builtins.h"
#include "analysis/diffraction_energy.h"
#include "analysis/diffraction_otf.h"
#include "analysis/spot_compute.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "base/program_flags.h"
#include "bench_lens.h"
#include "ccl/ccl_flags.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "ratio_reporter.h"
#include "raytrace/ray_trace.h"

namespace {

bool bring_up() {
  if (!bring_up_lens_database("otf_bench") || alloc_spot_store() != 0) return false;
  register_analysis_builtins();
  if (!type_catalog_triplet()) return false;
  ref_ray_settings[1] = 0.7;  // FBY
  return true;
}

bool ready() {
  static const bool up = bring_up();
  return up;
}

// The spot diagram at divisions d: false when it fails. The diagram of the last call is kept,
// as the program keeps it between commands, so that what the MTF keeps for the same rays is
// kept between the benchmark's runs of one grid too and each run measures the steady cost.
bool diagram(double d) {
  static double kept = 0;
  if (d == kept) return true;
  spot_settings_in_force().grid_divisions = d;
  ccl_flag_clear(flag_chief_ray_valid);
  ccl_flag_clear(flag_spot_diagram_valid);
  kept = compute_spot_diagram() == 0 ? d : 0;
  return kept == d;
}

constexpr int direction = 1;  // frequencies along y
constexpr int frequencies = 11;

double top_frequency() { return 0.9 * spot_cutoff_y[0]; }

// The plain autocorrelation of the stored rays of wavelength 0 along y: rows of equal
// lattice x, one sample per lattice spacing, the partner's wavefront interpolated linearly.
// Kept out of line so that instruction counts (callgrind) see its calls.
[[gnu::noinline]] double plain_autocorrelation(std::vector<double>& re, std::vector<double>& im) {
  const int count = spot_counts[0];
  const double f = top_frequency(), d = f / (frequencies - 1);
  const double h = spot_pupil_half_width_y[0], fc = spot_cutoff_y[0];
  const double degrees_per_path = 360000 * lens_unit_mm / wavelength_table[0].wavelength;
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [](int a, int b) {
    const spot_ray &p = spot_rays[a], &q = spot_rays[b];
    return p.lattice_x != q.lattice_x ? p.lattice_x < q.lattice_x : p.lattice_y < q.lattice_y;
  });
  re.assign(frequencies, 0.0);
  im.assign(frequencies, 0.0);
  std::vector<double> place, wave;
  for (int start = 0; start < count;) {
    int end = start;
    place.clear();
    wave.clear();
    for (; end < count && spot_rays[order[end]].lattice_x == spot_rays[order[start]].lattice_x; ++end) {
      place.push_back(spot_rays[order[end]].lattice_y);
      wave.push_back(spot_rays[order[end]].opd);
    }
    start = end;
    const int n = static_cast<int>(place.size());
    for (int i = 0; i < frequencies; ++i) {
      const double shear = 2 * i * d * h / fc / pupil_lattice_unit;
      int k = 0;
      for (int j = 0; j < n; ++j) {
        const double p2 = place[j] + shear;
        if (p2 > place[n - 1]) break;
        while (k + 1 < n - 1 && place[k + 1] < p2) ++k;
        const int k2 = std::min(k + 1, n - 1);
        const double t = k2 == k ? 0.0 : (p2 - place[k]) / (place[k2] - place[k]);
        const double dw = wave[j] - (wave[k] + t * (wave[k2] - wave[k]));
        const int g = static_cast<int>(std::fmod(std::fabs(dw) * degrees_per_path, 360.0) + 0.5);
        re[i] += sine_table[g + 90];
        im[i] += dw < 0 ? -sine_table[g] : sine_table[g];
      }
    }
  }
  return re[0];
}

void BM_Mtf(benchmark::State& state) {
  if (!ready() || !diagram(state.range(0) / 100.0)) {
    state.SkipWithError("no spot diagram");
    return;
  }
  std::vector<double> values(frequencies), slope(frequencies);
  const double f = top_frequency();
  for (auto _ : state) {
    double cutoff = 0;
    benchmark::DoNotOptimize(diffraction_otf_wavelength(otf_modulus, direction, 0, f, f / (frequencies - 1), 0, 0, 0,
                                                        values.data(), slope.data(), cutoff));
  }
  state.counters["rays"] = spot_counts[0];
}

// The same, the top frequency moved a little on every call, as a scan whose shears move with
// its focus does: no call asks the shears the one before it asked, so each weighs its rows'
// combined curves instead of the samples kept by part.
void BM_MtfShearsMoving(benchmark::State& state) {
  if (!ready() || !diagram(state.range(0) / 100.0)) {
    state.SkipWithError("no spot diagram");
    return;
  }
  std::vector<double> values(frequencies), slope(frequencies);
  bool other = false;
  for (auto _ : state) {
    const double f = top_frequency() * (other ? 0.999 : 1.0);
    other = !other;
    double cutoff = 0;
    benchmark::DoNotOptimize(diffraction_otf_wavelength(otf_modulus, direction, 0, f, f / (frequencies - 1), 0, 0, 0,
                                                        values.data(), slope.data(), cutoff));
  }
}

void BM_PlainAutocorrelation(benchmark::State& state) {
  if (!ready() || !diagram(state.range(0) / 100.0)) {
    state.SkipWithError("no spot diagram");
    return;
  }
  std::vector<double> re, im;
  for (auto _ : state) benchmark::DoNotOptimize(plain_autocorrelation(re, im));
}

constexpr int energy_samples = 24;

void BM_EncircledEnergy(benchmark::State& state) {
  if (!ready() || !diagram(17.03)) {
    state.SkipWithError("no spot diagram");
    return;
  }
  const double side = 5 * airy_radius[0];
  double y = 0, x = 0;
  spot_centroid(0, y, x, 0);
  for (auto _ : state) benchmark::DoNotOptimize(diffraction_energy_rings(0, side, energy_samples, 0, x, y, 0));
}

// The phasor sums of the same image points, each a plain pass over the rays.
void BM_PhasorSums(benchmark::State& state) {
  if (!ready() || !diagram(17.03)) {
    state.SkipWithError("no spot diagram");
    return;
  }
  const double side = 5 * airy_radius[0], s = side / energy_samples;
  double yc = 0, xc = 0;
  spot_centroid(0, yc, xc, 0);
  const double n = 1.0, r = chief_ray.ref_sphere_radius;
  const double c = 360000 * lens_unit_mm / wavelength_table[0].wavelength;
  const int count = spot_counts[0];
  for (auto _ : state) {
    double total = 0;
    for (int a = 0; a < energy_samples; ++a)
      for (int b = 0; b < energy_samples; ++b) {
        const double x = xc - side / 2 + (a + 0.5) * s, y = yc - side / 2 + (b + 0.5) * s;
        double re = 0, im = 0, weights = 0;
        for (int i = 0; i < count; ++i) {
          const spot_ray& ray = spot_rays[i];
          const double p = ray.opd + n * (x * ray.pupil_x + y * ray.pupil_y) / r;
          const int g = static_cast<int>(std::fmod(std::fabs(p * c), 360.0) + 0.5);
          re += ray.weight * sine_table[g + 90];
          im += p < 0 ? -ray.weight * sine_table[g] : ray.weight * sine_table[g];
          weights += ray.weight;
        }
        total += (re * re + im * im) / (weights * weights);
      }
    benchmark::DoNotOptimize(total);
  }
}

BENCHMARK(BM_Mtf)->Arg(1703)->Arg(3200)->Arg(6400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MtfShearsMoving)->Arg(1703)->Arg(3200)->Arg(6400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainAutocorrelation)->Arg(1703)->Arg(3200)->Arg(6400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncircledEnergy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhasorSums)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  ratio_reporter reporter;
  const int status = run_lens_benchmarks(argc, argv, &reporter);
  std::printf("Ratios (CPU time, medians of the repetitions):\n");
  for (const char* grid : {"1703", "3200", "6400"})
    reporter.print_ratio((std::string("MTF / plain autocorrelation, grid ") + grid).c_str(),
                         std::string("BM_Mtf/") + grid, std::string("BM_PlainAutocorrelation/") + grid, 2.0);
  for (const char* grid : {"1703", "3200", "6400"})
    reporter.print_ratio((std::string("MTF, shears moving / plain autocorrelation, grid ") + grid).c_str(),
                         std::string("BM_MtfShearsMoving/") + grid, std::string("BM_PlainAutocorrelation/") + grid,
                         2.0);
  reporter.print_ratio("encircled energy / phasor sums", "BM_EncircledEnergy", "BM_PhasorSums", 1.2);
  return bench_status(status);
}
