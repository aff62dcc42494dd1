// The reference (chief) ray of the current field point: aimed at the requested point of the
// reference surface, evaluated at the image, with its reference sphere and image frame.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "raytrace/ray_internal.h"

namespace {

ref_frame chief_frame;
std::vector<pupil_bounds> bounds_table;

void trace_final(ray_record& c, int mode) {
  c.mode = static_cast<byte_t>(afocal_mode ? mode : 6);
  trace_ray(c);
  c.mode = 0;
}

// Newton steps on the chief ray's pupil coordinates with the trace cut at the reference
// surface; false when a trace failed, 31 updates did not converge or the Jacobian was
// singular (which leaves the ray unaimed).
bool newton_chief(ray_record& c, double px, double py) {
  c.fxrf = c.fyrf = 0.0;
  c.mode = 0;
  const int saved_image = image_surface;
  surface_record& rs = surface_array[reference_surface];
  const double saved_th = rs.TH;
  image_surface = reference_surface;
  rs.TH = 0.0;
  const double tx = px * rs.AP, ty = py * rs.AP;
  bool ok = false;
  for (int update = 0;; ++update) {
    trace_ray(c);
    if (c.error != 0) break;
    const double dx = tx - c.pos[0], dy = ty - c.pos[1];
    if (std::fabs(dy) < 1e-8 && std::fabs(dx) < 1e-8) {
      ok = true;
      break;
    }
    if (update == 31) break;
    const double* j = c.result;
    const double det = j[0] * j[3] - j[2] * j[1];
    if (std::fabs(det) < 1e-40) break;
    c.fyrf += (j[0] * dy - j[1] * dx) / det;
    c.fxrf += (j[3] * dx - j[2] * dy) / det;
  }
  image_surface = saved_image;
  rs.TH = saved_th;
  return ok;
}

void fill_default_bounds() {
  const int count = std::max<int>({1, num_wavelengths, wavelength_capacity});
  if (static_cast<int>(bounds_table.size()) < count) bounds_table.resize(count);
  for (pupil_bounds& b : bounds_table) b = {-1.0, 1.0, -1.0, 1.0, 1.0};
  chief_ray.pupil_bounds_table = bounds_table.data();
}

int first_zero_order_doe_surface() {
  for (int s = 1; s < reference_surface && s <= image_surface; ++s) {
    const diffractive_record* d = surface_array[s].diffractive_record;
    if (d != nullptr && (d->doe_kind == 4 || d->doe_kind == 5) && d->doe_option == 0) return s;
  }
  return 0;
}

// The chief ray's image-space frame; also after a failure its origin is set.
void build_chief_frame(ray_record& c, bool traced) {
  c.chief_ray_frame = &chief_frame;
  chief_frame.kind = 0;
  for (int i = 0; i < 3; ++i) {
    chief_frame.origin[i] = c.pos[i];
    c.pos[i] = 0.0;
  }
  if (!traced) return;
  if (c.normal_len2 != 1.0) {
    const double len = std::sqrt(c.normal_len2);
    for (double& n : c.normal) n /= len;
    c.cos_incidence /= len;
    c.normal_len2 = 1.0;
  }
  double s[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  chief_frame.kind = static_cast<byte_t>(direction_to_frame(c.normal[0], c.normal[1], c.normal[2], s));
  for (int i = 0; i < 9; ++i) chief_frame.rotation[i] = s[i];
  ref_frame_rotate(chief_frame, c.dir[0], c.dir[1], c.dir[2]);
}

int trace_chief_ray_from_field(double px, double py, int mode) {
  ray_record& c = chief_ray;
  fill_default_bounds();
  int r = aim_chief_ray(px, py, mode);
  if (r != 0 && !wide_angle_mode && lens_is_plain() == 1) {
    const ray_detail::ray_failure first(c);
    wide_angle_mode = 2;
    reset_ray_aiming();
    const double th = surface_array[0].TH;
    const double fbx = c.fbx, fby = c.fby;
    if (th >= 1e8 && field_angle != 0.0) {
      c.fbx = std::atan2(-fbx * object_height, th) / field_angle;
      c.fby = std::atan2(-fby * object_height, th) / field_angle;
    }
    c.error = 0;
    r = aim_chief_ray(px, py, mode);
    c.fbx = fbx;
    c.fby = fby;
    wide_angle_mode = 0;
    first.keep_over_retry(c);
    if (aiming_model_valid && r == 0) {
      chief_ray_busy = 1;
      trace_final(c, mode);
      if (!afocal_mode) chief_ray_reference_sphere();
      chief_ray_busy = 0;
    }
  }
  if (r == 0 && first_zero_order_doe_surface() != 0) {
    ray_record aimed = c;
    aimed.mode = 7;
    aimed.fxrf = c.pupil_req[0];
    aimed.fyrf = c.pupil_req[1];
    trace_aimed_ray(aimed);
    if (aimed.error == 0) {
      c.pupil_eff[0] = aimed.fxrf;
      c.pupil_eff[1] = aimed.fyrf;
    }
  }
  if (chief_ray_coordinates) build_chief_frame(c, r == 0);
  if (r == 0 && ray_aim_mode == 2) compute_real_pupil_limits();
  return r;
}

}  // namespace

int aim_chief_ray(double px, double py, int mode) {
  ray_record& c = chief_ray;
  c.wavelength = current_wavelength;
  chief_ray_busy = 1;
  ccl_flag_set(flag_chief_ray_valid);
  for (int flag : {flag_spot_diagram_valid, flag_spot_results_valid, flag_spot_store_valid}) ccl_flag_clear(flag);
  c.pupil_req[0] = px;
  c.pupil_req[1] = py;
  bool ok = false;
  if (wide_angle_mode && reference_surface > 1) {
    c.fxrf = px;
    c.fyrf = py;
    trace_final(c, mode);
    ok = c.error == 0;
  } else {
    if (telecentric_mode && std::fabs(surface_array[0].TH) < 1e8) {
      c.fxrf = c.fyrf = 0.0;
      c.error = 0;
      ok = true;
    } else {
      ok = newton_chief(c, px, py);
    }
    if (ok) {
      trace_final(c, mode);
      ok = c.error == 0;
    }
  }
  if (ok) {
    if (!afocal_mode) chief_ray_reference_sphere();
    chief_ray_busy = 0;
    return 0;
  }
  c.pos[0] = c.pos[1] = 0.0;
  c.result[4] = c.result[5] = 0.0;
  c.fxrf = px;
  c.fyrf = py;
  c.opl = 0.0;
  if (!afocal_mode) c.ref_sphere_radius = 1e8;
  // A chief ray that could not be aimed is no reference: the next result that needs one
  // aims it again (and says why it fails), instead of measuring rays against this one.
  ccl_flag_clear(flag_chief_ray_valid);
  chief_ray_busy = 0;
  return ray_aim_failed;
}

int trace_chief_ray() {
  ray_record& c = chief_ray;
  c.fbx = ref_ray_settings[0];
  c.fby = ref_ray_settings[1];
  c.fbz = ref_ray_settings[2];
  c.chief_flags[0] = c.chief_flags[1] = c.chief_flags[2] = 0;
  if (std::fabs(cond_sasd) > 1e-40 && (c.fbx != 0.0 || c.fby != 0.0 || c.fbz != 0.0)) return sasd_off_axis;
  return trace_chief_ray_from_field(ref_ray_settings[3], ref_ray_settings[4], 0);
}

int trace_chief_ray_at(double px, double py, int mode) { return trace_chief_ray_from_field(px, py, mode); }

bool chief_frame_active() {
  return chief_ray_coordinates && chief_ray.chief_ray_frame != nullptr && chief_ray.chief_ray_frame->kind != 0;
}

double chief_frame_cz() { return chief_frame_active() ? chief_ray.chief_ray_frame->rotation[8] : 1.0; }

image_offset chief_ray_point_at_focus(double z) {
  const ray_record& c = chief_ray;
  if (afocal_mode || std::fabs(c.dir[2]) <= 1e-40) return {};
  const double zf = z * chief_frame_cz();
  return {c.dir[0] / c.dir[2] * zf, c.dir[1] / c.dir[2] * zf};
}

void trace_aimed_ray(ray_record& ray) {
  ray.mode = 7;
  aim_ray_at_reference_point(ray, 0.0, 0.0, nullptr);
}
