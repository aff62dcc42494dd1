#include <cmath>
#include <cstring>

#include "raytrace/ray_internal.h"

ray_record chief_ray;
double ref_ray_settings[5];
std::int32_t ref_ray_start_mode = 0;
sag_normal object_point_sag;
double inv_object_distance;
double differential_ray_data[24];
byte_t trace_differentials;
byte_t ray_errors_quiet;
byte_t chief_ray_busy;
byte_t entrance_pupil_start;
ray_message_printer ray_failure_printer;

void reset_ray_trace() {
  std::memset(&chief_ray, 0, sizeof chief_ray);
  std::memset(ref_ray_settings, 0, sizeof ref_ray_settings);
  std::memset(&object_point_sag, 0, sizeof object_point_sag);
  std::memset(differential_ray_data, 0, sizeof differential_ray_data);
  inv_object_distance = 0.0;
  trace_differentials = 0;
  ray_errors_quiet = 0;
  chief_ray_busy = 0;
  entrance_pupil_start = 0;
  ray_failure_printer = nullptr;
  surface_sequence.clear();
  saved_grin_index = 1.0;
  grin_path_points.clear();
  ref_sphere_missed = 0;
  for (double& v : aim_scale) v = 0.0;
  aim_scale[0] = aim_scale[1] = 1.0;
  for (double& v : aim_model_key) v = 0.0;
  aim_model_stale = 1;
  wide_angle_direction[0] = wide_angle_direction[1] = 0.0;
  wide_angle_direction[2] = 1.0;
}

void report_ray_failure(ray_record& ray, int code) {
  ray.error = code;
  if (ray.wall_state != 0 || ray.mode == 4) return;
  if (ray.mode == 1 && !ray_errors_quiet && ray_failure_printer != nullptr)
    ray_failure_printer(code, ray_detail::reported_surface(ray));
  if (ray.mode != 3)
    for (double& r : ray.result) r = 0.0;
}

namespace ray_detail {

bool common_start(ray_record& ray) {
  ray.surface = 0;
  ray.reversed = 0;
  ray.reverse = 0;
  ray.probe = 0;
  ray.error = 0;
  ray.msg_surface_offset = -1;
  ray.return_state = 0;
  ray.grin_state = 0;
  ray.grin_surface = 0;
  ray.wall_state = 0;
  ray.chief_flags[0] = ray.chief_flags[1] = ray.chief_flags[2] = 0;
  ray.grin_index = 1.0;
  ray.intensity = 1.0;
  ray.opd = 0.0;
  ray.pupil_eff[0] = ray.pupil_eff[1] = 0.0;
  switch (ray.mode) {
    case 1:
    case 2:
    case 3: ray.check_apertures = aperture_check ? 1 : 0; break;
    case 4: ray.check_apertures = 1; break;
    case 5:
      // The optimizer's rays: apertures count only while its operand-aperture switch is on.
      ray.check_apertures = aperture_check && opt_conditions && opt_conditions->opt_aperture_check ? 1 : 0;
      break;
    default: ray.check_apertures = 0; break;
  }
  // A lens that is not there, or a wavelength outside the table, cannot be traced: fail
  // the ray instead of reading beyond the arrays.
  if (surface_array == nullptr || image_surface < 1 || ray.wavelength < 0 || ray.wavelength >= num_wavelengths) {
    ray.index_in = ray.index_prev = nullptr;
    ray.medium_in = ray.medium_prev = nullptr;
    report_ray_failure(ray, ray_missed);
    return false;
  }
  const surface_record& object = surface_array[0];
  ray.index_in = ray.index_prev = object.index_after;
  ray.medium_in = ray.medium_prev = medium_after(object);
  return true;
}

// A start point on no curved surface: its normal is the axis.
void put_flat_object_point(double x, double y, double z) {
  object_point_sag.x = x;
  object_point_sag.y = y;
  object_point_sag.sag = z;
  object_point_sag.normal[0] = 0.0;
  object_point_sag.normal[1] = 0.0;
  object_point_sag.normal[2] = 1.0;
  object_point_sag.miss = 0;
}

void keep_object_point(ray_record& ray, double x, double y, double z) {
  if (ray.mode != 3) return;
  ray.result[0] = x;
  ray.result[1] = y;
  ray.result[2] = z;
}

bool place_object_point(ray_record& ray, double& x, double& y, double& z) {
  const surface_record& object = surface_array[0];
  const bool curved = object.CV != 0.0 || object.CVX != 0.0 || object.asphere_record != nullptr ||
                      object.table_data != nullptr || object.extra_record != nullptr;
  if (z == 0.0 && curved) {
    surface_sag_normal(object, x, y, object_point_sag);
    if (object_point_sag.miss) {
      report_ray_failure(ray, ray_off_object_surface);
      return false;
    }
    z = object_point_sag.sag;
  } else {
    put_flat_object_point(x, y, z);
  }
  keep_object_point(ray, x, y, z);
  const decentre_tilt_record* d = object.coordinate_record;
  if (d == nullptr) return true;
  double p[3] = {x, y, z};
  if (d->DT < 0) {
    p[0] += d->DCX;
    p[1] += d->DCY;
    p[2] += d->DCZ;
  }
  if (d->rotation_kind != 0) {
    // Out of the object surface's tilted frame: the columns of R weighted by the components.
    const double* r = d->rotation;
    double* n = object_point_sag.normal;
    if (d->rotation_kind == 1) {
      const double py = r[4] * p[1] + r[7] * p[2], pz = r[5] * p[1] + r[8] * p[2];
      p[1] = py;
      p[2] = pz;
      const double ny = r[4] * n[1] + r[7] * n[2], nz = r[5] * n[1] + r[8] * n[2];
      n[1] = ny;
      n[2] = nz;
    } else {
      const double q[3] = {p[0], p[1], p[2]};
      const double m[3] = {n[0], n[1], n[2]};
      for (int i = 0; i < 3; ++i) {
        p[i] = r[i] * q[0] + r[3 + i] * q[1] + r[6 + i] * q[2];
        n[i] = r[i] * m[0] + r[3 + i] * m[1] + r[6 + i] * m[2];
      }
    }
  }
  if (d->DT != 0 && d->tilt_offset_active)
    for (int i = 0; i < 3; ++i) p[i] += d->tilt_offset_shift[i];
  if (d->DT > 0) {
    p[0] += d->DCX;
    p[1] += d->DCY;
    p[2] += d->DCZ;
  }
  x = p[0];
  y = p[1];
  z = p[2];
  return true;
}

void set_relative_path(ray_record& ray, double x0, double y0, double d, double x1, double y1) {
  // Path to (x1, y1) minus path to the vertex, written so the two lengths never cancel.
  const double a = (x1 - x0) / d, b = (y1 - y0) / d;
  const double a0 = -x0 / d, b0 = -y0 / d;
  ray.segment = (x1 * (a + a0) + y1 * (b + b0)) / (std::sqrt(1.0 + a0 * a0 + b0 * b0) + std::sqrt(1.0 + a * a + b * b));
}

void set_start_path(ray_record& ray) {
  const double* n = surface_array[0].index_after;
  ray.opl = ray.segment * index_at(n, ray.wavelength);
  ray.chroma_path = num_wavelengths >= 3 && n != nullptr ? ray.segment * (n[1] - n[2]) : 0.0;
}

}  // namespace ray_detail

void start_ray_explicit(ray_record& ray) {
  using namespace ray_detail;
  trace_differentials = 0;
  if (!common_start(ray)) return;
  double x = ray.fbx, y = ray.fby, z = ray.fbz;
  double k = ray.fxrf, l = ray.fyrf, m = ray.start_m;
  // A start that is not a number has no path: it fails here, with the start's report,
  // instead of reaching the first surface as a ray that no refraction can bend.
  for (const double v : {x, y, z, k, l, m}) {
    if (!std::isfinite(v)) {
      report_ray_failure(ray, ray_missed);
      return;
    }
  }
  const double t = surface_array[0].TH;
  // From an object at infinity a point 1e20 away would lose every digit of its height on the
  // way to the lens: the ray starts where the fans start theirs, in the plane of surface 1's
  // vertex, at the given height and z from that plane.
  const bool at_infinity = std::fabs(t) > infinite_object;
  if (at_infinity) {
    put_flat_object_point(x, y, z);
    keep_object_point(ray, x, y, z);
  } else if (!place_object_point(ray, x, y, z)) {
    return;
  }

  const double n2 = k * k + l * l + m * m;
  if (n2 < 1e-40) {
    k = 0.0;
    l = 0.0;
    m = 1.0;
  } else if (std::fabs(n2 - 1.0) > 1e-40) {
    const double len = std::sqrt(n2);
    k /= len;
    l /= len;
    m /= len;
  }
  ray.fxrf = ray.dir[0] = k;
  ray.fyrf = ray.dir[1] = l;
  ray.start_m = ray.dir[2] = m;

  ray.pos[0] = x;
  ray.pos[1] = y;
  ray.segment = 0.0;
  ray.opl = 0.0;
  ray.chroma_path = 0.0;
  const double d = t - z;
  inv_object_distance = d != 0.0 ? 1.0 / d : 0.0;
  ray.pos[2] = at_infinity ? z : -d;
}
