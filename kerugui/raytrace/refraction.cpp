#include <cmath>

#include "raytrace/ray_internal.h"

using ray_detail::index_at;

void refract_or_reflect(const surface_record& surface, ray_record& ray) {
  const int kind = ray.reverse ? surface.medium_kind_before : surface.medium_kind;
  const double* after = ray.reverse ? surface.index_before : surface.index_after;
  const double* transmission = ray.reverse ? surface.transmission_before : ray_detail::medium_after(surface);
  double* dir = ray.dir;
  const double* nrm = ray.normal;
  const double e = ray.normal_len2;
  const double d = dir[0] * nrm[0] + dir[1] * nrm[1] + dir[2] * nrm[2];

  bool reflect = kind == medium_reflect;
  if (!reflect) {
    if (after == nullptr) {
      ray.bend_term = 0.0;
      ray.index_in = nullptr;
      ray.medium_in = transmission;
      return;
    }
    const double n = index_at(ray.index_prev, ray.wavelength);
    const double n1 = after[ray.wavelength];
    if (n == n1) {
      ray.bend_term = 0.0;
      ray.index_in = after;
      ray.medium_in = transmission;
      return;
    }
    const double mu = n / n1;
    const double disc = mu * mu * (d * d - e) + e;
    if (disc >= 1e-16) {
      if (surface.TIR) {
        report_ray_failure(ray, ray_tir_refracted);
        return;
      }
      double r = std::sqrt(disc);
      if (d * mu < 0.0) r = -r;
      double gamma = r - d * mu;
      if (e != 1.0) gamma /= e;
      ray.bend_term = gamma;
      for (int i = 0; i < 3; ++i) dir[i] = mu * dir[i] + gamma * nrm[i];
      ray.index_in = after;
      ray.medium_in = transmission;
    } else if (surface.TIR || (ray.reverse && ray.msg_surface_offset > 0)) {
      reflect = true;
    } else {
      report_ray_failure(ray, ray_total_reflection);
      return;
    }
  }
  if (reflect) {
    double gamma = 2.0 * d;
    if (e != 1.0) gamma /= e;
    ray.bend_term = gamma;
    for (int i = 0; i < 3; ++i) dir[i] -= gamma * nrm[i];
    if (!ray.reverse) ray.reversed ^= 1;
  }
  // First-order renormalisation keeps rounding from accumulating over many surfaces.
  const double s = 1.0 - (dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  if (s != 0.0)
    for (int i = 0; i < 3; ++i) dir[i] += dir[i] * s / 2.0;
}
