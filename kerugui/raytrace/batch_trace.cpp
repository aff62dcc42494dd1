// Many explicitly given rays in one call, for the command language's batch built-in.
#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "raytrace/ray_batch.h"
#include "raytrace/ray_internal.h"

namespace {

// Rays started and stepped together: enough for the batch step, few enough to stay in the
// cache.
constexpr std::size_t chunk = 256;

std::vector<std::pair<int, int>> held_failures;  // code and surface
void hold_start_failure(int code, int surface) { held_failures.emplace_back(code, surface); }

// Ray i of the arrays in mode 1, started unless its intensity is 0.
void start_batch_ray(const batch_trace_arrays& a, std::size_t i, ray_record& ray) {
  std::memset(&ray, 0, sizeof ray);
  const int w = a.wavelength[i];
  ray.wavelength = w < 1 || w > num_wavelengths ? 0 : w - 1;
  ray.mode = 1;
  ray.fbx = a.x[i];
  ray.fby = a.y[i];
  ray.fbz = a.z[i];
  ray.fxrf = a.k[i];
  ray.fyrf = a.l[i];
  ray.start_m = a.m[i];
  if (a.intensity[i] == 0.0) {
    ray.error = ray_outside_aperture;
    return;
  }
  start_ray_explicit(ray);
}

void write_outputs(const batch_trace_arrays& a, std::size_t i, const ray_record& ray) {
  const bool ok = ray.error == 0;
  a.out_x[i] = ok ? ray.pos[0] : 1e20;
  a.out_y[i] = ok ? ray.pos[1] : 1e20;
  a.out_z[i] = ok ? ray.pos[2] : 1e20;
  a.out_k[i] = ok ? ray.dir[0] : 1e20;
  a.out_l[i] = ok ? ray.dir[1] : 1e20;
  a.out_m[i] = ok ? ray.dir[2] : 1e20;
  a.out_intensity[i] = a.intensity[i];
}

}  // namespace

int batch_trace(const batch_trace_arrays& a) {
  const int n = a.count;
  if (n < 1) return batch_too_few_rays;
  const std::size_t need = static_cast<std::size_t>(n);
  const std::size_t sizes[] = {
      a.wavelength.size(), a.x.size(),     a.y.size(),         a.z.size(),     a.k.size(),
      a.l.size(),          a.m.size(),     a.intensity.size(), a.out_x.size(), a.out_y.size(),
      a.out_z.size(),      a.out_k.size(), a.out_l.size(),     a.out_m.size(), a.out_intensity.size()};
  for (std::size_t size : sizes)
    if (size < need) return batch_short_array;
  std::vector<ray_record> rays(std::min(need, chunk));
  for (std::size_t first = 0; first < need; first += chunk) {
    const std::size_t count = std::min(need - first, chunk);
    std::size_t stepped = 0;  // the rays of the chunk before this one are done
    for (std::size_t i = 0; i < count; ++i) {
      // A start that fails reports after the failures of the rays before it, as when each
      // ray was traced in turn.
      const ray_message_printer printer = ray_failure_printer;
      if (printer != nullptr) ray_failure_printer = hold_start_failure;
      start_batch_ray(a, first + i, rays[i]);
      ray_failure_printer = printer;
      if (held_failures.empty()) continue;
      step_rays_to_image(std::span(rays).subspan(stepped, i - stepped));
      stepped = i;
      for (const auto& [code, surface] : held_failures) printer(code, surface);
      held_failures.clear();
    }
    step_rays_to_image(std::span(rays).subspan(stepped, count - stepped));
    for (std::size_t i = 0; i < count; ++i) write_outputs(a, first + i, rays[i]);
  }
  return 0;
}
