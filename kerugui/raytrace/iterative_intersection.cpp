// Intersections that have no closed form: Newton's method along the ray from the point of
// the base conic or vertex plane, and the bracketed search the caller falls back on.
#include <cmath>

#include "raytrace/ray_internal.h"

namespace {

// F(t) = z(t) - sag(x(t), y(t)) at distance t along the ray; false when the point lies
// off the surface.
bool offset_at(const surface_record& s, const ray_record& ray, double t, double& f, sag_normal& sn) {
  const double x = ray.pos[0] + t * ray.dir[0];
  const double y = ray.pos[1] + t * ray.dir[1];
  const double z = ray.pos[2] + t * ray.dir[2];
  surface_sag_normal(s, x, y, sn);
  f = z - sn.sag;
  return sn.miss == 0;
}

// dF/dt: the ray direction against the gradient (-dz/dx, -dz/dy, 1) = normal / nz.
double offset_slope(const ray_record& ray, const sag_normal& sn) {
  return (ray.dir[0] * sn.normal[0] + ray.dir[1] * sn.normal[1] + ray.dir[2] * sn.normal[2]) / sn.normal[2];
}

void move(ray_record& ray, double p) {
  for (int i = 0; i < 3; ++i) ray.pos[i] += p * ray.dir[i];
  ray.segment += p;
}

// A reverse ray must find its surface ahead of it and, unless the caller tests the
// aperture itself, inside the clear aperture.
bool reverse_point_acceptable(const surface_record& s, const ray_record& ray) {
  if (ray.segment + 1e-8 < 0.0) return false;
  if (s.ap_check) return true;
  const double x = ray.pos[0], y = ray.pos[1];
  if (s.special_aperture_count <= 0 || s.special_apertures == nullptr)
    return !(s.AP > 0.0 && x * x + y * y > s.AP * s.AP);
  return special_aperture_test(s, x, y) != 4;
}

// Distance along the ray, starting from t and scaled by the running product of factors,
// at which the ray first meets the surface; false when no try of any attempt does.
bool place_end(const surface_record& s, const ray_record& ray, double& t, double& f, int attempts) {
  static constexpr double factors[4] = {0.625, 1.6, -0.625, -1.6};
  sag_normal sn;
  for (int a = 0; a < attempts; ++a) {
    double scale = 1.0;
    for (int i = 0; i < 50; ++i) {
      const double d = t * scale;
      if (offset_at(s, ray, d, f, sn)) {
        t = d;
        return true;
      }
      scale *= factors[a];
    }
  }
  return false;
}

// Moves one end away from the other until it lies on the surface again.
bool widen(const surface_record& s, const ray_record& ray, double& t_end, double t_other, double& f) {
  sag_normal sn;
  double g = 1.6;
  for (int i = 0; i < 15; ++i) {
    const double d = t_end + g * (t_end - t_other);
    if (offset_at(s, ray, d, f, sn)) {
      t_end = d;
      return true;
    }
    g /= 1.6;
  }
  return false;
}

// A line can meet a torus twice on the branch the sag describes, with opposite slopes of
// z - sag along the ray there. Newton's method with the slope's sign forced is drawn only
// to the root of that sign: the ordinary one while the ray's sense and ASI agree, the
// alternate one otherwise.
double newton_slope(const surface_record& s, const ray_record& ray, double v) {
  if (s.toric_axis == 0) return v;
  return (ray.reversed != 0) == (s.ASI != 0) ? std::fabs(v) : -std::fabs(v);
}

}  // namespace

namespace ray_detail {

// Every aspheric kind is evaluated through the surface's own sag and normal, so the ray ends
// on the true surface whatever terms it carries.
void iterate_intersection(const surface_record& s, ray_record& ray, double, double) {
  const int missed = ray_missed;
  sag_normal sn;
  double step = 0.0;
  double nx = 0.0, ny = 0.0, v = 0.0;
  int newton = 0, backoffs = 0;
  for (;;) {
    surface_sag_normal(s, ray.pos[0], ray.pos[1], sn);
    if (sn.miss) {
      if (newton == 0 || backoffs > 50) {
        ray.error = missed;
        return;
      }
      ++backoffs;
      move(ray, -0.1 * step);
      step *= 0.9;
      continue;
    }
    nx = sn.normal[0] / sn.normal[2];
    ny = sn.normal[1] / sn.normal[2];
    ray.normal[0] = nx;
    ray.normal[1] = ny;
    ray.normal[2] = 1.0;
    v = nx * ray.dir[0] + ny * ray.dir[1] + ray.dir[2];
    ray.cos_incidence = v;
    // A Fresnel surface keeps the carrier point and takes the optical surface's normal.
    if (s.FRN || std::fabs(v) < 1e-9) break;
    step = (sn.sag - ray.pos[2]) / newton_slope(s, ray, v);
    move(ray, step);
    if (std::fabs(step) < 1e-9) break;
    if (++newton >= 100) {
      ray.error = missed;
      return;
    }
  }
  ray.normal_len2 = nx * nx + ny * ny + 1.0;
  ray.error = 0;
  if (ray.reverse && !reverse_point_acceptable(s, ray)) ray.error = -ray_missed;
}

int bracket_intersection(const surface_record& s, ray_record& ray, double& t1, double& t2) {
  if (t1 == t2) return 0;
  const bool reverse = ray.reverse != 0;
  int first_attempts = 4;
  if (reverse && (t1 < 0.0 || t2 < 0.0)) {
    t2 = std::fmax(std::fabs(t1), std::fabs(t2));
    t1 = 1e-8;
    first_attempts = 2;
  }
  double f1 = 0.0, f2 = 0.0;
  const bool have1 = place_end(s, ray, t1, f1, first_attempts);
  const bool have2 = place_end(s, ray, t2, f2, 4);
  if (!have1 || !have2) return 0;
  for (int pass = 0; pass < 50; ++pass) {
    if (f1 * f2 < 0.0) return 1;
    if (!reverse && std::fabs(f1) < std::fabs(f2)) {
      if (!widen(s, ray, t1, t2, f1)) return 0;
    } else {
      const double old_t2 = t2, old_f2 = f2;
      if (!widen(s, ray, t2, t1, f2)) return 0;
      if (reverse) {
        t1 = old_t2;
        f1 = old_f2;
        if (std::fabs(t2 - t1) < 1e-8) return 0;
      }
    }
  }
  return 0;
}

int refine_intersection(const surface_record& s, ray_record& ray, double t1, double t2) {
  sag_normal sn;
  double f1 = 0.0, f2 = 0.0;
  const auto finish = [&](double t) {
    ray.segment = t;
    for (int i = 0; i < 3; ++i) ray.normal[i] = sn.normal[i];
    ray.normal_len2 = 1.0;
    ray.cos_incidence = ray.dir[0] * sn.normal[0] + ray.dir[1] * sn.normal[1] + ray.dir[2] * sn.normal[2];
    return 0;
  };
  ray.segment = 0.0;
  if (!offset_at(s, ray, t1, f1, sn)) return ray_missed;
  if (f1 == 0.0) return finish(t1);
  if (!offset_at(s, ray, t2, f2, sn)) return ray_missed;
  if (f2 == 0.0) return finish(t2);
  if (f1 * f2 > 0.0) return ray_missed;
  double lo = f1 < 0.0 ? t1 : t2;
  double hi = f1 < 0.0 ? t2 : t1;
  double t = 0.5 * (t1 + t2);
  double d = std::fabs(t2 - t1);
  double d_old = d;
  double f = 0.0;
  if (!offset_at(s, ray, t, f, sn)) return ray_missed;
  double slope = offset_slope(ray, sn);
  for (int pass = 0; pass < 100; ++pass) {
    const bool leaves = ((t - hi) * slope - f) * ((t - lo) * slope - f) >= 0.0;
    if (leaves || std::fabs(2.0 * f) > std::fabs(d_old * slope)) {
      d_old = d;
      d = 0.5 * (hi - lo);
      const double previous = t;
      t = lo + d;
      if (t == previous) return finish(t);
    } else {
      d_old = d;
      d = f / slope;
      const double previous = t;
      t -= d;
      if (t == previous) return finish(t);
    }
    if (std::fabs(d) < 1e-9) return finish(t);
    if (!offset_at(s, ray, t, f, sn)) {
      ray.segment = 0.0;
      return ray_missed;
    }
    slope = offset_slope(ray, sn);
    if (f < 0.0) lo = t;
    else hi = t;
  }
  ray.segment = 0.0;
  return ray_missed;
}

}  // namespace ray_detail
