// The reference (chief) ray set from typed field and pupil coordinates, traced and listed
// with its image-space data; a variant adds the differential terms of the trace.
#include <cmath>
#include <initializer_list>

#include "base/base.h"
#include "lens/lens.h"
#include "ccl/ccl.h"
#include "raytrace/ray_commands.h"
#include "raytrace/ray_trace.h"

namespace {

constexpr int msg_heading_plain = -3212, msg_heading_differential = -3217, msg_heading_redraw = -3206;
constexpr int msg_field = -3190, msg_pupil = -3191, msg_slopes = -3192, msg_image_point = -3193;
constexpr int msg_flat_reference = -3209;
constexpr int msg_terms_y = -3218, msg_terms_x = -3219, msg_pupil_terms = -3229, msg_field_terms = -3230;

// The user's reference ray kept while a redraw brackets its own between two pair commands.
double saved_settings[5];
bool pair_open = false;

bool flag_set(int flag) { return ccl_flag_test(flag) != 0; }

// Out-of-range notices of the glasses the ray passes.
void print_glass_notices() {
  for (int s = 0; s < image_surface; ++s) {
    const int entry = find_glass_table_entry(surface_array[s].glass_name);
    if (entry >= 0 && glass_table[entry].range_warned) print_glass_notice(surface_array[s].glass_name, s);
  }
}

void print_fields(std::initializer_list<double> values) {
  for (double v : values) print_real_field(v);
}

// Slope derivatives of an afocal system: (M dL - L dM) / M^2 and (M dK - K dM) / M^2 for
// the four pairs of differential-data items given.
void print_afocal_terms(int message, const int (&items)[8]) {
  const double* d = differential_ray_data;
  const double k = chief_ray.dir[0], l = chief_ray.dir[1], m = chief_ray.dir[2];
  const double c = m * m < 1e-40 ? 1.0 : m * m;
  sink::msg_print(message);
  for (int i = 0; i < 4; ++i) {
    const double lateral = i % 2 == 0 ? l : k;
    const double v = (m * d[items[2 * i]] - lateral * d[items[2 * i + 1]]) / c;
    if (i == 3) print_real_line(v);
    else print_real_field(v);
  }
}

void print_differential_terms(bool failed) {
  const double* d = differential_ray_data;
  if (failed) {
    for (const int label : {afocal_mode ? msg_pupil_terms : msg_terms_y, afocal_mode ? msg_field_terms : msg_terms_x}) {
      sink::msg_print(label);
      print_failed_ray_fields(4, true);
    }
    return;
  }
  if (afocal_mode) {
    print_afocal_terms(msg_pupil_terms, {10, 11, 9, 11, 4, 5, 3, 5});
    print_afocal_terms(msg_field_terms, {22, 23, 21, 23, 16, 17, 15, 17});
    return;
  }
  sink::msg_print(msg_terms_y);
  print_fields({d[7], d[6], d[1]});
  print_real_line(d[0]);
  sink::msg_print(msg_terms_x);
  print_fields({d[19], d[18], d[13]});
  print_real_line(d[12]);
}

// failed: the chief ray could not be traced or aimed; every number it would give is then a
// failed field.
void print_listing(int command, const reference_ray_request& r, bool failed) {
  const ray_record& c = chief_ray;
  const auto print_traced = [failed](std::initializer_list<double> values) {
    if (failed) print_failed_ray_fields(static_cast<int>(values.size()), false);
    else print_fields(values);
  };
  const int heading = command == 747   ? msg_heading_plain
                      : command == 748 ? msg_heading_differential
                                       : msg_heading_redraw;
  sink::msg_print(heading);
  if (current_wavelength != 0) sink::print_formatted(" (WAVELENGTH %d)", current_wavelength + 1);
  sink::print_newline();
  print_config_note();
  sink::msg_print(msg_field);
  print_fields({c.fby, c.fbx});
  print_real_line(c.fbz);
  sink::msg_print(msg_pupil);
  print_fields({r.fyrf, r.fxrf});
  print_traced({c.fyrf, c.fxrf});
  sink::print_newline();
  const bool flat_m = std::fabs(c.dir[2]) < 1e-40;
  if (afocal_mode) {
    sink::msg_print(msg_slopes);
    print_traced({flat_m ? 0.0 : c.dir[1] / c.dir[2], flat_m ? 0.0 : c.dir[0] / c.dir[2]});
  } else {
    sink::msg_print(msg_image_point);
    const bool framed = chief_ray_coordinates && c.chief_ray_frame != nullptr;
    print_traced({framed ? c.chief_ray_frame->origin[1] : c.pos[1], framed ? c.chief_ray_frame->origin[0] : c.pos[0]});
  }
  print_traced({c.result[5], c.result[4], c.opl});
  if (!afocal_mode) {
    const double radius = c.dir[2] < 0 ? -c.ref_sphere_radius : c.ref_sphere_radius;
    if (failed) print_failed_ray_field();
    else if (std::fabs(c.ref_sphere_radius) < 9.9e7 && ref_sphere_mode != 0) print_real_field(radius);
    else sink::msg_print(msg_flat_reference);
  }
  sink::print_newline();
  if (command == 748) print_differential_terms(failed);
}

}  // namespace

int reference_ray_listing(int command, reference_ray_request r) {
  print_glass_notices();
  const bool redraw = flag_set(flag_window_rerun);
  if (redraw && command == 750 && pair_open) {
    r.fbx = saved_settings[0];
    r.fby = saved_settings[1];
    r.fbz = saved_settings[2];
    r.fxrf = saved_settings[3];
    r.fyrf = saved_settings[4];
    for (int i = 0; i < 5; ++i) ref_ray_settings[i] = saved_settings[i];
  }
  chief_ray.fbx = r.fbx;
  chief_ray.fby = r.fby;
  chief_ray.fbz = r.fbz;
  if (r.wavelength >= 0) current_wavelength = r.wavelength;
  if (std::fabs(cond_sasd) > 1e-40 && (r.fbx != 0 || r.fby != 0 || r.fbz != 0)) return sasd_off_axis;
  const double arguments[5] = {r.fbx, r.fby, r.fbz, r.fxrf, r.fyrf};
  if (!redraw) {
    for (int i = 0; i < 5; ++i) ref_ray_settings[i] = arguments[i];
  } else if (command == 750) {
    if (!pair_open) {
      for (int i = 0; i < 5; ++i) saved_settings[i] = ref_ray_settings[i];
      for (int i = 0; i < 5; ++i) ref_ray_settings[i] = arguments[i];
    }
    pair_open = !pair_open;
  }
  int status = trace_chief_ray_at(r.fxrf, r.fyrf, command == 748 ? 6 : 0);
  const bool failed = status != 0 || chief_ray.error != 0;
  if (chief_ray.error != 0) {
    if (chief_ray.error == ray_aim_failed) sink::msg_format(ray_aim_failed);
    else sink::msg_format(chief_ray.error, {chief_ray.surface});
    status = status_prepared;
  }
  print_listing(command, r, failed);
  return command == 750 ? 0 : status;
}
