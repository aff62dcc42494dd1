// Spot diagrams of the air-spaced triplet of the trace_ray benchmark (SK16, F2, SK16 at
// F/4.5), from the field's edge so that the whole pupil is traced, on 60, 120 and 240
// divisions (2,828 to 44,568 rays): ray-surfaces per second, the rates of trace_ray alone and
// of the bare batch trace of the same rays (measured in the same iterations) over the
// diagram's, and the fit of the time to the ray count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <span>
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
  if (!type_catalog_triplet()) return false;
  ref_ray_settings[1] = 1.0;  // FBY: the edge of the field
  pupil_symmetry = 0;         // the whole pupil, as a tilted or decentred lens needs
  return true;
}

bool ready() {
  static const bool up = bring_up();
  return up;
}

// The diagram's own pupil points as bare rays (no measurement against the chief ray), from
// the chief ray as the diagram starts its rays.
std::vector<ray_record> bare_rays_of_diagram() {
  std::vector<ray_record> rays(static_cast<std::size_t>(spot_ray_count));
  for (int i = 0; i < spot_ray_count; ++i) {
    ray_record& ray = rays[static_cast<std::size_t>(i)];
    ray = chief_ray;
    ray.mode = 8;
    ray.error = 0;
    ray.wavelength = spot_rays[i].wavelength_index;
    ray.fxrf = spot_rays[i].lattice_x * pupil_lattice_unit;
    ray.fyrf = spot_rays[i].lattice_y * pupil_lattice_unit;
  }
  return rays;
}

// Seconds of trace_ray over copies of the rays, one at a time.
double trace_ray_seconds(const std::vector<ray_record>& rays) {
  ray_record ray{};
  const double start = thread_seconds();
  for (const ray_record& r : rays) {
    ray = r;
    trace_ray(ray);
  }
  const double seconds = thread_seconds() - start;
  benchmark::DoNotOptimize(ray.pos[0]);
  return seconds;
}

// Seconds of the bare batch trace of the rays, 32 to a batch, each batch started as the
// diagram starts its own: one block copy of the unstarted ray, kept in cache, and each ray's
// pupil point put in. (Copying the rays from their large array instead would stream them from
// memory, a cost the diagram does not have.)
double batch_trace_seconds(const std::vector<ray_record>& rays) {
  constexpr std::size_t batch = 32;
  struct pupil_point {
    double fx, fy;
    int wavelength;
  };
  std::vector<pupil_point> points;
  points.reserve(rays.size());
  for (const ray_record& r : rays) points.push_back({r.fxrf, r.fyrf, r.wavelength});
  std::vector<ray_record> fresh(batch, rays.empty() ? ray_record{} : rays[0]);
  std::vector<ray_record> copy(batch);
  const double start = thread_seconds();
  for (std::size_t i = 0; i < points.size(); i += batch) {
    const std::size_t n = std::min(batch, points.size() - i);
    std::copy_n(fresh.begin(), n, copy.begin());
    for (std::size_t r = 0; r < n; ++r) {
      const pupil_point& p = points[i + r];
      copy[r].wavelength = p.wavelength;
      copy[r].fxrf = p.fx;
      copy[r].fyrf = p.fy;
    }
    trace_ray_batch(std::span(copy.data(), n));
  }
  const double seconds = thread_seconds() - start;
  benchmark::DoNotOptimize(copy[0].pos[0]);
  return seconds;
}

void BM_SpotDiagram(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("the program state could not be brought up");
    return;
  }
  spot_settings_in_force().grid_divisions = static_cast<double>(state.range(0));
  std::int64_t ray_surfaces = 0;
  double seconds = 0, alone = 0, batched = 0;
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
    // The same rays traced bare, in the same iteration so that they see the same load.
    state.PauseTiming();
    const std::vector<ray_record> rays = bare_rays_of_diagram();
    alone += trace_ray_seconds(rays);
    batched += batch_trace_seconds(rays);
    state.ResumeTiming();
  }
  state.SetComplexityN(spot_ray_count);
  state.counters["rays"] = spot_ray_count;
  state.counters["ray_surfaces_per_s"] = static_cast<double>(ray_surfaces) / seconds;
  state.counters["ratio_to_trace_ray"] = alone / seconds;
  state.counters["ratio_to_batch_trace"] = batched / seconds;
}

BENCHMARK(BM_SpotDiagram)->Arg(60)->Arg(120)->Arg(240)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) { return run_lens_benchmarks(argc, argv); }
