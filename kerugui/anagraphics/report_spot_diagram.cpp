// The one-page spot diagram report: per field point (full, 0.7, axis) the spot diagram with
// its geometric spot size, a row of five through-focus spots, and the radial energy of the
// three field points on one plot.
#include <array>
#include <cmath>

#include "anagraphics/analysis_window.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/report_frame.h"
#include "anagraphics/reports.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"

namespace {

struct arguments {
  bool symbols = false;
  double spot_half = 0, focus_half = 0, range = 0, energy_scale = 0;
};

// A real first argument is the through-focus range alone; an integer opens the long form.
arguments read_arguments() {
  arguments a;
  const ccl_value* first = builtin_argument(0);
  if (first && first->type == ccl_type_double) {
    a.range = first->value.d;
  } else {
    a.symbols = argument_int(0) == 1;
    if (ccl_nargs >= 2) a.spot_half = 0.5 * argument_double(1);
    if (ccl_nargs >= 3) a.focus_half = 0.5 * argument_double(2);
    if (ccl_nargs >= 4) a.range = argument_double(3);
    if (ccl_nargs >= 5) a.energy_scale = argument_double(4);
  }
  // A fixed graphics scale set before the call stands in for a range not given.
  if (std::fabs(a.range) < 1e-40) a.range = std::fabs(pref_real(pref_graphics_scale));
  return a;
}

std::string unit_text(const char* prefix, bool space_before_mm) {
  static const char* const units[] = {"mm", "cm", "inches", "m", "mu"};
  if (afocal_mode) return std::string(prefix) + "radians";
  const int u = lens_unit_index();
  if (u >= 0) return std::string(prefix) + units[u];
  return std::string(prefix) + number_text(lens_unit_mm, 6) + (space_before_mm ? " mm" : "mm");
}

// The second moments of one spot diagram, taken as soon as it is traced: its panels may
// trace again before the through-focus width is worked out.
struct spot_spread {
  double x2, x_xs, xs2, y2, y_ys, ys2;
  static spot_spread now() {
    return {spot_moments[mom_var_dx], spot_moments[mom_cov_dx], spot_moments[mom_var_dx_slope],
            spot_moments[mom_var_dy], spot_moments[mom_cov_dy], spot_moments[mom_var_dy_slope]};
  }
  // RMS radius of the intercepts, or of the slopes for an afocal system.
  double size() const {
    const double s = afocal_mode ? std::sqrt(std::fmax(xs2 + ys2, 0)) : std::sqrt(std::fmax(x2 + y2, 0));
    return s < 1e-10 ? 0 : s;
  }
  // Twice the RMS radius of the spot moved by the focus shift v.
  double through_focus_half_width(double v) const {
    if (afocal_mode) return 2 * std::sqrt(std::fmax(xs2 + ys2, 0));
    const double x = std::fmax(x2 + 2 * v * x_xs + v * v * xs2, 0);
    const double y = std::fmax(y2 + 2 * v * y_ys + v * v * ys2, 0);
    return 2 * std::sqrt(x + y);
  }
};

double airy_radius_of(int wavelength) { return spot_wavelength_slot(wavelength) ? airy_radius[wavelength] : 0; }

struct field_row {
  double fraction;
  const char* label;
  double label_y, value_y;
  int energy_colour, energy_marker;
  double text_y, spot_y0, focus_y0;
};
constexpr std::array<field_row, 3> rows{{{1.0, "FULL FIELD", 0.95, 0.915, 1, 5, 0.864, 0.7, 0.85},
                                         {0.7, "0.7 FIELD", 0.65, 0.615, 2, 3, 0.564, 0.4, 0.75},
                                         {0.0, "ON-AXIS", 0.35, 0.315, 3, 1, 0.264, 0.1, 0.65}}};

void energy_viewport() { report_page::viewport(0.4, 0.85, 0.15, 0.675, 13); }

// The five through-focus columns stand right of the row labels: a label of ten characters
// at size 0.7 from 0.42 ends near 0.53, and a spot's tails reach past its column's edge.
constexpr double focus_columns_left = 0.55;
constexpr double focus_column_width = 0.09;
double focus_column_x0(int k) { return focus_columns_left + focus_column_width * k; }
// The rows stand 0.1 apart: each spot keeps to the middle of its row, its tails clear of the
// rows beside it and of the frame above the first.
constexpr double focus_row_margin = 0.035;

void draw_energy_legend() {
  energy_viewport();
  gfx_move(0.52, 0.015);
  gfx_text_font(4, 0);
  msg_plot(-2295, {"CIRCLE RADIUS"});
  gfx_move(0.05, 0.465);
  gfx_text_font(4, -90);
  msg_plot(-2295, {"FRACTIONAL ENERGY"});
  report_page::viewport(0.4, 1.0, 0.1, 0.6, 15);
  report_text(0.85, 0.85, 1.2, 24, "RADIAL ENERGY");
  report_text(0.85, 0.79, 1.2, 24, "DISTRIBUTION");
  const std::array<std::pair<int, const char*>, 3> lines{
      {{2, "@5 FULL FIELD"}, {3, "@3 0.7 FIELD"}, {4, "@1 ON-AXIS"}}};
  double y = 0.67;
  for (const auto& [colour, text] : lines) {
    gfx_colour(colour);
    report_text(0.85, y, 1.2, 34, text);
    y -= 0.06;
  }
  gfx_colour(1);
  report_text(0.85, 0.43, 1.2, 34, unit_text("UNITS ", true));
  gfx_colour(-1);
}

void draw_spot_size(const field_row& r, double size) {
  report_page::viewport(0, 1, 0, 1, 1);
  gfx_colour(1);
  report_text(0.33, r.text_y, 0.6, 5, "GEOMETRICAL");
  report_text(0.33, r.text_y - 0.03, 0.6, 5, "SPOT SIZE");
  report_text(0.33, r.text_y - 0.06, 0.6, 5, number_text(size, 7));
  if (spot_settings_in_force().sdsa == 0) return;
  report_text(0.07, r.text_y, 0.6, 5, "DIFFRACTION");
  report_text(0.07, r.text_y - 0.03, 0.6, 5, "LIMIT");
  report_text(0.07, r.text_y - 0.06, 0.6, 5, number_text(airy_radius_of(spot_wavelength), 7));
}

// Below the row of focus spots: the shifts, and a bar as wide as one spot's scale.
void draw_focus_legend(double range, double half_width) {
  report_page::viewport(0.5, 1.0, 0.1, 1.0, 1, false);
  set_user_window(0.5, 1.0, 0.1, 1.0);
  gfx_colour(1);
  report_text(focus_column_x0(0) + 2.5 * focus_column_width, 0.616, 1.4, 4, "FOCUS SHIFT");
  for (int k = 0; k < 5; ++k)
    report_text(focus_column_x0(k) + focus_column_width / 2, 0.648, 1.4, 4, c_format("%.3f", -range + k * range / 2));
  // The bar's panel has the spots' own shape, so that its scale is theirs.
  report_page::viewport(0.41, 0.41 + focus_column_width, 0.6 + focus_row_margin, 0.75 - focus_row_margin, 1, false);
  set_equal_scale_window(-1.2, 1.2, -1.1, 1.4, 1);
  gfx_move(-1, 0.25);
  gfx_draw(1, 0.25);
  // The panel is lower than a row: its number is written larger to keep the size of the
  // focus shifts' numbers.
  report_text(0, 0.3, 8.0, 24, number_text(2 * half_width, 6));
}

}  // namespace

int report_spot_diagram() {
  arguments a = read_arguments();
  if (open_analysis_window() != 0) return status_window_held;

  report_page page(0, true, true);
  gfx_colour(1);
  draw_report_title_block(lens_title, report_title("SPOT DIAGRAM ANALYSIS"), page.labels(), 0.4);
  if (page.labels()) {
    report_text(0.2, 0.07, 0.6, 4, unit_text("SPOT SIZE & FOCUS SHIFT: UNITS ", true));
    report_text(0.2, 0.04, 0.6, 4, "WAVELENGTHS (microns)");
    report_text(0.2, 0.01, 0.6, 4, report_wavelengths_text());
  }
  for (const field_row& r : rows) {
    gfx_move(0.02, r.label_y);
    report_text_here(0.7, r.label);
    gfx_move(0.02, r.value_y);
    const std::string value = r.fraction != 0.0      ? field_value_text(r.fraction)
                              : object_at_infinity() ? " 0deg"
                                                     : " 0 " + short_unit_text();
    report_text_here(0.7, value);
  }
  set_pref_real(pref_graphics_scale, 0);
  gfx_move(0.4, 0.1);
  gfx_draw(0.4, 1.0);
  gfx_move(0.4, 0.6);
  gfx_draw(1.0, 0.6);
  if (afocal_mode) {
    gfx_move(0.42, 0.95);
    report_text_here(0.7, "AFOCAL SYSTEM");
  } else {
    for (int i = 0; i < 3; ++i) {
      gfx_move(0.42, 0.95 - 0.1 * i);
      report_text_here(0.7, rows[static_cast<size_t>(i)].label);
    }
  }
  gfx_colour(-1);

  const char* const marking = a.symbols ? "sym" : "spt";
  double focus_half = a.focus_half;
  for (const field_row& r : rows) {
    if (!page.reference_ray(r.fraction)) return page.status();
    if (!page.spot_diagram("spot_diagram")) return page.status();
    const spot_spread spread = spot_spread::now();

    energy_viewport();
    if (r.fraction == 1.0) {
      set_pref_bool(pref_graphics_axes, 1);
      set_pref_real(pref_graphics_scale, 0);
    }
    gfx_colour(r.energy_colour);
    page.run(
        c_format("plot_rad_energy_dist geo smo 0.0 20 %s %d", number_text(a.energy_scale, 2).c_str(), r.energy_marker));
    if (r.fraction == 1.0) {
      if (a.energy_scale < 1e-40) a.energy_scale = pref_real(pref_graphics_current_scale);
      set_pref_bool(pref_graphics_axes, 0);
    }
    if (r.fraction == 0.0) gfx_colour(1);
    if (page.cancelled()) return page.status();
    if (r.fraction == 1.0) {
      if (std::fabs(a.range) < 1e-40) a.range = 20 * airy_radius_of(current_wavelength);
      if (a.range > 1e10) a.range = 1.0;
    }
    if (r.fraction == 0.0) draw_energy_legend();

    draw_spot_size(r, spread.size());
    report_page::viewport(0.03, 0.375, r.spot_y0, r.spot_y0 + 0.3, 2);
    if (r.fraction == 0.0) gfx_colour(1);
    page.run(c_format("plot_spot_diagram cen %s 0.0 %s", marking, number_text(a.spot_half, 2).c_str()));
    if (a.spot_half < 1e-40) a.spot_half = pref_real(pref_graphics_current_scale);
    if (r.fraction == 0.0) {
      gfx_colour(1);
      gfx_move(-1, -1);
      gfx_draw(1, -1);
      report_text(0, -1, 2.0, 24, number_text(2 * a.spot_half, 6));
    }
    if (page.cancelled()) return page.status();
    if (focus_half < 1e-40) focus_half = spread.through_focus_half_width(a.range);

    if (!afocal_mode) {
      for (int k = 0; k < 5; ++k) {
        report_page::viewport(focus_column_x0(k), focus_column_x0(k + 1), r.focus_y0 + focus_row_margin,
                              r.focus_y0 + 0.15 - focus_row_margin, 1);
        gfx_colour(1);
        page.run(c_format("plot_spot_diagram cen %s %f %f", marking, -a.range + k * a.range / 2, focus_half));
        gfx_move(0, -0.7);
      }
      if (r.fraction == 0.0) draw_focus_legend(a.range, focus_half);
    }
    if (r.fraction != 0.0 && page.cancelled()) return page.status();
  }
  return page.status();
}
