// The run time's side of the ray and surface-geometry commands: arguments read and checked
// here, the listings done by the ray trace.
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/ray_commands.h"
#include "raytrace/raytrace_builtins.h"
#include "raytrace/ray_trace.h"

#include <cstring>

namespace {

constexpr int slot_reference_ray = 182, slot_single_ray = 183, slot_ray_fan = 184, slot_surface_distance = 257;
constexpr int slot_sag_normal = 258, slot_sag_table = 259, slot_diffraction_period = 260, slot_index_at_point = 261;
// Command 753: a ray from given field and pupil coordinates; 754: from a start point
// (y, x, z) along the direction cosines (L, K, M).
int single_ray_builtin() {
  single_ray_request r{};
  r.normals = argument_int(0) != 0;
  r.global = argument_int(1) != 0;
  r.from_start_point = ccl_command == 754;
  const int tail = r.from_start_point ? 8 : 7;
  if (r.from_start_point) {
    r.start[1] = argument_double(2);
    r.start[0] = argument_double(3);
    r.start[2] = argument_double(4);
    r.direction[1] = argument_double(5);
    r.direction[0] = argument_double(6);
    r.direction[2] = argument_double(7);
  } else {
    r.fby = argument_double(2);
    r.fbx = argument_double(3);
    r.fbz = argument_double(4);
    r.fyrf = argument_double(5);
    r.fxrf = argument_double(6);
  }
  const int wavelength = argument_int(tail);
  r.first = argument_int(tail + 1);
  r.last = argument_int(tail + 2);
  r.number_column = argument_int(tail + 3) != 0;
  if (int s = refuse_outside(wavelength, 0, num_wavelengths)) return s;
  if (int s = refuse_outside(r.first, 0, image_surface)) return s;
  if (int s = refuse_outside(r.last, 0, image_surface)) return s;
  r.wavelength = wavelength == 0 ? current_wavelength : wavelength - 1;
  return single_ray_listing(r);
}

bool given(int i) { return typed_in_call(builtin_argument(i)); }

// The Trr_ variables follow the user's reference ray, so the closing command of a stored
// window command (and of a report line) has the ray to give back. A redraw leaves them be.
void keep_user_reference_ray() {
  if (ccl_flag_test(flag_window_rerun)) return;
  // Settings are kept FBX, FBY, FBZ, FXRF, FYRF; the variables give y before x.
  const struct {
    const char* name;
    int setting;
  } variables[] = {{"trr_fby", 1}, {"trr_fbx", 0}, {"trr_fbz", 2}, {"trr_fyrf", 4}, {"trr_fxrf", 3}};
  for (const auto& v : variables) {
    ccl_variable_ref ref;
    if (!ccl_find_variable(v.name, false, ref) || !(ref.kind & ccl_var_permanent) ||
        (ref.kind & 3) != ccl_type_double || ref.dims != 0 || ref.index >= static_cast<int>(ccl_variables.size()))
      continue;
    std::memcpy(ccl_variables[static_cast<std::size_t>(ref.index)], &ref_ray_settings[v.setting], sizeof(double));
  }
}

// Commands 747, 748 and 750: a given wavelength number outside 1 .. the count means the
// first wavelength.
int reference_ray_builtin() {
  reference_ray_request r{};
  r.fby = argument_double(0);
  r.fbx = argument_double(1);
  r.fbz = argument_double(2);
  r.fyrf = argument_double(3);
  r.fxrf = argument_double(4);
  r.wavelength = -1;
  if (given(5)) {
    const int number = argument_int(5);
    r.wavelength = number < 1 || number > num_wavelengths ? 0 : number - 1;
  }
  const int status = reference_ray_listing(ccl_command, r);
  keep_user_reference_ray();
  return status;
}

int ray_fan_builtin() {
  ray_fan_request r{};
  r.x_fan = argument_int(0) != 0;
  r.direction_is_one = argument_int(0) == 1;
  r.content = argument_int(1);
  r.rays = argument_int(2);
  r.end = argument_double(3);
  r.end_given = given(3);
  r.start = argument_double(4);
  r.fixed = argument_double(5);
  if (int s = refuse_outside(r.content, 0, 2)) return s;
  if (int s = refuse_outside(r.rays, 0, 10000)) return s;
  return ray_fan_listing(r);
}

int surface_distance_builtin() {
  surface_pair_points p{};
  p.surface_a = argument_int(0);
  p.surface_b = argument_int(1);
  p.y_a = argument_double(2);
  p.y_b = argument_double(3);
  p.x_a = argument_double(4);
  p.x_b = argument_double(5);
  const auto valid = [](int s) { return s >= 0 && s <= image_surface; };
  if (!valid(p.surface_a) || !valid(p.surface_b)) {
    sink::msg_format(msg_bad_surface_range, {p.surface_a, p.surface_b});
    return status_prepared;
  }
  return surface_distance_listing(p);
}

int diffraction_period_builtin() {
  const int surface = argument_int(0);
  if (int s = refuse_outside(surface, 0, image_surface)) return s;
  return diffraction_period_listing(surface, argument_double(1), argument_double(2));
}

int sag_table_builtin() {
  const int surface = argument_int(1);
  if (int s = refuse_outside(surface, 0, image_surface)) return s;
  const int status = sag_table_listing(argument_int(0), surface, argument_double(2), argument_double(3),
                                       argument_double(4), argument_double(5));
  return status == 0 ? 0 : ccl_refuse_with_limit(status_above_limit, sag_table_row_limit);
}

int sag_normal_builtin() {
  const int surface = argument_int(0);
  if (int s = refuse_outside(surface, 0, image_surface)) return s;
  return sag_normal_listing(surface, argument_double(1), argument_double(2));
}

// A wavelength number outside 1 .. the count means the first wavelength.
int index_at_point_builtin() {
  const int surface = argument_int(0);
  if (int s = refuse_outside(surface, 0, image_surface)) return s;
  const int number = argument_int(1);
  const int wavelength = number < 1 || number > num_wavelengths ? 0 : number - 1;
  return index_at_point_listing(surface, wavelength, argument_double(2), argument_double(3), argument_double(4));
}

}  // namespace

void register_ray_command_builtins() {
  ccl_builtin_table[slot_reference_ray] = &reference_ray_builtin;
  ccl_builtin_table[slot_single_ray] = &single_ray_builtin;
  ccl_builtin_table[slot_ray_fan] = &ray_fan_builtin;
  ccl_builtin_table[slot_surface_distance] = &surface_distance_builtin;
  ccl_builtin_table[slot_diffraction_period] = &diffraction_period_builtin;
  ccl_builtin_table[slot_sag_table] = &sag_table_builtin;
  ccl_builtin_table[slot_sag_normal] = &sag_normal_builtin;
  ccl_builtin_table[slot_index_at_point] = &index_at_point_builtin;
}
