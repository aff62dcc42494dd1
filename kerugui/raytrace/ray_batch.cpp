#include "raytrace/ray_batch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raytrace/ray_batch_lanes.h"
#include "raytrace/ray_internal.h"

namespace {

bool chosen = false;
bool avx2_chosen = false;

batch_kernel_fn kernel() { return batch_kernels_avx2() ? step_lanes_avx2 : step_lanes_baseline; }

// widest: null, or the reach of the rays per surface, raised as a ray reaches each surface.
void step_alone(ray_record& ray, double* widest) {
  while (ray.error == 0 && ray.surface < image_surface) {
    step_ray_surface(ray);
    if (widest != nullptr && ray.error == 0 && ray.surface >= 0 && ray.surface <= image_surface) {
      double& d = widest[ray.surface];
      d = std::max(d, std::hypot(ray.pos[0], ray.pos[1]));
    }
  }
}

// A ray the kernel can carry: none of the states that only the single-ray step follows
// (gradient media, light pipes, probes, reverse rays, surfaces out of range).
bool lane_ready(const ray_record& ray) {
  return ray.grin_state == 0 && ray.wall_state == 0 && ray.probe == 0 && ray.reverse == 0 && ray.surface >= 0;
}

[[gnu::always_inline]] inline void to_lane(const ray_record& ray, batch_lanes& lanes, int i) {
  for (int a = 0; a < 3; ++a) {
    lanes.pos[a][i] = ray.pos[a];
    lanes.dir[a][i] = ray.dir[a];
    lanes.normal[a][i] = ray.normal[a];
  }
  lanes.segment[i] = ray.segment;
  lanes.opl[i] = ray.opl;
  lanes.chroma_path[i] = ray.chroma_path;
  lanes.cos_incidence[i] = ray.cos_incidence;
  lanes.normal_len2[i] = ray.normal_len2;
  lanes.bend_term[i] = ray.bend_term;
  lanes.index_in[i] = ray.index_in;
  lanes.index_prev[i] = ray.index_prev;
  lanes.medium_in[i] = ray.medium_in;
  lanes.medium_prev[i] = ray.medium_prev;
  lanes.surface[i] = ray.surface;
  lanes.wavelength[i] = ray.wavelength;
  lanes.reversed[i] = ray.reversed;
  lanes.check_apertures[i] = ray.check_apertures;
}

[[gnu::always_inline]] inline void from_lane(const batch_lanes& lanes, int i, ray_record& ray) {
  if (lanes.surface[i] == ray.surface) return;  // not a surface further: nothing changed
  for (int a = 0; a < 3; ++a) {
    ray.pos[a] = lanes.pos[a][i];
    ray.dir[a] = lanes.dir[a][i];
    ray.normal[a] = lanes.normal[a][i];
  }
  ray.segment = lanes.segment[i];
  ray.opl = lanes.opl[i];
  ray.chroma_path = lanes.chroma_path[i];
  ray.cos_incidence = lanes.cos_incidence[i];
  ray.normal_len2 = lanes.normal_len2[i];
  ray.bend_term = lanes.bend_term[i];
  ray.index_in = lanes.index_in[i];
  ray.index_prev = lanes.index_prev[i];
  ray.medium_in = lanes.medium_in[i];
  ray.medium_prev = lanes.medium_prev[i];
  ray.surface = lanes.surface[i];
  ray.reversed = lanes.reversed[i];
  if (ray.mode == 3) ray.result[3] = ray.result[5] = 0.0;
}

// Up to batch_width rays at one surface, kept in the order of the batch so that the failures the
// single-ray step reports come out in that order too.
struct group {
  ray_record* rays[batch_width];
  int count = 0;
};

// Where the rays the kernel carries to the image go: back into their records, or, measuring,
// into the lanes of the measure, ray r of the batch (from first) in lane r.
struct carried_rays {
  measure_lanes* measure = nullptr;
  const ray_record* first = nullptr;
  bool chromatic_lens = false;
  unsigned rays = 0;  // bit per ray of the batch
  // Stepping to the image: null, or the rays' reach per surface, raised as step_alone
  // raises it, and the kernel's points for it.
  double* widest = nullptr;
  batch_points* trail = nullptr;
};

template <bool measuring>
void run(group& g, const batch_table& table, carried_rays& carried) {
  if (g.count == 0) return;
  batch_lanes lanes;
  lanes.live = 0;
  lanes.trail = carried.trail;
  for (int i = 0; i < batch_width; ++i) {
    to_lane(*g.rays[i < g.count ? i : 0], lanes, i);
    if (i < g.count) lanes.live |= 1 << i;
  }
  kernel()(table, lanes);
  for (int i = 0; i < g.count; ++i) {
    ray_record& ray = *g.rays[i];
    if (carried.widest != nullptr)
      for (int s = ray.surface + 1; s <= lanes.surface[i]; ++s) {
        double& d = carried.widest[s];
        d = std::max(d, std::hypot(carried.trail[s].x[i], carried.trail[s].y[i]));
      }
    if (measuring && (lanes.live & (1 << i)) != 0 && lanes.surface[i] == table.image) {
      const int r = static_cast<int>(&ray - carried.first);
      ray_detail::put_measure_input(*carried.measure, r, lanes.pos[0][i], lanes.pos[1][i], lanes.pos[2][i],
                                    lanes.dir[0][i], lanes.dir[1][i], lanes.dir[2][i], lanes.opl[i],
                                    lanes.chroma_path[i], lanes.index_prev[i], lanes.wavelength[i],
                                    carried.chromatic_lens);
      ray.surface = table.image;
      ray.segment = lanes.segment[i];
      ray.opl = lanes.opl[i];
      carried.rays |= 1u << r;
      continue;
    }
    from_lane(lanes, i, ray);
    step_alone(ray, carried.widest);
  }
  g.count = 0;
}

template <bool measuring>
void step_batch(std::span<ray_record> rays, carried_rays& carried) {
  const batch_surface* surfaces = extended_aperture_mode ? nullptr : batch_surface_table();
  if (surfaces == nullptr) {
    for (ray_record& ray : rays) step_alone(ray, carried.widest);
    return;
  }
  const batch_table table{surfaces, image_surface, afocal_mode ? 0.0 : surfaces[image_surface].th,
                          num_wavelengths >= 3};
  group g;
  for (ray_record& ray : rays) {
    if (ray.error != 0 || ray.surface >= image_surface) continue;
    if (!lane_ready(ray)) {
      run<measuring>(g, table, carried);
      step_alone(ray, carried.widest);
      continue;
    }
    if (g.count > 0 && g.rays[0]->surface != ray.surface) run<measuring>(g, table, carried);
    g.rays[g.count++] = &ray;
    if (g.count == batch_width) run<measuring>(g, table, carried);
  }
  run<measuring>(g, table, carried);
}

}  // namespace

bool choose_batch_kernel(batch_kernel_choice choice) {
  const bool avx2 = __builtin_cpu_supports("avx2");
  if (choice == batch_kernel_choice::avx2 && !avx2) return false;
  const bool use_avx2 = choice == batch_kernel_choice::avx2 || (choice == batch_kernel_choice::automatic && avx2);
  avx2_chosen = use_avx2;
  chosen = true;
  return true;
}

bool batch_kernels_avx2() {
  if (!chosen) choose_batch_kernel(batch_kernel_choice::automatic);
  return avx2_chosen;
}

void step_rays_to_image(std::span<ray_record> rays) {
  carried_rays back;
  step_batch<false>(rays, back);
}

void step_rays_to_image(std::span<ray_record> rays, std::span<double> widest) {
  std::vector<batch_points> trail(static_cast<std::size_t>(image_surface) + 1);
  carried_rays back;
  back.widest = widest.data();
  back.trail = trail.data();
  step_batch<false>(rays, back);
}

unsigned ray_detail::step_rays_into_measure(std::span<ray_record> rays, measure_lanes& lanes, bool chromatic_lens) {
  carried_rays carried{&lanes, rays.data(), chromatic_lens};
  step_batch<true>(rays, carried);
  return carried.rays;
}
