#include <algorithm>
#include <cmath>
#include <utility>

#include "raytrace/ray_internal.h"

using ray_detail::index_at;

namespace {

// Inside a light pipe (behind a ROD surface) one step is one bounce off the pipe's wall, or
// the exit through it. Returns true when the step ended at the wall.
bool light_pipe_step(ray_record& ray) {
  if (ray.wall_state == -1) {
    ray.wall_state = 1;
    std::swap(ray.medium_in, ray.medium_prev);
  } else if (ray.wall_state == 2) {
    ray.wall_state = 0;
    return false;
  }
  const int w = ray.wavelength;
  const int s = ray.surface;
  if (index_at(ray.index_in, w) == index_at(ray.index_prev, w)) {
    ray.wall_state = 0;
    return false;
  }
  const surface_record& here = surface_array[s];
  double kx = 0.0, ky = 0.0;
  const special_aperture* sa = here.special_apertures;
  if (sa != nullptr && here.special_aperture_count == 1 && sa->sa_kind == 1 && sa->sa_option == 4 &&
      sa->sa_rotation == 0.0) {
    kx = 1.0 / (sa->sa_x[1] * sa->sa_x[1]);
    ky = 1.0 / (sa->sa_y[1] * sa->sa_y[1]);
  } else if (here.AP != 0.0) {
    kx = ky = 1.0 / (here.AP * here.AP);
  }
  bool hit = kx != 0.0;
  double t = 0.0;
  if (hit) {
    ray_record probe = ray;
    probe.surface = s + 1;
    probe.pos[2] -= here.TH;
    interact_ray_surface(surface_array[s + 1], probe);
    const double reach = probe.error == 0 ? probe.segment : (here.TH - ray.pos[2]) / ray.dir[2];
    const double k = ray.dir[0], l = ray.dir[1], x = ray.pos[0], y = ray.pos[1];
    const double a = kx * k * k + ky * l * l;
    const double b = kx * k * x + ky * l * y;
    const double c = kx * x * x + ky * y * y - 1.0;
    const double disc = b * b - a * c;
    if (disc < 0.0 || a < 1e-16) {
      hit = false;
    } else {
      t = std::max((std::sqrt(disc) - b) / a, -(b + std::sqrt(disc)) / a);
      hit = t <= reach;
    }
  }
  if (!hit) {
    ray.wall_state = 0;
    std::swap(ray.medium_in, ray.medium_prev);
    return false;
  }
  ray.segment = t;
  for (int i = 0; i < 3; ++i) ray.pos[i] += t * ray.dir[i];
  double nx = kx * ray.pos[0], ny = ky * ray.pos[1];
  const double len = std::sqrt(nx * nx + ny * ny);
  nx /= len;
  ny /= len;
  ray.normal[0] = nx;
  ray.normal[1] = ny;
  ray.normal[2] = 0.0;
  ray.normal_len2 = 1.0;
  const double cosine = ray.dir[0] * nx + ray.dir[1] * ny;
  ray.cos_incidence = cosine;
  if (cosine < 0.0) {
    report_ray_failure(ray, ray_missed);
    return true;
  }
  const double* travelled = ray.index_in;
  const double g = index_at(ray.index_in, w) / index_at(ray.index_prev, w);
  const double h = 1.0 + g * g * (cosine * cosine - 1.0);
  if (h < 1e-16) {
    ray.bend_term = 2.0 * cosine;
    ray.dir[0] -= 2.0 * cosine * nx;
    ray.dir[1] -= 2.0 * cosine * ny;
  } else {
    ray.wall_state = 2;
    const double root = cosine * g < 0.0 ? -std::sqrt(h) : std::sqrt(h);
    ray.bend_term = root - cosine * g;
    ray.dir[0] = g * ray.dir[0] + ray.bend_term * nx;
    ray.dir[1] = g * ray.dir[1] + ray.bend_term * ny;
    ray.dir[2] = g * ray.dir[2];
    std::swap(ray.index_in, ray.index_prev);
  }
  ray.opl += index_at(travelled, w) * t;
  if (num_wavelengths >= 3 && travelled != nullptr) ray.chroma_path += t * (travelled[1] - travelled[2]);
  return true;
}

}  // namespace

void step_ray_surface(ray_record& ray) {
  if (ray.grin_state == -2) {
    ray.grin_state = 0;
    ray.grin_surface = 0;
  }
  const int s = ray.surface;
  if (surface_array == nullptr || s < 0 || s >= image_surface) {
    report_ray_failure(ray, ray_missed);
    return;
  }
  if (ray.wall_state != 0 && light_pipe_step(ray)) return;
  if (!ray_detail::transfer_to_next_surface(ray, 0)) return;
  const surface_record& next = surface_array[ray.surface];
  interact_ray_surface(next, ray);
  if (ray.error == 0 && next.ROD) ray.wall_state = -1;
}

namespace ray_detail {

bool transfer_to_next_surface(ray_record& ray, int with_differentials) {
  surface_record* const surfaces = surface_array;
  const int s = ray.surface;
  ray.surface = s + 1;
  if (s + 1 > 1) {
    const surface_record& here = surfaces[s];
    if (here.return_record != nullptr) {
      ray_from_record_frame(*here.return_record, ray, with_differentials);
      // Leaving a returned frame forward along the axis undoes an earlier reflection's sense.
      if (here.TH > 0.0) {
        update_global_coordinates(0);
        if (surfaces[s + 1].global_frame[11] > here.global_frame[11]) ray.reversed = 0;
      }
    } else if (here.BEN) {
      ray_bend_rotation(here.coordinate_record, ray, with_differentials);
    }
    ray.pos[2] -= here.TH;
    if (s + 1 == image_surface && !afocal_mode) ray.pos[2] -= surfaces[image_surface].TH;
  }
  // Skips lead forward only: a link back could never end the trace.
  for (int k = surfaces[ray.surface].SKP; k > ray.surface; k = surfaces[ray.surface].SKP) {
    ray.surface = k;
    if (k > image_surface) return false;
    if (k == image_surface && !afocal_mode) ray.pos[2] -= surfaces[k].TH;
  }
  return true;
}

}  // namespace ray_detail
