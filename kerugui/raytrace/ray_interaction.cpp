#include <cmath>

#include "raytrace/ray_internal.h"

using namespace ray_detail;

namespace {

constexpr double aperture_margin = 1.000001;

void move_along(ray_record& ray, double t) {
  ray.segment = t;
  ray.pos[0] += t * ray.dir[0];
  ray.pos[1] += t * ray.dir[1];
  ray.pos[2] += t * ray.dir[2];
}

bool outside_clear_aperture(const surface_record& s, const ray_record& ray) {
  const double r = aperture_margin * s.AP;
  return s.ap_check && ray.pos[0] * ray.pos[0] + ray.pos[1] * ray.pos[1] > r * r;
}

}  // namespace

namespace ray_detail {

bool iterated_intersection(const surface_record& s, ray_record& ray, double c, double k, bool report) {
  const ray_record start = ray;
  iterate_intersection(s, ray, c, k);
  double lo = 0.0, hi = 0.0;
  bool rejected_outside = false;
  if (ray.error == 0) {
    const int special = s.special_aperture_count > 0 ? special_aperture_test(s, ray.pos[0], ray.pos[1]) : 0;
    const bool outside = outside_clear_aperture(s, ray);
    if (!outside && special == 0) return true;
    const double t = std::fabs(ray.segment);
    rejected_outside = true;
    if (outside || special == 4) {
      lo = 1e-8;
      hi = 0.5 * t;
    } else {
      lo = 1.5 * t;
      hi = 2.5 * t;
    }
  } else if (ray.error == ray_missed || ray.error == -ray_missed) {
    const double d = -(start.dir[0] * start.pos[0] + start.dir[1] * start.pos[1] + start.dir[2] * start.pos[2]);
    lo = d >= 0.0 ? 1e-8 : d;
    hi = d >= 0.0 ? d : -1e-8;
  } else {
    if (report) report_ray_failure(ray, ray.error);
    return false;
  }
  if (lo == hi) hi = lo + 5e-9;
  const ray_record found = ray;
  ray = start;
  ray.segment = 0.0;
  if (bracket_intersection(s, ray, lo, hi) && refine_intersection(s, ray, lo, hi) == 0) {
    const double t = ray.segment;
    ray.pos[0] += t * ray.dir[0];
    ray.pos[1] += t * ray.dir[1];
    ray.pos[2] += t * ray.dir[2];
    ray.segment = start.segment + t;
    ray.error = 0;
    return true;
  }
  if (rejected_outside) {
    ray = found;
    return true;
  }
  if (report) report_ray_failure(ray, ray_missed);
  else ray.error = ray_missed;
  return false;
}

}  // namespace ray_detail

void interact_ray_surface(const surface_record& s, ray_record& ray) {
  if (ray.grin_state == 0) {
    enter_surface_frame(s, ray, 0);
  } else if (ray.probe && ray.grin_surface >= 0 && ray.grin_surface <= image_surface &&
             surface_array[ray.grin_surface].coordinate_record != nullptr) {
    ray_to_decentred_frame(*surface_array[ray.grin_surface].coordinate_record, ray, 0);
  }
  meet_surface(s, ray);
}

namespace ray_detail {

void enter_surface_frame(const surface_record& s, ray_record& ray, int with_differentials) {
  // The global reference is a frame of its own: a GC surface is entered through it even
  // without a decentre of its own, as its placement was made.
  if (s.global_ref_record != nullptr) ray_from_record_frame(*s.global_ref_record, ray, with_differentials);
  if (s.coordinate_record != nullptr) ray_to_decentred_frame(*s.coordinate_record, ray, with_differentials);
}

void meet_surface(const surface_record& s, ray_record& ray) {
  const int here = ray.surface;
  if (ray.mode == 3) ray.result[3] = ray.result[5] = 0.0;
  if (ray.grin_state != 0) {
    trace_grin_medium(s, ray);
    return;
  }
  const double seg0 = here == 1 ? ray.segment : 0.0;

  const int cylinder = s.toric_axis;
  const double c = cylinder == 2 ? s.CVX : s.CV;
  const double conic = cylinder == 2 ? s.CCX : s.CC;
  const double k = conic != 0.0 ? conic * c : 0.0;
  const bool fresnel = s.FRN != 0;
  const bool shaped = s.asphere_record != nullptr || s.table_data != nullptr || s.extra_record != nullptr;
  bool iterate = shaped || fresnel;

  // The quadratic is that of the Fresnel carrier for a Fresnel surface.
  const double qc = fresnel ? s.FCV : c;
  const double qk = fresnel ? (s.FCC != 0.0 ? s.FCC * s.FCV : 0.0) : k;
  const double x = ray.pos[0], y = ray.pos[1], z = ray.pos[2];
  const double kk = ray.dir[0], ll = ray.dir[1], mm = ray.dir[2];

  const bool cylindrical = !fresnel && (cylinder == 1 || cylinder == 2 || s.surface_type == 8);
  const double other = cylinder == 1 ? s.CVX : cylinder == 2 ? s.CV : 0.0;
  bool solved = false;  // met in closed form: the normal follows from the quadratic or plane
  if (cylindrical && (other != 0.0 || s.surface_type == 8)) {
    move_along(ray, -(kk * x + ll * y + mm * z));
    iterate = true;
  } else if (cylindrical || qc != 0.0) {
    double a = 0.0, b = 0.0, cq = 0.0;
    if (cylinder == 1 && cylindrical) {
      a = (1.0 - kk * kk) * qc;
      b = mm - (ll * y + mm * z) * qc;
      cq = (y * y + z * z) * qc - 2.0 * z;
    } else if (cylinder == 2 && cylindrical) {
      a = (1.0 - ll * ll) * qc;
      b = mm - (kk * x + mm * z) * qc;
      cq = (x * x + z * z) * qc - 2.0 * z;
    } else if (s.extra_record != nullptr) {
      b = mm;
      cq = -2.0 * z;
    } else {
      a = qc;
      b = mm - qc * (kk * x + ll * y + mm * z);
      cq = qc * (x * x + y * y + z * z) - 2.0 * z;
    }
    a += qk * mm * mm;
    b -= qk * mm * z;
    cq += qk * z * z;
    const double disc = b * b - a * cq;
    if (disc < 1e-16) {
      const bool from_plane =
          !cylindrical && (s.table_data != nullptr || (ray.mode == 6 && s.surface_type == 5) || cond_tanc);
      if (!from_plane || mm == 0.0) {
        report_ray_failure(ray, ray_missed);
        return;
      }
      move_along(ray, -z / mm);
      iterate = true;
    } else {
      double root = std::sqrt(disc);
      ray.cos_incidence = root;
      const bool flip = cylindrical && qc == 0.0 ? ray.reversed != 0 : (ray.reversed != 0) != (s.ASI != 0);
      if (flip) root = -root;
      double t = 0.0;
      if (std::fabs(b + root) > std::fabs(a)) {
        t = cq / (b + root);
      } else if (std::fabs(a) > 1e-16) {
        t = (b - root) / a;
      } else {
        report_ray_failure(ray, ray_missed);
        return;
      }
      move_along(ray, t);
      solved = true;
      if (extended_aperture_mode && (s.AP > 0.0 || s.special_aperture_count > 0)) {
        const double zi = ray.pos[2];
        const bool beyond_equator = (qc + qk) * zi > 1.0;
        const bool far_branch =
            qk != 0.0 && ((qc < 0.0 && qc + qk > 0.0 && zi > 1e-8) || (qc > 0.0 && qc + qk < 0.0 && zi < -1e-8));
        if (beyond_equator || far_branch) {
          report_ray_failure(ray, ray_missed);
          return;
        }
      }
    }
  } else if (!shaped || fresnel) {
    double t = 0.0;
    if (std::fabs(mm) < 1e-8) {
      if (std::fabs(z) >= 1e-16) {
        // A ray running along a plane surface cannot meet it: a failure like any other,
        // reported in the ray's mode and leaving no results of an earlier ray behind.
        report_ray_failure(ray, ray_missed);
        return;
      }
    } else {
      t = -z / mm;
    }
    ray.cos_incidence = mm;
    move_along(ray, t);
    solved = true;
  } else if (s.extra_record == nullptr) {
    move_along(ray, -(kk * x + ll * y + mm * z));
  } else {
    ray.segment = 0.0;
  }

  if (solved) {
    const double px = ray.pos[0], py = ray.pos[1], pz = ray.pos[2];
    double* n = ray.normal;
    if (qc == 0.0 && !cylindrical) {
      n[0] = 0.0;
      n[1] = 0.0;
      n[2] = 1.0;
    } else {
      n[0] = cylinder == 1 && cylindrical ? 0.0 : -qc * px;
      n[1] = cylinder == 2 && cylindrical ? 0.0 : -qc * py;
      n[2] = 1.0 - qc * pz - qk * pz;
    }
    ray.normal_len2 = qk == 0.0 ? 1.0 : n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  }
  if (iterate && !iterated_intersection(s, ray, c, k, true)) return;

  if (ray.probe) {
    // Probes only look for the intersection; on a plane it must lie ahead and in the aperture.
    if (qc == 0.0 && !cylindrical && !shaped &&
        (ray.segment < -1e-8 ||
         (!s.ap_check && s.AP > 0.0 && ray.pos[0] * ray.pos[0] + ray.pos[1] * ray.pos[1] > s.AP * s.AP)))
      ray.error = ray_missed;
    return;
  }
  if (ray.wall_state != 0) return;

  const int w = ray.wavelength;
  ray.index_prev = ray.index_in;
  ray.medium_prev = ray.medium_in;
  ray.opl += index_at(ray.index_in, w) * ray.segment;
  if (num_wavelengths >= 3 && ray.index_in != nullptr)
    ray.chroma_path += (ray.index_in[1] - ray.index_in[2]) * ray.segment;
  if (here == 1) ray.segment = seg0 + ray.segment;

  if (ray.check_apertures) {
    if (outside_clear_aperture(s, ray)) {
      report_ray_failure(ray, ray_outside_aperture);
      return;
    }
    if (s.special_aperture_count > 0) {
      const int result = special_aperture_test(s, ray.pos[0], ray.pos[1]);
      if (result == 4) {
        report_ray_failure(ray, ray_outside_aperture);
        return;
      }
      if (result == 2) {
        report_ray_failure(ray, ray_obscured);
        return;
      }
      if (result == 1) {
        ray.bend_term = 0.0;
        return;
      }
    }
  }
  if (here >= image_surface) return;
  apply_surface_interaction(s, ray);
}

void apply_surface_interaction(const surface_record& s, ray_record& ray) {
  if (s.grin_record != nullptr) refract_into_grin(s, ray);
  else if (s.GSP != 0.0) diffract_linear_grating(s, ray);
  else if (s.diffractive_record != nullptr) diffract_phase_surface(s, ray);
  else if (s.hologram_record != nullptr) diffract_hologram(s, ray);
  else if (s.perfect_lens_record != nullptr) perfect_lens_interaction(s, ray);
  else refract_or_reflect(s, ray);
}

}  // namespace ray_detail
