// The conic step that carries the first derivatives of the ray with respect to the pupil
// (and, for the chief ray, the field) coordinates from surface to surface.
#include <cmath>

#include "raytrace/ray_internal.h"

using ray_detail::dot3;
using ray_detail::index_at;

namespace {

// Carries a pair of derivative vectors (position dp, direction dd) given at a point to the
// plane z = 0 of the start frame, as the start point lies on the ray's line from there.
void carry_to_start(const ray_record& ray, double* dp, const double* dd) {
  const double m = ray.dir[2];
  if (std::fabs(m) <= 1e-40) return;
  const double tau = ray.pos[2] / m;
  const double dm = dd[2];
  for (int i = 0; i < 3; ++i) dp[i] += ray.dir[i] * (-dm * tau / m) + dd[i] * tau;
}

void initialise_differentials(const ray_record& ray) {
  double* d = differential_ray_data;
  const double k = ray.dir[0], l = ray.dir[1], m = ray.dir[2];
  const double e = entrance_beam_radius * inv_object_distance;
  const bool carried = wide_angle_mode && aiming_model_valid && reference_surface > 1 && surface_array[0].TH >= 1e8;
  // Pupil x: position, direction.
  d[0] = entrance_beam_radius;
  d[1] = d[2] = 0.0;
  d[3] = m * (1.0 - k * k) * e;
  d[4] = -m * k * l * e;
  d[5] = -((1.0 - k * k) * e * k - k * l * e * l);
  // Pupil y.
  d[6] = d[8] = 0.0;
  d[7] = entrance_beam_radius;
  d[9] = -m * k * l * e;
  d[10] = m * (1.0 - l * l) * e;
  d[11] = -(-k * l * e * k + (1.0 - l * l) * e * l);
  if (carried) {
    carry_to_start(ray, d, d + 3);
    carry_to_start(ray, d + 6, d + 9);
  }
  if (ray.mode != 6) return;
  double n[3] = {object_point_sag.normal[0], object_point_sag.normal[1], object_point_sag.normal[2]};
  if (const decentre_tilt_record* rec = surface_array[0].coordinate_record; rec != nullptr && rec->rotation_kind != 0) {
    ray_record turned{};
    for (int i = 0; i < 3; ++i) turned.dir[i] = n[i];
    ray_from_record_frame(*rec, turned, 0);
    for (int i = 0; i < 3; ++i) n[i] = turned.dir[i];
  }
  const double c1 = inv_object_distance * (chief_ray_entry_height - object_height);
  const double c2 = std::fabs(n[2]) > 1e-40 ? inv_object_distance * object_height * m / n[2] : 0.0;
  const double lx = c2 * n[0] + k * c1;
  d[12] = chief_ray_entry_height;
  d[13] = d[14] = 0.0;
  d[15] = (c1 - k * lx) * m;
  d[16] = -l * lx * m;
  d[17] = lx * (k * k + l * l) - k * c1;
  const double ly = c2 * n[1] + l * c1;
  d[18] = d[20] = 0.0;
  d[19] = chief_ray_entry_height;
  d[21] = -k * ly * m;
  d[22] = (c1 - l * ly) * m;
  d[23] = ly * (k * k + l * l) - l * c1;
  if (carried) {
    carry_to_start(ray, d + 12, d + 15);
    carry_to_start(ray, d + 18, d + 21);
  }
}

// Image Jacobian and the distances to the two differential foci.
void fill_differential_results(ray_record& ray) {
  const double* d = differential_ray_data;
  const double k = ray.dir[0], l = ray.dir[1], m = ray.dir[2];
  ray.result[0] = d[0];
  ray.result[1] = d[1];
  ray.result[2] = d[6];
  ray.result[3] = d[7];
  // A beam that leaves parallel has its focus at infinity, given as 0: its differential
  // slope is rounding noise, which as a divisor put the focus at some 1e20.
  const auto focus = [m](double slope, double dpos, double dz, double dm, double dcos) {
    const double u = (slope * dm - dcos) / m;
    const double along = dpos - slope * dz;
    return std::fabs(u) <= 1e-40 || std::fabs(u) <= 1e-12 * std::fabs(along) ? 0.0 : along / u;
  };
  const bool flat = std::fabs(m) <= 1e-40;
  ray.result[4] = flat ? 0.0 : focus(k / m, d[0], d[2], d[5], d[3]);
  ray.result[5] = flat ? 0.0 : focus(l / m, d[7], d[8], d[11], d[10]);
  if (!afocal_mode) return;
  const double c = surface_array[image_surface - 1].TH + ray.pos[2];
  for (int i = 4; i < 6; ++i)
    if (std::fabs(ray.result[i] + c) > 1e-40) ray.result[i] = 1000.0 / ((ray.result[i] + c) * lens_unit_mm);
}

}  // namespace

namespace ray_detail {

void step_ray_surface_differential(ray_record& ray) {
  const int s = ray.surface;
  if (surface_array == nullptr || s < 0 || s >= image_surface) {
    report_ray_failure(ray, ray_missed);
    return;
  }
  if (s == 0) initialise_differentials(ray);
  if (!transfer_to_next_surface(ray, 1)) return;
  const surface_record& surf = surface_array[ray.surface];
  enter_surface_frame(surf, ray, 1);

  const double p0[3] = {ray.pos[0], ray.pos[1], ray.pos[2]};
  const double d0[3] = {ray.dir[0], ray.dir[1], ray.dir[2]};
  const byte_t sense = ray.reversed;
  const double* index_before = ray.index_in;
  meet_surface(surf, ray);
  if (ray.error != 0) return;

  const double t = (ray.pos[0] - p0[0]) * d0[0] + (ray.pos[1] - p0[1]) * d0[1] + (ray.pos[2] - p0[2]) * d0[2];
  ray.segment = t;
  const double* nrm = ray.normal;
  const double cosine = dot3(d0, nrm);
  const int sets = ray.mode == 6 ? 4 : 2;
  if (std::fabs(cosine) > 1e-40) {
    for (int i = 0; i < sets; ++i) {
      double* dp = differential_ray_data + 6 * i;
      const double* dd = dp + 3;
      double moved[3];
      for (int j = 0; j < 3; ++j) moved[j] = dp[j] + t * dd[j];
      const double dt = -dot3(moved, nrm) / cosine;
      for (int j = 0; j < 3; ++j) dp[j] = moved[j] + d0[j] * dt;
    }
  }

  if (ray.surface >= image_surface) {
    fill_differential_results(ray);
    return;
  }
  // Differentiated vector law: the new direction is mu D + v N.
  const bool reflected = ray.reversed != sense || (ray.reverse && surf.medium_kind_before == medium_reflect) ||
                         (!ray.reverse && surf.medium_kind == medium_reflect);
  double mu = 1.0, v = 0.0;
  if (reflected) {
    v = -ray.bend_term;
  } else if (ray.bend_term != 0.0) {
    mu = index_at(index_before, ray.wavelength) / index_at(ray.index_in, ray.wavelength);
    v = ray.bend_term;
  } else {
    return;
  }
  const double c = surf.CV;
  const double kc = surf.CC != 0.0 ? surf.CC * c : 0.0;
  const double t_new = dot3(nrm, ray.dir);
  for (int i = 0; i < sets; ++i) {
    const double* dp = differential_ray_data + 6 * i;
    double* dd = differential_ray_data + 6 * i + 3;
    const double dn[3] = {-c * dp[0], -c * dp[1], -(c + kc) * dp[2]};
    double a[3];
    for (int j = 0; j < 3; ++j) a[j] = mu * dd[j] + v * dn[j];
    const double w = std::fabs(t_new) > 1e-40 ? dot3(ray.dir, a) / t_new : 0.0;
    for (int j = 0; j < 3; ++j) dd[j] = a[j] - nrm[j] * w;
  }
}

}  // namespace ray_detail
