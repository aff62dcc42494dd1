// The DXF text of a lens drawing of 150 surfaces with three fans of 21 rays, against tracing
// the same 63 rays alone in the same run: the drawing and its text should stay within three
// times the cost of the rays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/drawing_state.h"
#include "element_row.h"
#include "lens/condition_records.h"
#include "lens/lens_globals.h"
#include "lens/surface_array.h"
#include "raytrace/ray_trace.h"
#include "raytrace/surface_geometry.h"

namespace {

constexpr int surfaces = 150;
constexpr int rays_per_fan = 21;
constexpr double fans[3] = {0.0, 0.7, 1.0};

// 75 weak elements, each a meniscus 3 thick in n 1.5 with 2 of air after it, under an object
// 50 in front of the first surface.
class long_lens : public element_row {
 public:
  long_lens() : element_row(surfaces, {0.004, 0.003, 3, 2, 10, 50}) {
    object_height = 2;
    aperture_check = 0;
    conditions.after[4] = 41;
    reset_ray_trace();
    update_global_coordinates(-1);
    drawing = lens_drawing_state{};
    drawing.first_surface = drawing.ray_first_surface = 1;
    drawing.last_surface = drawing.ray_last_surface = surfaces;
    drawing.view_kind = 2;
    drawing.arc_mode = 4;
    drawing.final_distance = 20;
    drawing.extent_top = 10;
    drawing.extent_bottom = -10;
    build_lens_view_matrix();
  }
};

void dxf_lens_and_three_fans(benchmark::State& state) {
  const long_lens lens;
  std::string text;
  for (auto _ : state) {
    text.clear();
    cad_file = &text;
    cad_output_mode = cad_dxf;
    cad_polyline_open = false;
    dxf_writer(0);
    draw_lens_surfaces();
    for (const double fby : fans) draw_ray_fan(fby, 0, rays_per_fan, -1, 1, 0, 0, false);
    dxf_writer(13);
    benchmark::DoNotOptimize(text.data());
  }
  cad_file = nullptr;
  cad_output_mode = cad_screen;
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(dxf_lens_and_three_fans)->Unit(benchmark::kMillisecond);

void trace_three_fans(benchmark::State& state) {
  const long_lens lens;
  int surfaces_passed = 0;
  for (auto _ : state) {
    surfaces_passed = 0;
    for (const double fby : fans) {
      ref_ray_settings[1] = fby;
      trace_chief_ray();
      for (int k = 0; k < rays_per_fan; ++k) {
        ray_record ray{};
        ray.fby = fby;
        ray.fyrf = std::min(-1.0 + k * 0.1, 1.0);
        ray.mode = 3;
        start_ray(ray, &chief_ray);
        while (ray.error == 0 && ray.surface < surfaces) step_ray_surface(ray);
        surfaces_passed += ray.surface;
      }
    }
    benchmark::DoNotOptimize(surfaces_passed);
  }
  ref_ray_settings[1] = 0;
  state.counters["surfaces"] = surfaces_passed;
}
BENCHMARK(trace_three_fans)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
