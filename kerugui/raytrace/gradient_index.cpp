// Gradient-index media: the index at a point, the entry into a medium, and the
// Runge-Kutta path through it to the next surface with the interaction there.
#include <cmath>

#include "raytrace/ray_internal.h"

using ray_detail::dot3;
using ray_detail::index_at;

std::vector<std::array<double, 3>> grin_path_points;
std::vector<ray_record>* grin_step_log = nullptr;

namespace {

constexpr int grin_block = 502;

double coefficient(const grin_record& g, int array, int wavelength) {
  const double* a = g.coefficients[array];
  return a != nullptr ? a[wavelength] : 0.0;
}

// Polynomial sum c[k] t^k over n terms and its derivative.
void polynomial(const double* c, int n, double t, double& value, double& slope) {
  value = 0.0;
  slope = 0.0;
  if (c == nullptr) return;
  for (int k = n - 1; k >= 0; --k) {
    slope = slope * t + value;
    value = value * t + c[k];
  }
}

// Axial variable of kinds 11 and 13 and its derivative in z.
void axial_variable(const grin_record& g, double z, double& t, double& dt) {
  t = g.axial_offset + z;
  dt = 1.0;
  if (std::fabs(g.axial_scale) > 1e-40) {
    t /= g.axial_scale;
    dt /= g.axial_scale;
  }
}

double wavelength_of(const ray_record& ray) {
  return wavelength_table != nullptr ? wavelength_table[ray.wavelength].wavelength : 0.0;
}

}  // namespace

namespace ray_detail {

bool grin_kind_traced(int kind) {
  return kind == 1 || kind == 2 || kind == 3 || kind == 8 || kind == 9 || kind == 10 || kind == 11 || kind == 13;
}

double grin_index_at(const grin_record& g, double nb, const ray_record& ray, double x, double y, double z,
                     double grad[3]) {
  const int w = ray.wavelength;
  grad[0] = grad[1] = grad[2] = 0.0;
  const double r2 = x * x + y * y;
  switch (g.kind) {
    case 1:
    case 3:
    case 8:
    case 9: {
      double r = r2, drx = 2.0 * x, dry = 2.0 * y, drz = 0.0;
      if (g.kind == 3) {
        r = g.x_weight * x * x + g.y_weight * y * y;
        drx = 2.0 * g.x_weight * x;
        dry = 2.0 * g.y_weight * y;
      } else if (g.kind == 8) {
        const double f = 1.0 + g.sine_a * std::sin(g.sine_b * z + g.sine_c);
        r = r2 * f;
        drx *= f;
        dry *= f;
        drz = r2 * g.sine_a * g.sine_b * std::cos(g.sine_b * z + g.sine_c);
      } else if (g.kind == 9) {
        const double f = g.taper_t1 * z + 1.0 + g.taper_t2;
        r = r2 * f;
        drx *= f;
        dry *= f;
        drz = r2 * g.taper_t1;
      }
      double n = nb, dndr = 0.0, dndz = 0.0, rp = 1.0, zp = 1.0;
      for (int i = 1; i <= 4; ++i) {
        const double a = coefficient(g, i - 1, w), b = coefficient(g, i + 3, w);
        dndr += i * a * rp;
        dndz += i * b * zp;
        rp *= r;
        zp *= z;
        n += a * rp + b * zp;
      }
      grad[0] = dndr * drx;
      grad[1] = dndr * dry;
      grad[2] = dndr * drz + dndz;
      return n;
    }
    case 2: {
      const double a1 = coefficient(g, 0, w);
      grad[0] = 2.0 * a1 * x;
      grad[1] = 2.0 * a1 * y;
      return nb + a1 * r2;
    }
    case 10: {
      const double a1 = coefficient(g, 0, w), a2 = coefficient(g, 1, w), a3 = coefficient(g, 2, w),
                   a4 = coefficient(g, 3, w);
      const double q = a1 * a1 * r2;
      const double s = nb * nb * (1.0 - q + a2 * q * q + a3 * q * q * q + a4 * q * q * q * q);
      if (s < 1e-40) return nb;
      const double n = std::sqrt(s);
      const double dsdq = nb * nb * (-1.0 + 2.0 * a2 * q + 3.0 * a3 * q * q + 4.0 * a4 * q * q * q);
      const double f = dsdq * a1 * a1 / n;  // dn/dx = dsdq * 2 a1^2 x / (2 n)
      grad[0] = f * x;
      grad[1] = f * y;
      return n;
    }
    case 11: {
      const double* p = g.polynomial;
      if (p == nullptr) return nb;
      double t = 0.0, dt = 0.0, u = 0.0, du = 0.0;
      axial_variable(g, z, t, dt);
      polynomial(p + 16, 12, t, u, du);
      du *= dt;
      const double wl = wavelength_of(ray);
      double n = u, dndu = 1.0;
      if (std::fabs(wl - g.reference_wavelength) > 1e-40) {
        const double dw = wl - g.reference_wavelength;
        const double inner =
            std::fabs(g.reference_wavelength - 0.187) < 1e-40 ? 1.0 : dw / (g.reference_wavelength - 0.187);
        const double divisor = 1.0 + inner;
        const double omega = std::fabs(divisor) < 1e-40 ? dw : dw / divisor;
        double sum = 0.0, dsum = 0.0;
        for (int j = 3; j >= 0; --j) {
          const double pj = ((p[j] * u + p[j + 4]) * u + p[j + 8]) * u + p[j + 12];
          const double dpj = (3.0 * p[j] * u + 2.0 * p[j + 4]) * u + p[j + 8];
          sum = omega * (pj + sum);
          dsum = omega * (dpj + dsum);
        }
        n = u + sum;
        dndu = 1.0 + dsum;
      }
      grad[2] = dndu * du;
      return n;
    }
    case 13: {
      const double* p = g.polynomial;
      if (p == nullptr) return nb;
      double t = 0.0, dt = 0.0, u = 0.0, du = 0.0;
      axial_variable(g, z, t, dt);
      polynomial(p, 12, t, u, du);
      du *= dt;
      const double wl = wavelength_of(ray);
      if (std::fabs(wl - g.reference_wavelength) <= 1e-40) {
        grad[2] = du;
        return u;
      }
      const double w2 = wl * wl, g2 = g.reference_wavelength * g.reference_wavelength;
      double s = u * u, ds = 2.0 * u;
      for (int i = 0; i < 3; ++i) {
        double k = 0.0, dk = 0.0, l = 0.0, dl = 0.0;
        polynomial(g.coefficients[i], g.numerator_terms, u, k, dk);
        polynomial(g.coefficients[i + 3], g.denominator_terms, u, l, dl);
        const double den = w2 - l;
        if (std::fabs(den) <= 1e-40) continue;
        s += k * (w2 - g2) / den;
        ds += dk * (w2 - g2) / den + k * (w2 - g2) * dl / (den * den);
      }
      if (s <= 0.0) return nb;
      const double n = std::sqrt(s);
      grad[2] = ds / (2.0 * n) * du;
      return n;
    }
    default: return nb;
  }
}

// h n grad(n) for the medium of the ray's gradient surface; sets grin_index.
void grin_gradient(double h, double x, double y, double z, double out[3], ray_record& ray) {
  const double nb = index_at(ray.index_in, ray.wavelength);
  const bool inside = ray.grin_surface >= 0 && ray.grin_surface <= image_surface;
  const grin_record* g = inside ? surface_array[ray.grin_surface].grin_record : nullptr;
  out[0] = out[1] = out[2] = 0.0;
  if (g == nullptr || !grin_kind_traced(g->kind)) {
    ray.grin_index = nb;
    return;
  }
  double grad[3];
  const double n = grin_index_at(*g, nb, ray, x, y, z, grad);
  ray.grin_index = n;
  for (int i = 0; i < 3; ++i) out[i] = h * n * grad[i];
}

// Refraction (or total reflection) from index n into n' at the ray's point; false after a
// reported failure.
bool refract_between(const surface_record& s, ray_record& ray, double n, double n1, bool report) {
  if (n == n1) {
    ray.bend_term = 0.0;
    return true;
  }
  const double* nrm = ray.normal;
  const double e = ray.normal_len2;
  const double d = dot3(ray.dir, nrm);
  const double mu = n / n1;
  const double disc = mu * mu * (d * d - e) + e;
  bool reflect = false;
  if (disc < 1e-16) {
    if (s.TIR || (ray.reverse && ray.msg_surface_offset > 0)) {
      reflect = true;
    } else {
      if (report) report_ray_failure(ray, ray_total_reflection);
      else ray.error = ray_total_reflection;
      return false;
    }
  } else if (s.TIR) {
    if (report) report_ray_failure(ray, ray_tir_refracted);
    else ray.error = ray_tir_refracted;
    return false;
  }
  if (reflect) {
    double gamma = 2.0 * d;
    if (e != 1.0) gamma /= e;
    ray.bend_term = gamma;
    for (int i = 0; i < 3; ++i) ray.dir[i] -= gamma * nrm[i];
    if (!ray.reverse) ray.reversed ^= 1;
    return true;
  }
  const double root = std::sqrt(disc);
  double gamma = (d * mu < 0.0 ? -root : root) - d * mu;
  if (e != 1.0) gamma /= e;
  ray.bend_term = gamma;
  for (int i = 0; i < 3; ++i) ray.dir[i] = mu * ray.dir[i] + gamma * nrm[i];
  return true;
}

// Entry into the medium that follows surface s. Media of the kinds this trace does not model
// (user profiles and the kinds without a formula) refuse the ray: tracing them as
// homogeneous glass would give a wrong ray with no sign of it.
void refract_into_grin(const surface_record& s, ray_record& ray) {
  const grin_record& g = *s.grin_record;
  if (!grin_kind_traced(g.kind)) {
    report_ray_failure(ray, ray_missed);
    return;
  }
  const int w = ray.wavelength;
  const int kind = ray.reverse ? s.medium_kind_before : s.medium_kind;
  const double* after = ray.reverse ? s.index_before : s.index_after;
  const double* transmission = ray.reverse ? s.transmission_before : medium_after(s);
  double n = 0.0;
  if (ray.grin_state == 2) {
    n = ray.grin_index;
  } else {
    ray.grin_state = 1;
    n = index_at(ray.index_prev, w);
  }
  saved_grin_index = n;
  double grad[3];
  ray.grin_index = grin_index_at(g, index_at(after, w), ray, ray.pos[0], ray.pos[1], ray.pos[2], grad);
  bool changes_medium = false;
  if (s.GSP != 0.0) {
    diffract_linear_grating(s, ray);
  } else if (s.diffractive_record != nullptr) {
    diffract_phase_surface(s, ray);
  } else if (s.hologram_record != nullptr) {
    diffract_hologram(s, ray);
  } else if (s.perfect_lens_record != nullptr) {
    perfect_lens_interaction(s, ray);
  } else if (kind == medium_reflect) {
    reflect_about_normal(ray);
  } else {
    if (!refract_between(s, ray, n, ray.grin_index, true)) return;
    changes_medium = true;
  }
  if (ray.error != 0) return;
  if (changes_medium) {
    ray.index_in = after;
    ray.medium_in = transmission;
  }
  ray.grin_state = 1;
  ray.grin_surface = static_cast<std::int16_t>(reported_surface(ray));
}

// Entry into the medium described by surface u's record while a ray is traced backwards
// through surface s: the index is that of u's medium at the ray's point, seen in u's frame.
void enter_grin_medium_of(const surface_record& s, ray_record& ray, int u) {
  const surface_record& medium = surface_array[u];
  const grin_record* g = medium.grin_record;
  if (g == nullptr || !grin_kind_traced(g->kind)) {
    ray.error = ray_missed;
    return;
  }
  const int w = ray.wavelength;
  const int kind = ray.reverse ? s.medium_kind_before : s.medium_kind;
  const double* after = ray.reverse ? s.index_before : medium.index_after;
  const double* transmission = ray.reverse ? s.transmission_before : medium_after(medium);
  double n = 0.0;
  if (ray.grin_state == 2) {
    n = ray.grin_index;
  } else {
    n = index_at(ray.index_prev, w);
  }
  update_global_coordinates(0);
  double point[3] = {ray.pos[0], ray.pos[1], ray.pos[2]};
  surface_to_surface_frame(point, reported_surface(ray), u, true);
  double grad[3];
  const double n1 = grin_index_at(*g, index_at(after, w), ray, point[0], point[1], point[2], grad);
  const std::int16_t state = ray.grin_state;
  const double grin = ray.grin_index;
  if (ray.grin_state == 0) ray.grin_state = 1;
  saved_grin_index = n;
  ray.grin_index = n1;
  const auto quietly = [&ray](void (*interaction)(const surface_record&, ray_record&), const surface_record& surf) {
    ray_errors_quiet = 1;
    interaction(surf, ray);
    ray_errors_quiet = 0;
  };
  if (s.GSP != 0.0) {
    quietly(diffract_linear_grating, s);
  } else if (s.diffractive_record != nullptr) {
    quietly(diffract_phase_surface, s);
  } else if (s.hologram_record != nullptr) {
    quietly(diffract_hologram, s);
  } else if (kind == medium_reflect || (s.TIR && n != n1)) {
    reflect_about_normal(ray);
  } else if (!refract_between(s, ray, n, n1, false)) {
    ray.grin_state = state;
    ray.grin_index = grin;
    return;
  } else {
    ray.index_in = after;
    ray.medium_in = transmission;
  }
  if (ray.error != 0) return;
  ray.grin_state = 1;
  ray.grin_surface = static_cast<std::int16_t>(u);
}

}  // namespace ray_detail

namespace {

using namespace ray_detail;

struct landing {
  double dist;
  double normal[3];
  double dir[3];
};

// Moves a copy of the ray (point r, vector t in the medium's frame) into the frame of s.
void into_next_frame(const surface_record& s, ray_record& copy) {
  if (copy.reverse) {
    const surface_record& g = surface_array[copy.grin_surface];
    if (g.coordinate_record != nullptr) ray_from_record_frame(*g.coordinate_record, copy, 0);
    if (s.coordinate_record != nullptr) ray_to_decentred_frame(*s.coordinate_record, copy, 0);
    return;
  }
  if (ray_errors_quiet || s.coordinate_record == nullptr) return;
  if (s.global_ref_record != nullptr) ray_from_record_frame(*s.global_ref_record, copy, 0);
  ray_to_decentred_frame(*s.coordinate_record, copy, 0);
}

landing locate(const surface_record& s, const ray_record& ray, const double r[3], const double t[3], double delta) {
  ray_record copy = ray;
  for (int i = 0; i < 3; ++i) {
    copy.pos[i] = r[i];
    copy.dir[i] = t[i];
  }
  copy.pos[2] -= delta;
  into_next_frame(s, copy);
  sag_normal sn;
  surface_sag_normal(s, copy.pos[0], copy.pos[1], sn);
  landing out{};
  out.dist = sn.sag - copy.pos[2];
  for (int i = 0; i < 3; ++i) {
    out.normal[i] = sn.normal[i];
    out.dir[i] = copy.dir[i];
  }
  return out;
}

// A drawing point of the path, in the frame of the medium surface's own decentre and tilt
// when its coordinates return to itself.
void record_point(ray_record& ray, const double r[3]) {
  const std::size_t c = grin_path_points.size();
  if (c == grin_path_points.capacity()) grin_path_points.reserve((c / grin_block) * grin_block + grin_block);
  std::array<double, 3> p = {r[0], r[1], r[2]};
  const surface_record& g = surface_array[ray.grin_surface];
  if (g.return_record != nullptr && g.return_record->ref_surface == ray.grin_surface &&
      g.coordinate_record != nullptr) {
    const decentre_tilt_record& d = *g.coordinate_record;
    if (d.DT >= 1) {
      p[0] -= d.DCX;
      p[1] -= d.DCY;
      p[2] -= d.DCZ;
    }
    if (d.tilt_offset_active)
      for (int i = 0; i < 3; ++i) p[i] -= d.tilt_offset_shift[i];
    const double* m = d.rotation;
    const std::array<double, 3> v = p;
    if (d.rotation_kind == 1) {
      p[1] = m[4] * v[1] + m[5] * v[2];
      p[2] = m[7] * v[1] + m[8] * v[2];
    } else if (d.rotation_kind == 2) {
      for (int j = 0; j < 3; ++j) p[j] = m[3 * j] * v[0] + m[3 * j + 1] * v[1] + m[3 * j + 2] * v[2];
    }
  }
  grin_path_points.push_back(p);
  ray.result[3] = static_cast<double>(c);
}

void log_step(const ray_record& ray, const double r[3], const double t[3]) {
  ray_record& at = grin_step_log->emplace_back(ray);
  for (int i = 0; i < 3; ++i) {
    at.pos[i] = r[i];
    at.dir[i] = t[i] / ray.grin_index;
  }
}

// The medium's own apertures (GRCK): false when the point lies outside them.
bool inside_medium_apertures(const surface_record& g, double x, double y) {
  if (g.ap_check && x * x + y * y > g.AP * g.AP) return false;
  if (g.special_aperture_count > 0 && g.special_apertures != nullptr && special_aperture_test(g, x, y) == 4)
    return false;
  return true;
}

}  // namespace

namespace ray_detail {

void trace_grin_medium(const surface_record& s, ray_record& ray) {
  if (ray.grin_surface < 0 || ray.grin_surface > image_surface) return;
  const surface_record& g = surface_array[ray.grin_surface];
  if (g.grin_record == nullptr) return;
  const grin_record& rec = *g.grin_record;
  if (ray.mode == 3) {
    ray.result[3] = 0.0;
    ray.result[5] = ray.grin_surface;
    grin_path_points.clear();
  }
  const bool forward = !ray.reverse && !ray_errors_quiet;
  const double delta = forward ? s.vertex_z - g.vertex_z : 0.0;
  double r[3] = {ray.pos[0], ray.pos[1], ray.pos[2] + delta};
  double t[3];
  for (int i = 0; i < 3; ++i) t[i] = std::fabs(ray.grin_index) * ray.dir[i];
  ray.segment = 0.0;
  double g0[3];
  grin_gradient(1.0, r[0], r[1], r[2], g0, ray);
  double ab = 2.0 * dot3(t, g0);
  double nsq = ray.grin_index * ray.grin_index;
  landing land = locate(s, ray, r, t, delta);
  double previous = land.dist;
  bool approach = false;
  const double step = std::fabs(rec.step);
  double h = step;
  double path = 0.0;
  for (int count = 1;; ++count) {
    const double n_prev = ray.grin_index;
    double a[3], b[3], c[3], p[3];
    grin_gradient(h, r[0], r[1], r[2], a, ray);
    for (int i = 0; i < 3; ++i) p[i] = r[i] + h * t[i] / 2.0 + h * a[i] / 8.0;
    grin_gradient(h, p[0], p[1], p[2], b, ray);
    for (int i = 0; i < 3; ++i) p[i] = r[i] + h * t[i] + h * b[i] / 2.0;
    grin_gradient(h, p[0], p[1], p[2], c, ray);
    for (int i = 0; i < 3; ++i) {
      r[i] += h * (t[i] + (a[i] + 2.0 * b[i]) / 6.0);
      t[i] += (a[i] + 4.0 * b[i] + c[i]) / 6.0;
    }
    double gr[3];
    grin_gradient(1.0, r[0], r[1], r[2], gr, ray);
    const double n = ray.grin_index;
    if (dot3(t, t) < 1e20) {
      ray.segment += h * (n + n_prev) / 2.0;
      const double len = std::sqrt(dot3(t, t));
      if (len > 0.0)
        for (double& v : t) v *= n / len;
      const double ab1 = 2.0 * dot3(t, gr);
      path += h * ((n * n + nsq) / 2.0 - h * (ab1 - ab) / 12.0);
      ab = ab1;
      nsq = n * n;
      land = locate(s, ray, r, t, delta);
      const double along = dot3(land.normal, land.dir);
      if (approach || std::fabs(land.dist) < step || land.dist * previous <= 0.0) {
        approach = true;
        h = std::fabs(along) > 1e-300 ? land.normal[2] * land.dist / along : 0.0;
      } else {
        previous = land.dist;
        if (ray.mode == 3) record_point(ray, r);
        if (grin_step_log != nullptr) log_step(ray, r, t);
        if (ray.check_apertures && cond_grck && !inside_medium_apertures(g, r[0], r[1])) {
          ray.error = ray_outside_aperture;
          if (ray.mode == 3) ray.result[3] -= 1.0;
          return;
        }
      }
    }
    if (std::fabs(h) < 1e-9) break;
    if (count > 32000) {
      ray.error = ray_missed;
      return;
    }
  }

  // Exit: the ray in the frame of s with its unit direction.
  for (int i = 0; i < 3; ++i) {
    ray.pos[i] = r[i];
    ray.dir[i] = t[i] / ray.grin_index;
  }
  ray.pos[2] -= delta;
  into_next_frame(s, ray);
  for (int i = 0; i < 3; ++i) ray.normal[i] = land.normal[i];
  ray.normal_len2 = 1.0;
  ray.cos_incidence = dot3(ray.dir, ray.normal);
  if (ray.reverse) {
    ray.result[4] = path;
    const bool plane = (s.toric_axis == 2 ? s.CVX : s.CV) == 0.0;
    if (plane) {
      const double x = ray.pos[0], y = ray.pos[1];
      if (ray.segment < -1e-8) {
        ray.error = ray_missed;
      } else if (!s.ap_check) {
        const bool special = s.special_aperture_count > 0 && s.special_apertures != nullptr;
        if (special ? special_aperture_test(s, x, y) == 4 : s.AP > 0.0 && x * x + y * y > s.AP * s.AP)
          ray.error = ray_missed;
      }
    }
    return;
  }
  ray.opl += path;
  if (num_wavelengths >= 3 && ray.index_in != nullptr)
    ray.chroma_path += (ray.index_in[1] - ray.index_in[2]) * ray.segment;
  ray.index_prev = ray.index_in;
  ray.medium_prev = ray.medium_in;
  if (ray.check_apertures) {
    const double x = ray.pos[0], y = ray.pos[1];
    if (s.ap_check && x * x + y * y > s.AP * s.AP) {
      report_ray_failure(ray, ray_outside_aperture);
      return;
    }
    if (s.special_aperture_count > 0) {
      const int result = special_aperture_test(s, x, y);
      if (result == 4 || result == 2) {
        report_ray_failure(ray, result == 4 ? ray_outside_aperture : ray_obscured);
        return;
      }
      if (result == 1) {
        ray.bend_term = 0.0;
        return;
      }
    }
  }
  if (ray.surface >= image_surface) {
    ray.grin_state = -2;
    return;
  }
  exit_grin_medium(s, ray);
}

void exit_grin_medium(const surface_record& s, ray_record& ray) {
  const int w = ray.wavelength;
  const std::int16_t state = ray.grin_state;
  const bool mirror = s.medium_kind == medium_reflect;
  if (!mirror) ray.grin_state = -1;
  const surface_record* medium = &s;
  if (ray_errors_quiet) {
    const surface_record* m = backward_medium_surface(ray.surface);
    if (m != nullptr) medium = m;
  }
  if (medium->grin_record != nullptr && ray_errors_quiet) {
    ray.grin_state = 2;
    enter_grin_medium_of(s, ray, static_cast<int>(medium - surface_array));
  } else if (medium->grin_record != nullptr) {
    ray.grin_state = 2;
    refract_into_grin(s, ray);
  } else if (s.GSP != 0.0) {
    diffract_linear_grating(s, ray);
  } else if (s.diffractive_record != nullptr) {
    diffract_phase_surface(s, ray);
  } else if (s.hologram_record != nullptr) {
    diffract_hologram(s, ray);
  } else if (s.perfect_lens_record != nullptr && !ray_errors_quiet) {
    perfect_lens_interaction(s, ray);
  } else if (mirror) {
    double gamma = 2.0 * dot3(ray.dir, ray.normal);
    ray.bend_term = gamma;
    for (int i = 0; i < 3; ++i) ray.dir[i] -= gamma * ray.normal[i];
    if (!ray.reverse) ray.reversed ^= 1;
    ray.grin_state = state;
  } else {
    if (!refract_between(s, ray, ray.grin_index, index_at(medium->index_after, w), !ray_errors_quiet)) return;
    ray.index_in = medium->index_after;
    ray.medium_in = medium_after(*medium);
  }
  if (ray.error != 0) return;
  if (ray.grin_state == -1) ray.grin_state = -2;
  const double sq = 1.0 - dot3(ray.dir, ray.dir);
  if (sq != 0.0)
    for (int i = 0; i < 3; ++i) ray.dir[i] += ray.dir[i] * sq / 2.0;
}

}  // namespace ray_detail
