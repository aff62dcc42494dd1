// The lens-drawing command: decides the surface range, the distances in front of and behind
// it, the view and the scale, fits the picture into the window, draws it and keeps the text
// that redraws it; its short form `draw`; and the command that draws points, lines, markers
// and texts into the drawing shown.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "drawing/drawing_state.h"
#include "drawing/iges_writer.h"
#include "drawing/solid_model.h"
#include "graphics/graphics.h"
#include "graphics/whole_window.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

// Turns the arguments of the drawing command and the stored drawing conditions into a lens
// picture, on screen or in a CAD export. run_draw_lens settles the range, distances, shifts and
// view in the shared `drawing` state, then builds the view matrix and the global coordinates, and
// draws after that. On screen the extent and the scale are worked out before the user window is
// set, because that window is computed from both. A repeat of the last view and the command that
// adds points and texts reuse this state, so they depend on an earlier drawing having filled it.
// draw_lens_by_kind translates its own arguments and runs the full command as a nested call.
lens_drawing_state drawing;

namespace {

constexpr int pref_graphics_scale = 0, pref_current_scale = 1, pref_axes = 41, pref_labels = 42, pref_autoclear = 45;
constexpr int msg_last_below_one = -2260, msg_surface_outside = -3877;
constexpr int msg_not_for_cad = -2208, msg_scale_bar = -2220, msg_text = -2218;
constexpr int command_draw_lens = 853;
constexpr double assumed_mm_per_pixel = 0.375;

// A zero number stands for "not given". The defaulted flags exist because a typed 0 and an omitted
// value differ for distances and shifts. They start true, so a CAD export, which reads none of
// these arguments, takes them from the drawing conditions.
struct draw_arguments {
  int kind = 0, option = 0, all = 0, first = 0, last = 0;
  double initial = 0, final = 0, shift_h = 0, shift_v = 0, scale = 0;
  bool initial_defaulted = true, final_defaulted = true, shift_h_defaulted = true, shift_v_defaulted = true;
};

// An argument missing altogether counts as defaulted, like one whose origin is not 0.
bool defaulted(int i) {
  const ccl_value* v = builtin_argument(i);
  return !v || v->origin != 0;
}

// A drawing that cannot be made: on the screen the box the lens drawing shows; in a CAD export
// the refusal is prepared as the export's own error, so that its report names the reason
// under the command's name rather than beside an error that says only that it failed.
// A refused drawing is the command's error, on screen as in an export: the run time shows it
// under the command's name and the command fails.
int refuse_drawing(int message, message_args args) {
  // draw_lens_by_kind reads this flag after its nested call, so that a refused picture is neither
  // kept as the redraw command nor followed by rays.
  drawing.drawing_failed = true;
  sink::msg_format(message, args);
  return status_prepared;
}

// A surface number the lens does not have names no range: 0 asks for the automatic one, and
// the image surface ends the drawing before it. Every drawing and export reads its range
// here; a first surface past the last one is the range check's own. True after the refusal.
bool surface_range_refused(const draw_arguments& a) {
  // With the image at surface 8, a last surface of 8 passes and is later cut to 7, while 9 is
  // refused. A first surface of 9 passes here and fails the caller's test of first against last.
  const bool first_outside = a.first < 0, last_outside = a.last < 0 || a.last > image_surface;
  if (!first_outside && !last_outside) return false;
  (void)refuse_drawing(msg_surface_outside, {first_outside ? "The first surface" : "The last surface", 0, image_surface,
                                       first_outside ? a.first : a.last});
  return true;
}

// The same argument position means different things in each output mode: position 2 is the
// all-surfaces switch on screen and for DXF, but the first surface for IGES.
draw_arguments read_arguments() {
  draw_arguments a;
  a.kind = argument_int(0);
  a.option = argument_int(1);
  if (cad_output_mode == cad_dxf) {
    a.all = argument_int(2);
    a.first = argument_int(3);
    a.last = argument_int(4);
  } else if (cad_output_mode == cad_iges) {
    a.first = argument_int(2);
    a.last = argument_int(3);
  } else {
    a.all = argument_int(2);
    a.initial = argument_double(3);
    a.final = argument_double(4);
    a.first = argument_int(5);
    a.last = argument_int(6);
    a.shift_h = argument_double(7);
    a.shift_v = argument_double(8);
    // The tenth argument is looked at only when ten were passed; a shorter call gets 0, which asks
    // for no particular scale.
    a.scale = ccl_nargs >= 10 ? argument_double(9) : 0.0;
    a.initial_defaulted = defaulted(3);
    a.final_defaulted = defaulted(4);
    a.shift_h_defaulted = defaulted(7);
    a.shift_v_defaulted = defaulted(8);
  }
  return a;
}

// Decides whether surface 1 can be left out of an automatic range: it must not change the index,
// reflect, or carry any of the special records tested here, and neither the arguments nor the
// marked stop may need it.
bool plain_dummy_first_surface(const draw_arguments& a, const drawing_conditions_view& dc) {
  const surface_record& obj = surface_array[0];
  const surface_record& s1 = surface_array[1];
  if (image_surface < 1) return false;
  if (s1.marker_bytes[0] == 1 || s1.DRW == 3) return false;
  if (a.option == 1 || a.all == 1 || reflects(1)) return false;
  // The tolerance lies far below double precision, so the two indices must divide to exactly 1.
  if (std::fabs(index_after(0, current_wavelength) / index_after(1, current_wavelength) - 1) > 1e-40) return false;
  if (s1.hologram_record || s1.diffractive_record || s1.extra_record || s1.aux_record || s1.aux_record2 ||
      s1.perfect_lens_record || s1.special_aperture_count > 0 || (s1.DOR != 0 && s1.GSP != 0) || s1.grin_record ||
      s1.drawing_polygon)
    return false;
  // At least three surfaces after the object are needed: with the image at 2, starting at surface
  // 2 and ending at 1 would leave an empty range.
  if (s1.group_kind == 1 || (dc.dlas != 0 && stop_surface == 1) || image_surface < 3) return false;
  (void)obj;
  return true;
}

// The object surface opens the range only when its DRW is 3; otherwise the drawing starts at 1, or
// at 2 when surface 1 adds nothing to it.
int automatic_first_surface(const draw_arguments& a, const drawing_conditions_view& dc) {
  if (surface_array[0].DRW == 3) return 0;
  return plain_dummy_first_surface(a, dc) ? 2 : 1;
}

// Half the aperture radius of a surface, or a quarter of the spread of its clear apertures.
double half_aperture(int s) {
  const surface_record& r = surface_array[s];
  // The sign of AP does not matter: -10 gives 5. Only a zero AP falls through to the special
  // apertures.
  double v = std::fabs(r.AP) / 2;
  if (v != 0) return v;
  double lo = 1e300, hi = -1e300;
  for (int k = 0; k < r.special_aperture_count; ++k) {
    const special_aperture& a = r.special_apertures[k];
    if (a.sa_option != 4) continue;
    // From 3 upwards sa_kind is itself the number of y values to scan; smaller kinds are read as
    // two.
    const int count = a.sa_kind >= 3 ? a.sa_kind : 2;
    for (int i = 0; i < count; ++i) {
      lo = std::min(lo, a.sa_y[i]);
      hi = std::max(hi, a.sa_y[i]);
    }
  }
  // The limits start crossed, so a surface without a matching aperture yields 0. Values from -6 to
  // 10 give 16 / 4 = 4.
  return hi >= lo ? (hi - lo) / 4 : 0.0;
}

// Needs first_surface and last_surface to be set already. For both distances a nonzero value from
// the conditions replaces an omitted argument, a nonzero typed value is used as it stands, and
// anything else is derived from the apertures.
void decide_distances(const draw_arguments& a, const drawing_conditions_view& dc) {
  ray_record axial{};
  axial.mode = 0;
  // The axial ray is traced to the last surface just for its direction there, which sets the sign
  // of the final distance at the end.
  start_ray(axial, nullptr);
  while (axial.error == 0 && axial.surface < drawing.last_surface) step_ray_surface(axial);

  const int f = drawing.first_surface;
  double initial = 0;
  bool from_conditions = false;
  if (a.initial_defaulted && std::fabs(dc.dlid) > 1e-40) {
    initial = dc.dlid;
    from_conditions = true;
  } else if (!a.initial_defaulted && a.initial != 0) {
    initial = a.initial;
  } else {
    // Half the aperture is enough unless the surface curves back further than that at AP. With AP
    // 10 the start is 5; a sag of -7 there makes it 12, while a sag of -3 leaves it at 5.
    initial = half_aperture(f);
    const double sag = surface_sag(f, 0, surface_array[f].AP);
    if (sag < 0 && -sag > initial) initial += -sag;
  }
  // Rays that start at the object point need the full object distance, which overrides even a
  // typed value but gives way to one from the conditions.
  if (!from_conditions && rays_drawn_from_object_point(f)) initial = surface_array[0].TH;
  drawing.initial_distance = f == 0 ? 0.0 : initial;

  const int l = drawing.last_surface;
  double final = 0;
  if (a.final_defaulted && std::fabs(dc.dlfd) > 1e-40) {
    final = dc.dlfd;
  } else if (!a.final_defaulted && a.final != 0) {
    final = a.final;
  } else {
    final = half_aperture(l);
    // Before the image the automatic distance stops at the image plane: a half aperture of 12 with
    // thicknesses 8 and 0.5 gives 8.5.
    if (l == image_surface - 1)
      final = std::min(final, std::fabs(surface_array[l].TH + surface_array[image_surface].TH));
  }
  // Ray end 3 carries the rays to the image whatever was typed, provided the drawing ends just
  // before the image and the conditions do not name an earlier last surface.
  if (dc.dlrs == 3 && l == image_surface - 1 && (dc.dlls <= 0 || dc.dlls >= image_surface))
    final = surface_array[l].TH + surface_array[image_surface].TH;
  // After an odd number of mirrors the light runs towards negative z, so a positive distance is
  // turned round to follow it: 8.5 becomes -8.5. A value already negative is kept.
  if (axial.error == 0 && axial.dir[2] < 0 && final > 0) final = -final;
  drawing.final_distance = final;
}

// Kinds and view numbers are two separate codes, and the rest of the file tests the view number.
// Unlisted kinds, among them a repeat with no earlier view to repeat, end as view 2. Views 1 and 2
// fix the arc mode at 4; the others take it from the conditions.
void choose_view(int kind, const drawing_conditions_view& dc) {
  int view = 2, arc = 4;
  switch (kind) {
    case 2: view = 1; break;
    case 3:
      view = 3;
      arc = dc.dlap;
      break;
    case 4:
      view = 5;
      arc = dc.dlap;
      break;
    case 5:
      view = 4;
      arc = dc.dlap;
      break;
    case 12:
      view = 6;
      arc = dc.dlap;
      break;
    default: break;
  }
  drawing.view_kind = view;
  drawing.arc_mode = arc;
}

// Each mode changes one end of the default range 0 to 27: mode 2 gives 9 to 27, mode 3 gives 0 to
// 36. Mode 4, used by the flat views, collapses it to the single step 0.
void set_arc_steps() {
  drawing.arc_first_step = 0;
  drawing.arc_last_step = 27;
  switch (drawing.arc_mode) {
    case 1: drawing.arc_last_step = 18; break;
    case 2: drawing.arc_first_step = 9; break;
    case 3: drawing.arc_last_step = 36; break;
    case 4: drawing.arc_last_step = 0; break;
    default: break;
  }
}

void set_view_angles(const drawing_conditions_view& dc) {
  switch (drawing.view_kind) {
    case 4:
    case 5:
    case 6:
      drawing.view_elevation = dc.dlva;
      drawing.view_azimuth = dc.dlha;
      break;
    case 1:
      drawing.view_elevation = 90;
      drawing.view_azimuth = -90;
      break;
    case 3:
      drawing.view_elevation = 0;
      drawing.view_azimuth = -180;
      break;
    default: drawing.view_elevation = 0; drawing.view_azimuth = -90;
  }
}

// True when the viewport covers the full unit square, so that a window shared by several pictures
// does not get one of them as its redraw command.
bool whole_viewport() {
  gfx_view_rect v;
  gfx_window(2, 1, v);
  return std::fabs(v.x_min) < 1e-40 && std::fabs(v.y_min) < 1e-40 && std::fabs(v.x_max - 1) < 1e-40 &&
         std::fabs(v.y_max - 1) < 1e-40;
}

// An absent or non-numeric argument becomes an empty string; the caller still writes its comma, so
// the later arguments keep their positions.
std::string argument_text(int i) {
  const ccl_value* v = builtin_argument(i);
  if (!v) return "";
  if (v->type == ccl_type_int) return std::to_string(v->value.i);
  if (v->type == ccl_type_double) return sink::format_number(v->value.d, 2, 0);
  return "";
}

// Must run before the drawing, because fit_scale sets the graphics scale preference back to 0 and
// the text has to carry the old value. Arguments 1, 0, 0 give "draw_lens 1, 0,
// 0;draw_default_rays;". An empty result means that nothing is to be stored.
std::string redraw_text() {
  if (ccl_flag_test(flag_window_rerun) || ccl_flag_test(flag_nested_drawing)) return {};
  if (!pref_bool(pref_autoclear) || !whole_viewport()) return {};
  std::string text;
  if (pref_real(pref_graphics_scale) != 0)
    text = "stp gsca " + sink::format_number(pref_real(pref_graphics_scale), 2, 0) + ";";
  text += "draw_lens";
  for (int i = 0; i < ccl_nargs; ++i) text += (i == 0 ? " " : ", ") + argument_text(i);
  return text + ";draw_default_rays;";
}

void clear_and_fit_unit_window() {
  if (pref_bool(pref_autoclear)) gfx_clear(1);
  // Labels take the top 12 percent of the viewport. The fraction stays in the state because the
  // matching shrink_viewport(false) divides by it.
  drawing.viewport_fraction = pref_bool(pref_labels) ? 0.88 : 1.0;
  shrink_viewport(true);
}

// Scale from the extent and the window's size in millimetres; the scale-bar correction c.
double fit_scale(double scale_argument) {
  const graphics_window_record& w = *gfx_cur;
  double aspect = 0.625, width_mm = 1, height_mm = 1, m = -1;
  if (w.width_px > 0 && w.height_px > 0) {
    gfx_view_rect v;
    gfx_window(2, 1, v);
    // 800 pixels across a full viewport count as 300 mm, and 500 pixels down as 187.5 mm, an
    // aspect of 0.625.
    width_mm = w.width_px * (v.x_max - v.x_min) * assumed_mm_per_pixel;
    height_mm = w.height_px * (v.y_max - v.y_min) * assumed_mm_per_pixel;
    aspect = height_mm / width_mm;
    m = 1.6 * (v.x_max - v.x_min) / (v.y_max - v.y_min);
  }
  const double ew = drawing.extent_right - drawing.extent_left;
  const double eh = drawing.extent_top - drawing.extent_bottom;
  const double r = eh != 0 ? std::fabs(ew / eh) : 1e40;
  double c = 1;
  // The direction that fills up first sets the scale. With the 300 by 187.5 mm window, an extent
  // of 50 by 20 units, an extent_aspect of 0.4 and 1 mm units, the width decides and the scale is
  // 300 / 50 = 6. A zero extent gets 1e40 instead of a division by zero.
  if (aspect > drawing.extent_aspect) {
    drawing.drawing_scale = ew == 0 ? 1e40 : width_mm / (lens_unit_mm * ew);
    c = m > 0 && r > m ? 1 : m / r;
  } else {
    drawing.drawing_scale = eh == 0 ? 1e40 : height_mm / (lens_unit_mm * eh);
    c = m > 0 && m > r ? m / r : 1;
  }
  // A scale argument takes the same path as a scale preset in the preference, and replaces it.
  if (scale_argument != 0) set_pref_real(pref_graphics_scale, scale_argument);
  const double fixed = pref_real(pref_graphics_scale);
  if (fixed != 0) {
    set_pref_real(pref_current_scale, fixed);
    // Chosen so that, with c equal to 1, the user window becomes ten times the fixed scale wide.
    // For a width of 50, a scale of 6 and a fixed scale of 2 this gives 300 / 20 = 15;
    // drawing_user_window then shrinks 50 by 6 / 15 to 20, and the scale bar reads 2.
    drawing.window_scale = std::fabs(ew * c * drawing.drawing_scale) / (10 * fixed);
    // The fixed scale serves one drawing. Clearing it lets the next one fit itself again, while
    // scale_fixed keeps this one for repeats and additions.
    set_pref_real(pref_graphics_scale, 0);
    drawing.scale_fixed = true;
    return 0;
  }
  // The extent fills 90 percent of the window, which leaves a margin around the lens.
  drawing.window_scale = 0.9 * drawing.drawing_scale;
  return 1;
}

// Reads the user window back, so set_drawing_user_window must have run. The bar is a tenth of the
// window's width and its text gives that length.
void draw_scale_bar() {
  gfx_view_rect u;
  gfx_window(2, 0, u);
  const double W = u.x_max - u.x_min, H = u.y_max - u.y_min;
  gfx_move(u.x_min + 0.02 * W, u.y_max - 0.075 * H);
  gfx_draw_rel(0.1 * W, 0);
  // Half a tick down, then a whole tick up, centres the end mark on the bar; the same is done at
  // the left end below.
  gfx_move_rel(0, -0.01 * W);
  gfx_draw_rel(0, 0.02 * W);
  gfx_move(u.x_min + 0.02 * W, u.y_max - 0.075 * H - 0.01 * W);
  gfx_draw_rel(0, 0.02 * W);
  gfx_move(u.x_min + 0.07 * W, u.y_max - 0.05 * H);
  gfx_text_font(4, 0);
  gfx_text_size(1.2, 0, 0);
  gfx_text_out(format_message(sink::msg_text(msg_scale_bar), {sink::format_number(0.1 * W, 6, 0)}));
}

// The shaded solid frames itself in its OpenGL list; a scale given here is its fixed scale.
void draw_shaded_on_screen(const draw_arguments& a) {
  clear_and_fit_unit_window();
  if (a.scale != 0) set_pref_real(pref_graphics_scale, a.scale);
  build_solid_model();
  if (pref_bool(pref_labels)) draw_lens_labels();
  shrink_viewport(false);
}

void draw_on_screen(const draw_arguments& a) {
  if (drawing.view_kind == 6) return draw_shaded_on_screen(a);
  clear_and_fit_unit_window();
  bool automatic = true;
  // A repeat keeps the extent and a fixed scale from the drawing before and skips the fitting, so
  // a scale argument has no effect here.
  if (drawing.same_view) {
    if (!drawing.scale_fixed) drawing.window_scale = 0.9 * drawing.drawing_scale;
    automatic = !drawing.scale_fixed;
  } else {
    lens_drawing_extent();
    automatic = fit_scale(a.scale) != 0;
  }
  if (pref_bool(pref_labels)) draw_lens_labels();
  set_drawing_user_window();
  if (pref_bool(pref_axes)) draw_scale_bar();
  // With a fixed scale, fit_scale has already stored the current scale; otherwise it is the length
  // of the scale bar.
  if (automatic) {
    gfx_view_rect u;
    gfx_window(2, 0, u);
    set_pref_real(pref_current_scale, 0.1 * (u.x_max - u.x_min));
  }
  if (drawing.view_kind == 5) build_solid_model();
  else draw_lens_surfaces();
  if (drawing.mark_stop) {
    const int saved = gfx_cur->colour;
    gfx_colour(1);
    draw_aperture_stop_marker();
    gfx_colour(saved);
  }
  shrink_viewport(false);
}

// An empty text leaves the window's stored command as it is, which lets draw_lens_by_kind put its
// own there.
void store_redraw(const std::string& text) {
  if (text.empty() || !gfx_cur) return;
  gfx_store_redraw_command(*gfx_cur, text);
  if (gfx_set_title_hook) gfx_set_title_hook(gfx_output_window, "Lens Drawing");
}

int draw_into_lens_drawing() {
  if (!ccl_flag_test(flag_lens_drawing_valid)) {
    sink::msg_box(msg_no_drawing);
    return 0;
  }
  arrows_suppressed = true;
  if (cad_output_mode >= cad_dxf) {
    sink::msg_box(msg_not_for_cad);
    return 0;
  }
  if (gfx_ensure_output_window() < 0 || !gfx_cur) return 0;
  if (gfx_cur->held) return status_window_held;
  // Uses the fraction left by the last drawing, so that additions land in the same part of the
  // window. It also resets the user window, which is why that is set again below.
  shrink_viewport(true);
  if (!drawing.scale_fixed) drawing.window_scale = 0.9 * drawing.drawing_scale;
  set_drawing_user_window();
  // Each call brings one point, so the point before has to outlive the call for a solid view to
  // join the two.
  static point3 previous{};
  switch (argument_int(0)) {
    case 10: gfx_marker(argument_int(6), argument_double(8)); break;
    case 8:
      gfx_colour(-1);
      if (argument_double(7) > 1e-40) gfx_text_size(argument_double(7), 0, 0);
      gfx_text_out(format_message(sink::msg_text(msg_text), {text_of(builtin_argument(5))}));
      break;
    default: {
      // Leaves the switch instead of returning, so that the viewport is still widened again at the
      // end.
      const int s = argument_int(4);
      if (s < 0 || s > image_surface) break;  // a surface the lens does not have
      const point3 p = local_to_global(s, argument_double(1), argument_double(2), argument_double(3));
      // Code 9 starts a new line: a solid view just moves to the point, the other views open a
      // polyline. Any other code reaching here joins the point to the line so far.
      if (drawing.view_kind == 5 && argument_int(0) != 9) solid_view_line(previous, p);
      else if (drawing.view_kind != 5) argument_int(0) == 9 ? cad_polyline_start(p) : cad_polyline_vertex(p);
      previous = p;
      if (drawing.view_kind == 5) solid_view_move(p);
      gfx_flush(0);
    }
  }
  shrink_viewport(false);
  return 0;
}

}  // namespace

// The array places read here are those the conditions sheet writes through int_field and
// real_field; a change of order must be made in both.
drawing_conditions_view current_drawing_conditions() {
  drawing_conditions_view v{};
  const drawing_conditions_record* dc = drawing_conditions;
  // Without a record the range, distances and shifts stay 0, which selects the automatic values,
  // while the view angles still get usable defaults.
  if (!dc) {
    v.dlva = 30;
    v.dlha = 240;
    v.dlpp = 41;
    v.dlhr = 1;
    return v;
  }
  v.dlid = dc->leading[0];
  v.dlfd = dc->leading[1];
  v.dlxs = dc->leading[2];
  v.dlys = dc->leading[3];
  v.dlva = dc->values[0];
  v.dlha = dc->values[1];
  v.dlap = dc->values[2];
  v.dlri = dc->values[3];
  v.dlsp = dc->values[4];
  v.dlrs = dc->values[5];
  v.dlnf = dc->values[6];
  v.dlcv = dc->after[0];
  v.dlav = dc->after[1];
  v.dlfs = dc->after[2];
  v.dlls = dc->after[3];
  v.dlpp = dc->after[4];
  v.dlas = dc->flags[0];
  v.dlhr = dc->flags[1];
  return v;
}

void set_cad_coordinate_mode(int mode) {
  if (drawing_conditions) drawing_conditions->after[0] = mode;
}

// Calls must come in pairs with viewport_fraction unchanged between them: at 0.88 a full height
// goes to 0.88 and back to 1, but two shrinks in a row would leave 0.7744. The user window is left
// as the unit square.
void shrink_viewport(bool shrink) {
  gfx_view_rect unit{0, 1, 0, 1, 0};
  gfx_window(1, 0, unit);
  gfx_view_rect v;
  gfx_window(2, 1, v);
  const double f = drawing.viewport_fraction > 0 ? drawing.viewport_fraction : 1.0;
  v.y_max = v.y_min + (shrink ? f : 1 / f) * (v.y_max - v.y_min);
  gfx_window(1, 1, v);
}

// The extent is widened by drawing_scale over window_scale: an automatic fit gives 1 / 0.9, so a
// half width of 25 becomes about 27.8. A positive shift moves the window's centre down or left,
// and so the picture up or right.
gfx_view_rect drawing_user_window() {
  const double ratio = drawing.window_scale == 0 ? 1.0 : drawing.drawing_scale / drawing.window_scale;
  const double cx = (drawing.extent_left + drawing.extent_right) / 2 - drawing.shift_h;
  const double cy = (drawing.extent_bottom + drawing.extent_top) / 2 - drawing.shift_v;
  double hw = (drawing.extent_right - drawing.extent_left) / 2 * ratio;
  double hh = (drawing.extent_top - drawing.extent_bottom) / 2 * ratio;
  // Written as a negated test so that a NaN width is replaced too, not just zero or a negative
  // one.
  if (!(hw > 0)) hw = 1;
  if (!(hh > 0)) hh = 1;
  return {cx - hw, cx + hw, cy - hh, cy + hh, 1};
}

void set_drawing_user_window() {
  gfx_view_rect u = drawing_user_window();
  gfx_window(1, 0, u);
}

// Serves two commands and tells them apart by ccl_command.
int run_draw_lens() {
  if (ccl_command == command_draw_into) return draw_into_lens_drawing();
  if (cad_output_mode == cad_screen) {
    if (gfx_ensure_output_window() < 0 || !gfx_cur) return 0;
    if (gfx_cur->held) return status_window_held;
  }
  const drawing_conditions_view dc = current_drawing_conditions();
  const draw_arguments a = read_arguments();
  // Taken before choose_view overwrites the view, because a repeat needs the mesh of the view it
  // repeats.
  const bool solid_view = drawing.view_kind == 5 || drawing.view_kind == 6;
  if (cad_output_mode == cad_iges || a.kind == 4 || a.kind == 12 || (a.kind == 6 && solid_view)) {
    const bool shaded = a.kind == 12 || (a.kind == 6 && drawing.view_kind == 6);
    // The mesh is sized before the range or view is touched, so a shortage of memory leaves those
    // of the earlier drawing in place.
    if (size_solid_mesh(shaded) != 0) return refuse_drawing(msg_drawing_no_memory, {});
  }
  const std::string text = cad_output_mode == cad_screen ? redraw_text() : std::string();
  drawing.drawing_failed = false;
  drawing.axis_h = 0;
  drawing.axis_v = 1;
  if (a.kind == 6 && drawing.view_kind > 0) {
    drawing.same_view = true;
    // The lens may have become shorter since: a last surface of 9 with the image now at 7 becomes
    // 6, and the rays' last surface follows it.
    if (drawing.last_surface > image_surface) drawing.last_surface = image_surface - 1;
    drawing.ray_last_surface = std::min(drawing.ray_last_surface, drawing.last_surface);
  } else {
    drawing.same_view = drawing.scale_fixed = drawing.mark_stop = drawing.hatch_mirrors = false;
    if (surface_range_refused(a)) return status_prepared;
    // An argument above 0 wins over the conditions, and these over the automatic choice. A last
    // surface at the image or beyond becomes the one before it.
    const int first_argument = a.first > 0 ? a.first : dc.dlfs;
    const int last_argument = a.last > 0 ? a.last : dc.dlls;
    const int first = first_argument > 0 ? first_argument : automatic_first_surface(a, dc);
    const int last = last_argument > 0 && last_argument < image_surface ? last_argument : image_surface - 1;
    // A range of 5 to 3 is reported with its numbers. With the image at surface 1 the last surface
    // is 0, and the refusal says instead that it lies below one.
    if (first > last) {
      return last < 1 ? refuse_drawing(msg_last_below_one, {}) : refuse_drawing(msg_bad_surface_range, {first, last});
    }
    drawing.first_surface = drawing.ray_first_surface = first;
    drawing.last_surface = drawing.ray_last_surface = last;
    drawing.shift_h = a.shift_h_defaulted ? dc.dlxs : a.shift_h;
    drawing.shift_v = a.shift_v_defaulted ? dc.dlys : a.shift_v;
    decide_distances(a, dc);
    choose_view(a.kind, dc);
    drawing.both_profiles = a.option == 2;
    drawing.element_edges = a.option != 3;
    drawing.all_surfaces = a.option == 1 || a.all == 1;
    drawing.full_aperture_rims = a.option == 4;
  }
  // Also reached by a repeat, so the stop mark and mirror hatching follow the conditions as they
  // are now; the other views do without them.
  if (drawing.view_kind == 1 || drawing.view_kind == 2) {
    drawing.mark_stop = dc.dlas == 1;
    drawing.hatch_mirrors = dc.dlhr == 1;
  }
  set_arc_steps();
  set_view_angles(dc);
  build_lens_view_matrix();
  update_global_coordinates(-1);
  if (cad_output_mode == cad_screen) draw_on_screen(a);
  else if (drawing.view_kind == 5) build_solid_model();
  else draw_lens_surfaces();
  if (cad_output_mode == cad_iges) iges_face_count = drawing.view_kind == 5 ? solid_mesh.faces_in_use : 0;
  ccl_flag_set(flag_lens_drawing_valid);
  store_redraw(text);
  return 0;
}

int draw_lens_by_kind() {
  const int choice = argument_int(0), plane = argument_int(1);
  const bool range_from_conditions = argument_int(2) != 0;
  // The window redraws with the range as given: 0 stays "the whole lens", so that a redraw
  // after surfaces were inserted or deleted draws the lens as it is then.
  const int first_given = argument_int(3), last_given = argument_int(4);
  int first = first_given, last = last_given;
  const bool with_rays = argument_int(5) != 0;
  const double scale = argument_double(6);
  int kind = 1;
  // Planes 0, 1 and 2 become kinds 2, 1 and 3. Any other plane gives 0, which choose_view handles
  // like kind 1.
  if (choice == 0) kind = plane == 0 ? 2 : plane == 1 ? 1 : plane == 2 ? 3 : 0;
  else if (choice == 1) kind = 5;
  else if (choice == 2) kind = 4;
  else if (choice == 3) kind = 12;
  const drawing_conditions_view dc = current_drawing_conditions();
  if (range_from_conditions) {
    first = dc.dlfs;
    last = dc.dlls;
  } else {
    // A 0 passed on would make run_draw_lens fall back to the range in the conditions, so the
    // whole lens is spelled out here.
    if (first == 0) first = 1;
    if (last == 0) last = image_surface - 1;
  }
  std::array<ccl_value, 10> values{};
  std::array<ccl_value*, 10> pointers{};
  const auto set_int = [&](int i, int v) {
    values[static_cast<std::size_t>(i)].type = ccl_type_int;
    values[static_cast<std::size_t>(i)].value.i = v;
  };
  const auto set_real = [&](int i, double v) {
    values[static_cast<std::size_t>(i)].type = ccl_type_double;
    values[static_cast<std::size_t>(i)].value.d = v;
  };
  set_int(0, kind);
  set_int(1, 0);
  set_int(2, 0);
  set_real(3, dc.dlid);
  set_real(4, dc.dlfd);
  set_int(5, first);
  set_int(6, last);
  set_real(7, dc.dlxs);
  set_real(8, dc.dlys);
  set_real(9, scale);
  for (std::size_t i = 0; i < values.size(); ++i) pointers[i] = &values[i];
  // While this flag is set redraw_text returns nothing, so the window does not keep the inner
  // command. It is cleared straight after the call, on failure too.
  ccl_flag_set(flag_nested_drawing);
  const int status = ccl_call_builtin(command_draw_lens, pointers, run_draw_lens);
  ccl_flag_clear(flag_nested_drawing);
  if (status == 0 && !drawing.drawing_failed) {
    if (gfx_cur)
      gfx_store_redraw_command(*gfx_cur, std::string("draw ") + std::to_string(choice) + ", " + std::to_string(plane) +
                                             ", " + std::to_string(range_from_conditions) + ", " +
                                             std::to_string(first_given) + ", " + std::to_string(last_given) + ", " +
                                             std::to_string(with_rays) + ", " + sink::format_number(scale, 2, 0));
    if (gfx_set_title_hook) gfx_set_title_hook(gfx_output_window, "Lens Drawing");
    // The rays come last, over a finished drawing, and their status becomes the command's.
    if (with_rays) return draw_default_rays();
  }
  return status;
}
