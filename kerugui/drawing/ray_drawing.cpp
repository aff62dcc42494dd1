// Ray fans drawn into the lens drawing: real rays from one object point spread across the
// pupil, traced surface by surface and drawn through their intersection points, with their
// start in front of the first drawn surface and their end behind the last one.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/base.h"
#include "ccl/ccl.h"
#include "drawing/drawing_state.h"
#include "drawing/solid_model.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

bool arrows_suppressed = false;

namespace {

constexpr int pref_arrow_length = 5, pref_ray_arrows = 125;
constexpr int msg_settings = -2214, msg_surfaces = -2215, msg_view_heading = -2216, msg_view = -2217;

bool has_previous_point = false;
point3 previous_point{};

// A surface that bends no ray: the line runs straight through it.
bool without_effect(int s) {
  const surface_record& r = surface_array[s];
  if (std::fabs(index_after(s, current_wavelength) - index_before(s, current_wavelength)) > 1e-40) return false;
  if (reflects(s) || r.DRW == 3) return false;
  return !(r.hologram_record || r.diffractive_record || r.extra_record || r.aux_record || r.aux_record2 ||
           r.special_aperture_count > 0 || r.DOR != 0 || r.GSP != 0);
}

int first_fan_surface() {
  drawing_surface = -1;
  while (next_drawing_surface()) {
    const int s = drawing_surface;
    if (s < drawing.first_surface) continue;
    if (!drawing_surface_skippable() || surface_array[s].drawing_polygon) return s;
    if (s == 0 && drawing.first_surface == 0) return s;
    if (drawing.mark_stop && s == stop_surface && !(s == drawing.first_surface && surface_array[s].TH < 0)) return s;
  }
  return 0;
}

class fan_painter {
 public:
  explicit fan_painter(double arrow) : arrow_(arrow) {}

  void begin_ray() {
    arrows_suppressed = false;
    has_previous_point = false;
    first_ = true;
  }

  void point(int surface, double x, double y, double z) {
    const point3 g = local_to_global(surface, x, y, z);
    if ((drawing.view_kind == 5 || drawing.view_kind == 6) && cad_output_mode == cad_screen) {
      // Over the solid each segment is cut where the lens hides it.
      if (!first_) solid_view_line(last_, g);
      first_ = false;
      last_ = g;
      return;
    }
    if (first_) {
      cad_polyline_start(g);
      first_ = false;
    } else {
      cad_polyline_vertex(g);
    }
    if (!pref_bool(pref_ray_arrows) || arrows_suppressed) return;
    if (has_previous_point) draw_segment_arrow(g, previous_point, arrow_);
    previous_point = g;
    has_previous_point = true;
  }

 private:
  double arrow_;
  bool first_ = true;
  point3 last_{};
};

// The points a drawing ray recorded on its curved path through a gradient medium on the
// step just taken (in the frame of the medium's surface), or 0 after a straight step.
int gradient_path_points(const ray_record& ray) {
  if (ray.result[5] <= 0) return 0;
  const double last = ray.result[3];
  return static_cast<int>(std::min<double>(static_cast<double>(grin_path_points.size()), last + 1));
}

// Where a drawn ray begins in front of the first drawn surface f, in f's frame: the ray
// reached f from `before`, so the segment runs back along the light's path before f bends
// it, to the plane initial_distance in front of f, never behind the surface; with an
// extended aperture and a near object, from the object point itself.
point3 fan_entry_point(const ray_record& before, const ray_record& at_f, int f) {
  if (rays_drawn_from_object_point(f)) {
    double start[3] = {before.pos[0], before.pos[1], before.pos[2]};
    surface_to_surface_frame(start, before.surface, f, true);
    return {start[0], start[1], start[2]};
  }
  double d[3] = {before.dir[0], before.dir[1], before.dir[2]};
  surface_to_surface_frame(d, before.surface, f, false);
  const double* p = at_f.pos;
  double back = 0;
  if (wide_angle_mode || std::fabs(d[2]) < 0.5) back = -drawing.initial_distance;
  else back = std::min(0.0, -(p[2] + drawing.initial_distance) / d[2]);
  return {p[0] + back * d[0], p[1] + back * d[1], p[2] + back * d[2]};
}

void start_fan_ray(ray_record& ray, double fby, double fbx, double px, double py, int wavelength) {
  ray = ray_record{};
  ray.fby = fby;
  ray.fbx = fbx;
  ray.fxrf = px;
  ray.fyrf = py;
  ray.wavelength = wavelength;
  ray.mode = 3;
  start_ray(ray, &chief_ray);
}

}  // namespace

bool rays_drawn_from_object_point(int f) {
  return extended_aperture_mode && f == 1 && std::fabs(surface_array[0].TH) < 10000;
}

void draw_ray_fan(double fby, double fbx, int count, double first, double last, double fixed, int wavelength,
                  bool fan_in_x) {
  const int f = first_fan_surface();
  // With the object surface drawn, rays from a near object start at their object point; an
  // object at infinity has none to draw, and its rays enter as they would at surface 1.
  const bool from_object = f == 0 && std::fabs(surface_array[0].TH) < infinite_object;
  const int entry = f == 0 && !from_object ? 1 : f;
  double saved_settings[5];
  std::memcpy(saved_settings, ref_ray_settings, sizeof saved_settings);
  ref_ray_settings[0] = fbx;
  ref_ray_settings[1] = fby;
  ref_ray_settings[2] = ref_ray_settings[3] = ref_ray_settings[4] = 0;
  trace_chief_ray();
  const double lo = std::min(first, last), hi = std::max(first, last);
  const double step = count > 1 ? (hi - lo) / (count - 1) : 0.0;
  const double across = fixed + (ray_aim_mode != 0 ? (fan_in_x ? chief_ray.pupil_eff[1] : chief_ray.pupil_eff[0]) : 0);
  if (wavelength < 0 || wavelength >= num_wavelengths) wavelength = 0;
  const int mode = current_drawing_conditions().dlrs;
  const int last_surface = drawing.ray_last_surface;
  double length = drawing.final_distance, reference_path = 0;
  bool reference_ok = false;
  if (count >= 1) {
    ray_record ref{};
    start_fan_ray(ref, fby, fbx, fan_in_x ? lo : across, fan_in_x ? across : lo, wavelength);
    while (ref.error == 0 && ref.surface < last_surface) step_ray_surface(ref);
    if (mode == 1 && ref.error == 0 && std::fabs(ref.dir[2]) > 1e-10) {
      length = drawing.final_distance / ref.dir[2];
      reference_path = ref.opl + length;
      reference_ok = true;
    }
  }
  if (cad_output_mode == cad_dxf) {
    dxf_comment("DRR ray command: ");
    cad_layer = (cad_layer + 1) % cad_layer_count;
  }
  const double arrow = pref_real(pref_arrow_length) > 0 ? pref_real(pref_arrow_length)
                                                        : 0.04 * (drawing.extent_top - drawing.extent_bottom);
  fan_painter painter(arrow);
  for (int k = 0; k < count; ++k) {
    const double t = std::min(lo + k * step, hi);
    ray_record ray{};
    start_fan_ray(ray, fby, fbx, fan_in_x ? t : across, fan_in_x ? across : t, wavelength);
    painter.begin_ray();
    if (ray.error != 0) continue;
    // A ray started in mode 3 keeps its object point, in the object surface's frame.
    if (from_object) painter.point(0, ray.result[0], ray.result[1], ray.result[2]);
    while (ray.error == 0 && ray.surface < last_surface) {
      const ray_record before = ray;
      step_ray_surface(ray);
      if (ray.error == ray_missed || ray.error == ray_off_object_surface) break;
      const int s = ray.surface;
      if (s < f || s > last_surface) continue;
      if (s == entry && !from_object) {
        const point3 start = fan_entry_point(before, ray, entry);
        painter.point(entry, start[0], start[1], start[2]);
      } else {
        const int path = gradient_path_points(ray);
        if (path == 0 && s != last_surface && without_effect(s)) {
          if (ray.error != 0) break;
          continue;
        }
        const int medium = static_cast<int>(ray.result[5]);
        for (int j = 0; j < path; ++j) {
          const auto& p = grin_path_points[static_cast<std::size_t>(j)];
          painter.point(medium, p[0], p[1], p[2]);
        }
      }
      painter.point(s, ray.pos[0], ray.pos[1], ray.pos[2]);
      if (ray.error != 0) break;
    }
    if (ray.error != 0 || ray.surface != last_surface) continue;
    const bool to_image =
        mode == 3 && drawing.last_surface == image_surface - 1 &&
        (current_drawing_conditions().dlls <= 0 || current_drawing_conditions().dlls >= image_surface);
    if (to_image) {
      step_ray_surface(ray);
      if (ray.error != ray_missed) painter.point(ray.surface, ray.pos[0], ray.pos[1], ray.pos[2]);
      continue;
    }
    if (mode == 2) continue;
    double t_end = 0;
    if (mode == 1 && reference_ok) {
      t_end = reference_path - ray.opl;
    } else {
      const double m = ray.dir[2];
      t_end = std::fabs(m) > 1e-10 ? (length - ray.pos[2]) / m : 0.0;
      if (last_surface != image_surface) {
        ray_record further = ray;
        step_ray_surface(further);
        if (further.error == 0 && further.segment * t_end < 0) t_end = -t_end;
      }
    }
    painter.point(last_surface, ray.pos[0] + t_end * ray.dir[0], ray.pos[1] + t_end * ray.dir[1],
                  ray.pos[2] + t_end * ray.dir[2]);
  }
  cad_polyline_end();
  std::memcpy(ref_ray_settings, saved_settings, sizeof saved_settings);
  trace_chief_ray();
}

void draw_fan_through_window(double fby, double fbx, int count, double first, double last, double fixed, int wavelength,
                             bool fan_in_x) {
  if (cad_output_mode == cad_dxf || cad_output_mode == cad_iges) {
    draw_ray_fan(fby, fbx, count, first, last, fixed, wavelength, fan_in_x);
    return;
  }
  if (drawing.view_kind == 6) {
    draw_shaded_lines([&] { draw_ray_fan(fby, fbx, count, first, last, fixed, wavelength, fan_in_x); });
    return;
  }
  gfx_colour(-1);
  shrink_viewport(true);
  set_drawing_user_window();
  draw_ray_fan(fby, fbx, count, first, last, fixed, wavelength, fan_in_x);
  shrink_viewport(false);
}

int draw_default_rays() {
  if (!ccl_flag_test(flag_lens_drawing_valid)) return msg_no_drawing;
  if (cad_output_mode == cad_screen) {
    if (gfx_ensure_output_window() < 0 || !gfx_cur) return 0;
    if (gfx_cur->held) return status_window_held;
  }
  const drawing_conditions_record* dc = drawing_conditions;
  if (!dc) return 0;
  for (int k = 0; k < dc->values[6] && k < dc->ray_sets_allocated; ++k) {
    const drawing_ray_set& b = dc->ray_sets[k];
    if (b.rays <= 0) continue;
    const int wavelength = b.wavelength >= 1 && b.wavelength <= num_wavelengths ? b.wavelength - 1 : current_wavelength;
    // A plan section shows the x-z plane, and the bundles are kept for the y-z plane of the
    // elevation: they are drawn mirrored through the plane x = y (object point, fan axis and
    // the pupil coordinate across the fan), so that the rays lie in the plane of the profiles,
    // on screen and in a CAD file alike.
    const bool plan = drawing.view_kind == 1;
    draw_fan_through_window(plan ? b.field_x : b.field_y, plan ? b.field_y : b.field_x, b.rays, b.pupil_first,
                            b.pupil_last, b.pupil_offset, wavelength, (b.y_fan == 0) != plan);
  }
  return 0;
}

int draw_rays_command() {
  const int action = argument_int(0);
  if (action == 1) {
    sink::msg_print(msg_settings);
    sink::print_newline();
    sink::msg_print(msg_surfaces);
    for (const int s : {drawing.first_surface, drawing.last_surface, drawing.ray_first_surface}) sink::print_number(s);
    sink::print_number(drawing.ray_last_surface);
    sink::print_newline();
    sink::msg_print(msg_view_heading);
    sink::print_newline();
    sink::msg_print(msg_view);
    for (const double v : {static_cast<double>(drawing.view_elevation), static_cast<double>(drawing.view_azimuth),
                           drawing.initial_distance})
      sink::print_number(v);
    sink::print_number(drawing.final_distance);
    sink::print_newline();
    return 0;
  }
  if (action == 2) {
    drawing.initial_distance = argument_double(8);
    drawing.final_distance = argument_double(9);
    ray_record axial{};
    axial.mode = 0;
    start_ray(axial, nullptr);
    while (axial.error == 0 && axial.surface < drawing.ray_last_surface) step_ray_surface(axial);
    if (axial.dir[2] < 0) drawing.final_distance = -drawing.final_distance;
    return 0;
  }
  if (!ccl_flag_test(flag_lens_drawing_valid)) {
    sink::msg_box(msg_no_drawing);
    return 0;
  }
  if (cad_output_mode == cad_screen) {
    if (gfx_ensure_output_window() < 0 || !gfx_cur) return 0;
    if (gfx_cur->held) return status_window_held;
  }
  const double fby = action == 4 ? 0.0 : argument_double(2);
  const double fbx = action == 4 || action == 5 ? argument_double(3) : 0.0;
  const int number = argument_int(10);
  const int wavelength = number >= 1 && number <= num_wavelengths ? number - 1 : current_wavelength;
  draw_fan_through_window(fby, fbx, argument_int(4), argument_double(5), argument_double(6), argument_double(7),
                          wavelength, argument_int(1) != 0);
  return 0;
}
