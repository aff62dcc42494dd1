// The one-page ray trace report: ray-intercept or OPD fans for three field points down the
// left, astigmatism, distortion and lateral colour across the top right, and the lens with
// its default rays below them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "anagraphics/analysis_window.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/ray_analysis.h"
#include "anagraphics/report_frame.h"
#include "anagraphics/reports.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "numerics/numerics.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

struct arguments {
  bool opd = false;
  std::array<double, 7> real{};  // arguments 2 to 7 at their own numbers
};

std::string unit_length_text() { return number_text(lens_unit_mm, 6) + "mm"; }

std::string fan_heading(bool opd) {
  static const char* const units[] = {"mm", "cm", "inches", "m", "um"};
  if (opd) return "OPTICAL PATH DIFFERENCE CURVES (waves)";
  if (afocal_mode) return "RAY INTERCEPT CURVES (radians)";
  const int u = lens_unit_index();
  return std::string("RAY INTERCEPT CURVES (") + (u < 0 ? unit_length_text() : units[u]) + ")";
}

// Each wavelength's marker in the colour its curves take in every panel: the panels start
// from colour 1 as the page does, and take the next colours in turn.
std::string wavelength_legend_text() {
  std::string text;
  static const char* const marks[] = {"@1:", "@3:", "@5:"};
  const int n = std::min<int>(num_wavelengths, 3);
  for (int k = 0; k < n; ++k) {
    if (k > 0) text += " ";
    if (n > 1) text += wavelength_key_colour(k);
    text += marks[k] + std::string(n > 1 ? "\f1" : "") + number_text(wavelength_table[k].wavelength, 6);
  }
  return text;
}

std::string units_text() {
  static const char* const units[] = {"mm", "cm", "inches", "m", "mu"};
  const int u = lens_unit_index();
  return std::string("UNITS: ") + (u < 0 ? unit_length_text() : units[u]);
}

std::string axis_value_text() { return object_at_infinity() ? " 0deg" : " 0 " + short_unit_text(); }

// The slope of a ray in one section, 0 when it runs across the axis.
double slope(const ray_record& r, int axis) { return std::fabs(r.dir[2]) < 1e-40 ? 0.0 : r.dir[axis] / r.dir[2]; }

// The largest departure of the marginal slopes from the on-axis chief ray's: the fans'
// abscissa when they run over ray slope and no scale was given.
double computed_abscissa(report_page& page, bool opd) {
  page.reference_ray(0.0);
  double cx = slope(chief_ray, 0), cy = slope(chief_ray, 1);
  if (opd) {
    cx = std::atan(cx);
    cy = std::atan(cy);
  }
  const double px = chief_ray.pupil_req[0], py = chief_ray.pupil_req[1];
  struct pupil_point {
    double x, y;
    int axis;
  };
  std::array<pupil_point, 4> points{{{px, 1, 1}, {px, -1, 1}, {1, py, 0}, {-1, py, 0}}};
  const int count = pupil_symmetry ? 3 : 4;
  double largest = 0;
  for (int i = 0; i < count; ++i) {
    ray_record ray{};
    ray.wavelength = current_wavelength;
    ray.mode = 8;
    ray.fxrf = points[static_cast<size_t>(i)].x;
    ray.fyrf = points[static_cast<size_t>(i)].y;
    trace_ray(ray);
    const int axis = points[static_cast<size_t>(i)].axis;
    const double s = slope(ray, axis), c = axis == 1 ? cy : cx;
    largest = std::max(largest, std::fabs(opd ? std::sin(std::atan(s) - c) : s - c));
  }
  return round_significant(largest, 3);
}

// A field-curve panel called with arguments of the report's making; a failure is shown
// and the page goes on.
void field_curve_panel(int (*plot)(), int command, std::initializer_list<ccl_value> values) {
  std::array<ccl_value, 2> records{};
  std::array<ccl_value*, 2> pointers{};
  int n = 0;
  for (const ccl_value& v : values) {
    records[static_cast<size_t>(n)] = v;
    pointers[static_cast<size_t>(n)] = &records[static_cast<size_t>(n)];
    ++n;
  }
  const nested_drawing_scope scope;
  if (const int status = ccl_call_builtin(command, std::span(pointers.data(), static_cast<std::size_t>(n)), plot);
      status != 0) {
    msg_box(status);
  }
}

ccl_value int_value(int x) {
  ccl_value v{};
  v.type = ccl_type_int;
  v.value.i = x;
  return v;
}

ccl_value real_value(double x) {
  ccl_value v{};
  v.type = ccl_type_double;
  v.value.d = x;
  return v;
}

}  // namespace

int report_ray_trace() {
  arguments a;
  a.opd = argument_int(0) != 0;
  for (int n = 2; n <= 7; ++n)
    if (ccl_nargs >= n) a.real[static_cast<size_t>(n - 1)] = argument_double(n - 1);
  if (open_analysis_window() != 0) return status_window_held;

  report_page page(-1, true, true);
  aperture_check = 1;
  gfx_colour(1);
  draw_report_title_block(lens_title, report_title("RAY TRACE ANALYSIS"), page.labels(), 0.4);
  if (page.labels()) {
    report_text(0.2, 0.07, 0.6, 4, fan_heading(a.opd));
    report_text(0.2, 0.04, 0.6, 4, "WAVELENGTHS (microns)");
    report_text(0.2, 0.01, 0.6, 4, wavelength_legend_text());
  }
  const std::array<std::pair<const char*, double>, 3> fields{
      {{"FULL FIELD", 0.96}, {"0.7 FIELD", 0.66}, {"ON-AXIS", 0.36}}};
  for (int i = 0; i < 3; ++i) {
    gfx_move(0.02, fields[static_cast<size_t>(i)].second);
    report_text_here(0.6, fields[static_cast<size_t>(i)].first);
    gfx_move_rel(0.01, 0);
    report_text_here(0.6, i == 0 ? field_value_text(1.0) : i == 1 ? field_value_text(0.7) : axis_value_text());
  }
  report_text(0.5, 0.95, 0.7, 4, "ASTIGMATISM");
  report_text(0.5, 0.915, 0.7, 4, "S @2   T @1");
  report_text(0.7, 0.95, 0.7, 4, "% DISTORTION");
  if (num_wavelengths > 2) {
    report_text(0.9, 0.95, 0.7, 4, "LATERAL COLOR");
    report_text(0.9, 0.915, 0.7, 4, "P @1   S @2");
  }
  gfx_move(0.4, 0.1);
  gfx_draw(0.4, 1.0);
  gfx_move(0.4, 0.6);
  gfx_draw(1.0, 0.6);
  gfx_colour(-1);

  double abscissa = a.real[2];
  if (cond_htnu && abscissa < 1e-40) abscissa = computed_abscissa(page, a.opd);
  const std::string fans = a.opd ? c_format("plot_opd_fans wvt %g %g", a.real[1], abscissa)
                                 : c_format("plot_ray_intercepts wvt yx %g %g", a.real[1], abscissa);
  const std::array<std::pair<double, double>, 3> fan_panels{{{1.0, 0.725}, {0.7, 0.425}, {0.0, 0.125}}};
  double page_scale = 0;
  for (const auto& [fraction, y0] : fan_panels) {
    if (!page.reference_ray(fraction)) return page.status();
    report_page::viewport(0.03, 0.375, y0, y0 + 0.25, 15);
    if (fraction != 1.0) set_pref_real(pref_graphics_scale, page_scale);
    gfx_colour(1);
    page.run(fans);
    if (fraction == 1.0) page_scale = pref_real(pref_graphics_current_scale);
    if (page.cancelled()) return page.status();
  }

  set_pref_real(pref_graphics_scale, 0);
  report_page::viewport(0.4, 0.6, 0.6, 0.95, 23);
  gfx_colour(1);
  field_curve_panel(&plot_field_curves, 803, {int_value(0), real_value(a.real[3])});
  if (page.cancelled()) return page.status();
  report_page::viewport(0.6, 0.8, 0.6, 0.95, 23);
  gfx_colour(1);
  field_curve_panel(&plot_distortion, 804, {int_value(0), real_value(a.real[4])});
  if (page.cancelled()) return page.status();
  report_page::viewport(0.8, 1.0, 0.6, 0.95, 23);
  gfx_colour(1);
  if (num_wavelengths > 2) field_curve_panel(&plot_lateral_colour, 805, {real_value(a.real[5])});
  if (page.cancelled()) return page.status();

  report_page::viewport(0.4, 1.0, 0.1, 0.575, 1);
  gfx_colour(1);
  set_pref_real(pref_graphics_scale, a.real[6]);
  page.run("draw_lens");
  if (page.cancelled()) return page.status();
  gfx_move(0.025, 0.075);
  gfx_text_size(1.4, 0, 0);
  gfx_colour(1);
  msg_plot(-2295, {units_text()});
  return page.run("draw_default_rays");
}
