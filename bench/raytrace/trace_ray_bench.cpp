// Ray-surfaces per second through trace_ray: a million rays over a square pupil grid of an
// object at infinity, through (a) six biconvex lenses and a plane and (b) an air-spaced
// triplet of spheres, the triplet with a conic first surface, with an even asphere there
// (intersected by iteration), and the sphere triplet traced with its differential rays.
// Then the stepping alone of started rays, the sphere triplet and the asphere triplet: the
// single-ray step loop against the batch kernel of step_rays_to_image in each of its
// builds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "lens/lens_globals.h"
#include "lens/surface_array.h"
#include "raytrace/ray_batch.h"
#include "raytrace/ray_batch_lanes.h"
#include "raytrace/ray_trace.h"

namespace {

struct bench_surface {
  double cv, cc, th, n_after;
};

class bench_lens {
 public:
  explicit bench_lens(const std::vector<bench_surface>& list) : surfaces_(list.size() + 2), media_(list.size() + 2) {
    for (std::size_t i = 0; i < surfaces_.size(); ++i) {
      surface_record& s = surfaces_[i];
      std::memset(&s, 0, sizeof s);
      s.medium_kind = s.medium_kind_before = medium_air;
      const double n = i >= 1 && i <= list.size() ? list[i - 1].n_after : 1.0;
      media_[i].assign(4, n);
      s.index_after = media_[i].data();
      if (i >= 1 && i <= list.size()) {
        const bench_surface& b = list[i - 1];
        s.CV = b.cv;
        s.CC = b.cc;
        s.TH = b.th;
        s.surface_type = static_cast<std::int16_t>(b.cc != 0.0 ? 4 : b.cv != 0.0 ? 1 : 0);
      }
    }
    surfaces_[0].TH = 1e20;
    surface_array = surfaces_.data();
    image_surface = static_cast<std::int32_t>(list.size() + 1);
    num_wavelengths = 1;
    afocal_mode = extended_aperture_mode = wide_angle_mode = telecentric_mode = 0;
    aperture_check = 0;
    ray_aim_mode = 0;
    cond_sasd = 0.0;
    cond_tanc = cond_epxy = 0;
    differentials_allowed = 0;
    object_height = 0.0;
    chief_ray_entry_height = 0.0;
    reset_ray_trace();
  }
  ~bench_lens() { surface_array = nullptr; }

  int surfaces() const { return image_surface; }
  surface_record& operator[](int i) { return surfaces_[i]; }

 private:
  std::vector<surface_record> surfaces_;
  std::vector<std::vector<double>> media_;
};

constexpr int grid = 1000;  // 10^6 rays per pass

// The lens is changed by the adjust function before the rays run; mode 8 traces the rays
// alone, mode 0 with their differential rays.
void trace_grid(benchmark::State& state, const std::vector<bench_surface>& list, double beam_radius,
                void (*adjust)(bench_lens&) = nullptr, int mode = 8) {
  bench_lens lens(list);
  if (adjust != nullptr) adjust(lens);
  entrance_beam_radius = beam_radius;
  std::int64_t ray_surfaces = 0;
  std::int64_t failed = 0;
  for (auto _ : state) {
    ray_record ray;
    std::memset(&ray, 0, sizeof ray);
    ray.mode = static_cast<byte_t>(mode);
    for (int i = 0; i < grid; ++i) {
      for (int j = 0; j < grid; ++j) {
        ray.fxrf = -0.7 + 1.4 * i / (grid - 1);
        ray.fyrf = -0.7 + 1.4 * j / (grid - 1);
        trace_ray(ray);
        failed += ray.error != 0;
        ray_surfaces += ray.surface;
      }
    }
    benchmark::DoNotOptimize(ray.pos[0]);
  }
  state.counters["ray_surfaces_per_s"] =
      benchmark::Counter(static_cast<double>(ray_surfaces), benchmark::Counter::kIsRate);
  state.counters["failed_rays"] = static_cast<double>(failed);
}

std::vector<bench_surface> six_biconvex_lenses() {
  std::vector<bench_surface> list;
  for (int i = 1; i <= 12; ++i)
    list.push_back({i % 2 == 1 ? 0.01 : -0.01, 0.0, i % 2 == 1 ? 1.0 : 0.1, i % 2 == 1 ? 1.523 : 1.0});
  return list;  // the image plane follows at 0.1
}

std::vector<bench_surface> triplet(double first_conic) {
  return {{1.0 / 21.48, first_conic, 2.0, 1.6204}, {-1.0 / 124.1, 0.0, 5.26, 1.0},
          {-1.0 / 19.1, 0.0, 1.25, 1.62},          {1.0 / 22.0, 0.0, 4.69, 1.0},
          {1.0 / 328.9, 0.0, 2.25, 1.6204},        {-1.0 / 16.7, 0.0, 43.0, 1.0}};
}

void BM_SixBiconvexLenses(benchmark::State& state) { trace_grid(state, six_biconvex_lenses(), 10.0); }
void BM_TripletOfSpheres(benchmark::State& state) { trace_grid(state, triplet(0.0), 5.0); }
void BM_TripletWithConic(benchmark::State& state) { trace_grid(state, triplet(-0.5), 5.0); }

std::vector<double> asphere_terms = {0.0, 0.0, -2e-6, 1e-9};
asphere_record even_asphere{4, 4, 0, 0, 0, asphere_terms.data(), asphere_terms.data()};

void BM_TripletWithAsphere(benchmark::State& state) {
  trace_grid(state, triplet(-0.5), 5.0, [](bench_lens& lens) {
    lens[1].surface_type = 5;
    lens[1].asphere_record = &even_asphere;
  });
}
void BM_TripletWithDifferentials(benchmark::State& state) {
  trace_grid(
      state, triplet(0.0), 5.0, [](bench_lens&) { differentials_allowed = 1; }, 0);
  differentials_allowed = 0;
}

// Rays started over a square pupil grid, stepped in chunks that stay in the cache; only the
// stepping is timed.
enum class stepping { single_ray, avx2_kernel, baseline_kernel };

void step_grid(benchmark::State& state, bool asphere, stepping how) {
  bench_lens lens(triplet(asphere ? -0.5 : 0.0));
  if (asphere) {
    lens[1].surface_type = 5;
    lens[1].asphere_record = &even_asphere;
  }
  entrance_beam_radius = 5.0;
  if (how != stepping::single_ray &&
      !choose_batch_kernel(how == stepping::avx2_kernel ? batch_kernel_choice::avx2 : batch_kernel_choice::baseline)) {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  constexpr int side = 256;
  constexpr std::size_t chunk = 256;
  std::vector<ray_record> started(side * side);
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      ray_record& ray = started[static_cast<std::size_t>(i * side + j)];
      std::memset(&ray, 0, sizeof ray);
      ray.mode = 8;
      ray.fxrf = -0.7 + 1.4 * i / (side - 1);
      ray.fyrf = -0.7 + 1.4 * j / (side - 1);
      start_ray(ray, nullptr);
    }
  }
  std::vector<ray_record> work(chunk);
  std::int64_t ray_surfaces = 0;
  for (auto _ : state) {
    double seconds = 0.0;
    for (std::size_t first = 0; first < started.size(); first += chunk) {
      std::memcpy(work.data(), started.data() + first, chunk * sizeof(ray_record));
      const auto t0 = std::chrono::steady_clock::now();
      if (how == stepping::single_ray) {
        for (ray_record& ray : work)
          while (ray.error == 0 && ray.surface < image_surface) step_ray_surface(ray);
      } else {
        step_rays_to_image(work);
      }
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      for (const ray_record& ray : work) ray_surfaces += ray.surface;
    }
    state.SetIterationTime(seconds);
  }
  choose_batch_kernel(batch_kernel_choice::automatic);
  state.counters["ray_surfaces_per_s"] =
      benchmark::Counter(static_cast<double>(ray_surfaces), benchmark::Counter::kIsRate);
}

void BM_StepCookeTripletSingleRay(benchmark::State& state) { step_grid(state, false, stepping::single_ray); }
void BM_StepCookeTripletAvx2(benchmark::State& state) { step_grid(state, false, stepping::avx2_kernel); }
void BM_StepCookeTripletBaseline(benchmark::State& state) { step_grid(state, false, stepping::baseline_kernel); }
void BM_StepAsphereTripletSingleRay(benchmark::State& state) { step_grid(state, true, stepping::single_ray); }
void BM_StepAsphereTripletAvx2(benchmark::State& state) { step_grid(state, true, stepping::avx2_kernel); }
void BM_StepAsphereTripletBaseline(benchmark::State& state) { step_grid(state, true, stepping::baseline_kernel); }

BENCHMARK(BM_SixBiconvexLenses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TripletOfSpheres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TripletWithConic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TripletWithAsphere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TripletWithDifferentials)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepCookeTripletSingleRay)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepCookeTripletAvx2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepCookeTripletBaseline)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepAsphereTripletSingleRay)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepAsphereTripletAvx2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepAsphereTripletBaseline)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
