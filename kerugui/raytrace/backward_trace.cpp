// Rays traced backwards from a point of a surface to surface 1, and the two Newton searches
// of wide-angle aiming that find the direction such a ray must have there.
#include <cmath>

#include "raytrace/ray_internal.h"

using namespace ray_detail;

namespace {

constexpr double angle_tolerance = 1.7453292519943297e-7;  // 1e-5 degrees

int sequence_place(int surface) {
  for (std::size_t i = 0; i < surface_sequence.size(); ++i) {
    if (surface_sequence[i] < 0) return -1;
    if (surface_sequence[i] == surface) return static_cast<int>(i);
  }
  return -1;
}

void leave_surface_frame(const surface_record& s, ray_record& ray) {
  if (s.coordinate_record != nullptr) ray_from_decentred_frame(*s.coordinate_record, ray);
  if (s.global_ref_record != nullptr) ray_into_record_frame(*s.global_ref_record, ray);
}

// The intersection with k of a ray running backwards; false after a failure (not reported).
bool back_intersection(const surface_record& k, ray_record& ray) {
  const bool x_profile = k.toric_axis == 2;
  const double c0 = x_profile ? k.CVX : k.CV;
  const double conic = x_profile ? k.CCX : k.CC;
  double m0 = conic != 0.0 ? conic * c0 : 0.0;
  if (k.surface_type == 9 && k.table_data != nullptr && k.table_data->table_kind == 14) m0 = -c0;
  const double c = k.FRN ? k.FCV : c0;
  const double m = k.FRN ? (k.FCC != 0.0 ? k.FCC * k.FCV : 0.0) : m0;
  const bool shaped = k.asphere_record != nullptr || k.table_data != nullptr || k.extra_record != nullptr;
  bool iterate = k.FRN || shaped;
  const double x = ray.pos[0], y = ray.pos[1], z = ray.pos[2];
  const double kk = ray.dir[0], ll = ray.dir[1], mm = ray.dir[2];
  const double other = x_profile ? k.CV : k.CVX;
  double a = 0.0, v = 0.0, w = 0.0, t = 0.0;
  bool quadratic = false, plane = false;
  if (k.toric_axis == 0 && k.surface_type != 8) {
    if (c != 0.0) {
      a = c + m * mm * mm;
      v = mm - c * dot3(ray.pos, ray.dir) - m * mm * z;
      w = c * dot3(ray.pos, ray.pos) - 2.0 * z + m * z * z;
      quadratic = true;
    } else if (shaped) {
      t = std::fabs(mm) >= 1e-8 ? -z / mm : -dot3(ray.pos, ray.dir);
      iterate = true;
    } else {
      if (std::fabs(mm) < 1e-8) {
        ray.error = ray_missed;
        return false;
      }
      t = -z / mm;
      ray.cos_incidence = mm;
      plane = true;
    }
  } else if (other == 0.0 && k.surface_type != 8) {
    const double e = k.toric_axis == 1 ? y : x;
    const double de = k.toric_axis == 1 ? ll : kk;
    const double cross = k.toric_axis == 1 ? kk : ll;
    a = c * (1.0 - cross * cross) + m * mm * mm;
    v = mm - c * (z * mm + e * de) - m * mm * z;
    w = c * (e * e + z * z) - 2.0 * z + m * z * z;
    quadratic = true;
  } else {
    t = -dot3(ray.pos, ray.dir);
    iterate = true;
  }
  if (quadratic) {
    const double disc = v * v - a * w;
    if (disc < 1e-16) {
      if (k.table_data == nullptr || std::fabs(mm) < 1e-40) {
        ray.error = ray_missed;
        return false;
      }
      t = -z / mm;
      ray.cos_incidence = std::fabs(mm);
      iterate = true;
    } else {
      double root = std::sqrt(disc);
      if ((ray.reversed != 0) == (k.ASI != 0)) root = -root;
      ray.cos_incidence = root;
      if (std::fabs(v + root) > std::fabs(a)) {
        t = w / (v + root);
      } else if (std::fabs(a) <= 1e-16) {
        ray.error = ray_missed;
        return false;
      } else {
        t = (v - root) / a;
      }
    }
  }
  ray.segment = t;
  for (int i = 0; i < 3; ++i) ray.pos[i] += t * ray.dir[i];
  if (!k.FRN) {
    double* n = ray.normal;
    if (plane || c == 0.0) {
      n[0] = n[1] = 0.0;
      n[2] = 1.0;
      ray.normal_len2 = 1.0;
    } else {
      n[0] = k.toric_axis == 1 ? 0.0 : -c * ray.pos[0];
      n[1] = k.toric_axis == 2 ? 0.0 : -c * ray.pos[1];
      n[2] = 1.0 - c * ray.pos[2];
      if (m != 0.0) {
        n[2] -= m * ray.pos[2];
        ray.normal_len2 = dot3(n, n);
      } else {
        ray.normal_len2 = 1.0;
      }
    }
  }
  return !iterate || iterated_intersection(k, ray, c0, m0, false);
}

void reflect_at(ray_record& ray) {
  double gamma = 2.0 * dot3(ray.dir, ray.normal);
  if (ray.normal_len2 != 1.0) gamma /= ray.normal_len2;
  ray.bend_term = gamma;
  for (int i = 0; i < 3; ++i) ray.dir[i] -= gamma * ray.normal[i];
  ray.reversed ^= 1;
}

}  // namespace

int step_ray_back(ray_record& ray) {
  if (ray.grin_state == -2) {
    ray.grin_state = 0;
    ray.grin_surface = 0;
  }
  const int place = sequence_place(ray.surface);
  if (place <= 0) return 0;
  const int k = surface_sequence[place - 1];
  if (k < 0) return 0;
  const int from = ray.surface;
  ray.surface = k;
  const surface_record& sk = surface_array[k];
  ray.pos[2] += sk.TH;
  if (sk.return_record != nullptr) {
    ray_into_record_frame(*sk.return_record, ray);
    if (sk.TH > 0.0 && surface_array[from].vertex_z > sk.vertex_z) ray.reversed = 0;
  } else if (sk.BEN && sk.coordinate_record != nullptr && sk.coordinate_record->rotation_kind != 0) {
    ray_undo_bend_rotation(*sk.coordinate_record, ray);
  }
  if (k <= 0) return 0;
  if (ray.mode == 3) ray.result[3] = ray.result[5] = 0.0;
  if (ray.grin_state != 0) {
    const byte_t sense = ray.reversed;
    ray_errors_quiet = 1;
    trace_grin_medium(sk, ray);
    ray_errors_quiet = 0;
    if (ray.error != 0) return ray.error;
    if (ray.grin_state == 2 || ray.reversed != sense) return ray.grin_state;
    ray.grin_state = -2;
    return -2;
  }
  if (!back_intersection(sk, ray)) return ray.error;
  const int w = ray.wavelength;
  ray.index_prev = ray.index_in;
  ray.medium_prev = ray.medium_in;
  ray.opl += ray.segment * index_at(ray.index_in, w);

  const surface_record* medium = backward_medium_surface(k);
  if (medium == nullptr) medium = &sk;
  if (medium->grin_record != nullptr) {
    enter_grin_medium_of(sk, ray, static_cast<int>(medium - surface_array));
    return ray.error != 0 ? ray.error : ray.grin_state;
  }
  const bool diffracts = sk.GSP != 0.0 || sk.diffractive_record != nullptr || sk.hologram_record != nullptr ||
                         sk.perfect_lens_record != nullptr;
  if (diffracts) {
    ray_errors_quiet = 1;
    if (sk.GSP != 0.0) diffract_linear_grating(sk, ray);
    else if (sk.diffractive_record != nullptr) diffract_phase_surface(sk, ray);
    else if (sk.hologram_record != nullptr) diffract_hologram(sk, ray);
    else perfect_lens_interaction(sk, ray);
    ray_errors_quiet = 0;
  } else if (sk.medium_kind == medium_reflect || sk.TIR) {
    reflect_at(ray);
  } else {
    const double n1 = index_at(medium->index_after, w);
    if (index_at(ray.index_in, w) == n1) {
      ray.bend_term = 0.0;
      ray.index_in = medium->index_after;
      ray.medium_in = medium_after(*medium);
      return 0;
    }
    if (!refract_between(sk, ray, index_at(ray.index_in, w), n1, false)) return ray.error;
    ray.index_in = medium->index_after;
    ray.medium_in = medium_after(*medium);
  }
  if (ray.error != 0) return ray.error;
  const double s = 1.0 - dot3(ray.dir, ray.dir);
  if (s != 0.0)
    for (double& d : ray.dir) d += d * s / 2.0;
  return 0;
}

int trace_back_from_surface(ray_record& ray, int b, double u, double v, double p, double q) {
  const byte_t sense = ray.reversed, checks = ray.check_apertures;
  const auto restore = [&]() {
    ray.reversed = sense;
    ray.check_apertures = checks;
    ray.grin_state = 0;
    ray.wall_state = 0;
    ray.probe = 0;
  };
  ray.surface = b;
  ray.reversed = 0;
  ray.error = 0;
  ray.check_apertures = 0;
  ray.opl = ray.chroma_path = 0.0;
  const int place = sequence_place(b);
  for (int i = 0; i < place; ++i) {
    const surface_record& s = surface_array[surface_sequence[i]];
    if (s.medium_kind == medium_reflect || s.TIR) ray.reversed ^= 1;
  }
  const surface_record* medium = backward_medium_surface(b);
  const surface_record& sb = surface_array[b];
  if (medium == nullptr) medium = &sb;
  ray.index_in = ray.index_prev = medium->index_after;
  ray.medium_in = ray.medium_prev = medium_after(*medium);

  const double ap = sb.AP;
  sag_normal sn;
  surface_sag_normal(sb, ap * u, ap * v, sn);
  if (sn.miss) {
    // The saved sense and aperture switch are put back also here: the ray's owner keeps
    // tracing with them.
    report_ray_failure(ray, ray_missed);
    restore();
    return ray.error;
  }
  ray.pos[0] = ap * u;
  ray.pos[1] = ap * v;
  ray.pos[2] = sn.sag;
  for (int i = 0; i < 3; ++i) ray.normal[i] = sn.normal[i];
  ray.normal_len2 = 1.0;
  const double target[3] = {ap * p, ap * q, medium->vertex_z > sb.vertex_z ? ap : -ap};
  double d[3];
  for (int i = 0; i < 3; ++i) d[i] = target[i] - ray.pos[i];
  const double len = std::sqrt(dot3(d, d));
  for (int i = 0; i < 3; ++i) ray.dir[i] = len > 0.0 ? d[i] / len : (i == 2 ? -1.0 : 0.0);
  ray.cos_incidence = dot3(ray.normal, ray.dir);
  if (medium->grin_record != nullptr) {
    enter_grin_medium_of(sb, ray, static_cast<int>(medium - surface_array));
    if (ray.error != 0) {
      restore();
      return ray.error;
    }
  }
  leave_surface_frame(sb, ray);
  int result = 0;
  while (ray.surface >= 2) {
    const int here = ray.surface;
    result = step_ray_back(ray);
    if (ray.error == 0 && ray.surface == here) ray.error = ray_missed;  // not in the tracing order
    if (ray.error != 0) break;
    leave_surface_frame(surface_array[ray.surface], ray);
  }
  if (ray.error == 0)
    for (double& c : ray.dir) c = -c;
  restore();
  return ray.error != 0 ? ray.error : result;
}

namespace {

struct back_search {
  ray_record& ray;
  double px, py;
  bool one_dimensional;
  // Measured values (two) of a backward ray aimed at (p, q); false when the trace failed.
  bool (*measure)(const back_search&, double p, double q, double out[2]);
  double target[2];
  double tolerance[2];
  double h;   // finite object: scale of the object plane
  double z0;  // finite object: object point z
  bool finite;
};

bool measure_finite(const back_search& s, double p, double q, double out[2]) {
  trace_back_from_surface(s.ray, reference_surface, s.px, s.py, p, q);
  if (s.ray.error != 0) return false;
  const ray_record& r = s.ray;
  if (std::fabs(r.dir[2]) < 1e-40) return false;
  const double t = (r.pos[2] + surface_array[0].TH - s.z0) / r.dir[2];
  out[0] = (r.pos[0] - r.dir[0] * t) * s.h;
  out[1] = (r.pos[1] - r.dir[1] * t) * s.h;
  return true;
}

// Out-of-plane angle and angle within the azimuth plane of the field direction.
double azimuth[2];

bool measure_infinite(const back_search& s, double p, double q, double out[2]) {
  trace_back_from_surface(s.ray, reference_surface, s.px, s.py, p, q);
  if (s.ray.error != 0) return false;
  const double k = s.ray.dir[0], l = s.ray.dir[1], m = s.ray.dir[2];
  if (s.one_dimensional) {
    out[0] = 0.0;
    out[1] = std::atan2(l, m);
    return true;
  }
  const double ux = azimuth[0], uy = azimuth[1];
  out[0] = std::asin(std::fmax(-1.0, std::fmin(1.0, uy * k - ux * l)));
  out[1] = std::atan2(ux * k + uy * l, m);
  return true;
}

// Newton search on the aim point (p, q) with difference columns of step 0.001 and a line
// search; 0 on success, else the error.
int run_search(back_search& s, double& p, double& q) {
  double now[2];
  if (!s.measure(s, p, q, now)) return s.ray.error != 0 ? s.ray.error : ray_missed;
  const double dx = s.px < 0.0 ? -0.001 : 0.001, dy = s.py < 0.0 ? -0.001 : 0.001;
  double step[2] = {1e-4, 1e-4};
  for (int iteration = 0; iteration < 16; ++iteration) {
    const double ex = s.target[0] - now[0], ey = s.target[1] - now[1];
    if ((s.one_dimensional || std::fabs(ex) < s.tolerance[0]) && std::fabs(ey) < s.tolerance[1]) return 0;
    double col_x[2] = {0.0, 0.0}, col_y[2] = {0.0, 0.0}, probe[2];
    if (!s.one_dimensional) {
      if (s.measure(s, p + dx, q, probe)) {
        col_x[0] = probe[0] - now[0];
        col_x[1] = probe[1] - now[1];
      } else if (s.measure(s, p - dx, q, probe)) {
        col_x[0] = now[0] - probe[0];
        col_x[1] = now[1] - probe[1];
      } else {
        return s.ray.error;
      }
    }
    if (s.measure(s, p, q + dy, probe)) {
      col_y[0] = probe[0] - now[0];
      col_y[1] = probe[1] - now[1];
    } else if (s.measure(s, p, q - dy, probe)) {
      col_y[0] = now[0] - probe[0];
      col_y[1] = now[1] - probe[1];
    } else {
      return s.ray.error;
    }
    // The columns are differences over the signed steps dx and dy.
    if (s.one_dimensional) {
      if (std::fabs(col_y[1]) > 1e-40) step[1] = ey * dy / col_y[1];
      step[0] = 0.0;
    } else {
      const double det = col_x[0] * col_y[1] - col_y[0] * col_x[1];
      if (std::fabs(det) > 1e-40) {
        step[0] = (ex * col_y[1] - ey * col_y[0]) / det * dx;
        step[1] = (col_x[0] * ey - col_x[1] * ex) / det * dy;
      }
    }
    bool accepted = false;
    for (int trace = 0; trace < 8; ++trace) {
      double next[2];
      const bool ok = s.measure(s, p + step[0], q + step[1], next);
      if (ok && (!s.finite || s.ray.dir[2] > 0.0)) {
        p += step[0];
        q += step[1];
        now[0] = next[0];
        now[1] = next[1];
        accepted = true;
        break;
      }
      if (trace == 7) {
        if (!ok) return s.ray.error;
        return ray_missed;
      }
      const double shrink = s.finite ? 0.5 : 0.8;
      step[0] *= shrink;
      step[1] *= shrink;
    }
    if (!accepted) return ray_missed;
  }
  return ray_missed;
}

void report_search_failure(ray_record& ray, int code) {
  if (ray.reverse) ray.error = code;
  else report_ray_failure(ray, code);
}

}  // namespace

int aim_back_finite_object(ray_record& ray, double x0, double y0, double z0, double px, double py, double& p,
                           double& q) {
  const double th = surface_array[0].TH;
  const double sum = entrance_pupil_distance + th;
  back_search s{ray, px, py, false, measure_finite, {0, 0}, {0, 0}, 0.0, z0, true};
  s.h = std::fabs(sum) > 9.9e7 ? 1.0 / std::fabs(th) : 1.0 / std::fabs(sum);
  s.target[0] = x0 * s.h;
  s.target[1] = y0 * s.h;
  constexpr double tenth_millidegree = 1e-5 * 3.14159265358979323846 / 180.0;
  s.tolerance[0] = (s.target[0] * s.target[0] + 1.0) * tenth_millidegree;
  s.tolerance[1] = (s.target[1] * s.target[1] + 1.0) * tenth_millidegree;
  s.one_dimensional = x0 == 0.0 && px == 0.0 && pupil_symmetry;
  if (s.one_dimensional) p = 0.0;
  const int result = run_search(s, p, q);
  if (result == ray_missed) report_search_failure(ray, ray_missed);
  else if (result != 0) ray.error = result;
  return result;
}

int aim_back_infinite_object(ray_record& ray, double px, double py, double& p, double& q) {
  const double wx = wide_angle_direction[0], wy = wide_angle_direction[1], wz = wide_angle_direction[2];
  back_search s{ray, px, py, false, measure_infinite, {0, 0}, {angle_tolerance, angle_tolerance}, 0.0, 0.0, false};
  if (wx == 0.0) {
    azimuth[0] = 0.0;
    azimuth[1] = 1.0;
    s.one_dimensional = px == 0.0 && pupil_symmetry;
  } else {
    const double len = std::hypot(wx, wy);
    azimuth[0] = wx / len;
    azimuth[1] = wy / len;
  }
  if (s.one_dimensional) p = 0.0;
  s.target[1] = std::atan2(wx * azimuth[0] + wy * azimuth[1], wz);
  const int result = run_search(s, p, q);
  if (result == ray_missed) report_search_failure(ray, ray_missed);
  else if (result != 0) ray.error = result;
  return result;
}
