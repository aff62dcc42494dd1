// The one-page MTF report: the transfer functions of the axis, the 0.7 field and the full
// field on one plot, against frequency or through focus at one frequency, with a legend
// column of markers and wavelengths on the left.
#include <algorithm>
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

constexpr int command_report_mtf = 835;

struct arguments {
  bool through_focus = false;
  double frequency = 0, range = 0;
  int points = 21;
};

// Rows 833 and 834 are the through-focus form (frequency, range, points); the frequency
// form takes the largest frequency and the points. The report_mtf row names the form first
// (frq or tfo) and then takes the three values of the through-focus rows.
arguments read_arguments() {
  arguments a;
  const bool chosen = ccl_command == command_report_mtf;
  const int first = chosen ? 1 : 0;
  const bool asked = chosen ? argument_int(0) == 1 : ccl_command == 833 || ccl_command == 834;
  // An afocal system has no focus to go through: every row draws against frequency.
  a.through_focus = asked && !afocal_mode;
  a.frequency = argument_double(first);
  int points = 0;
  if (a.through_focus) {
    a.range = argument_double(first + 1);
    points = argument_int(first + 2);
    if (a.frequency < 1e-40) a.frequency = spot_settings_in_force().mtf_frequency;
  } else {
    points = argument_int(chosen ? first + 2 : first + 1);
  }
  if (points >= 2) a.points = points;
  return a;
}

// The curve of one field point; the tail holds its marker, points and whether the
// aberration-free curve is drawn too.
std::string curve_text(const arguments& a, bool polychromatic, int wavelength, const std::string& tail) {
  if (a.through_focus)
    return polychromatic ? c_format("plm tfo chr %f %f %s", a.frequency, a.range, tail.c_str())
                         : c_format("plm tfo mon %d %f %f %s", wavelength, a.frequency, a.range, tail.c_str());
  return polychromatic ? c_format("plm tfr chr 0.0 %f %s", a.frequency, tail.c_str())
                       : c_format("plm tfr mon %d 0.0 %f %s", wavelength, a.frequency, tail.c_str());
}

// A legend marker in the colour its curve was drawn in: the field's pen, then as many
// steps along the colour cycle as the transfer-function window took before that curve
// (the aberration-free curve first, then T, then S). The texts stay in colour 1.
void legend_marker(double x, double y, int kind, int pen, int steps) {
  gfx_colour(pen);
  for (int k = 0; k < steps; ++k) gfx_colour(-1);
  gfx_move(x, y);
  gfx_marker(kind, 1.0);
  gfx_colour(1);
}

void draw_legend(bool labels, bool diffraction, bool polychromatic) {
  report_page::viewport(0, 1, 0, 1, 1);
  gfx_colour(1);
  if (labels) {
    report_text(0.125, 0.06, 1.0, 4, "MTF TYPE");
    report_text(0.125, 0.015, 1.0, 4, diffraction ? "DIFFRACTION" : "GEOMETRICAL");
  }
  report_text(0.125, 0.95, 0.9, 4, "FIELD POINTS");
  report_text(0.01, 0.9, 0.9, 1, "ON-AXIS");
  legend_marker(0.205, 0.9125, 1, 1, 2);
  struct field {
    const char* name;
    double y;
    int colour, marker;
  };
  for (const field& f : {field{"0.7 FIELD", 0.85, 3, 3}, field{"FULL FIELD", 0.8, 4, 5}}) {
    report_text(0.01, f.y, 0.9, 1, f.name);
    report_text(0.17, f.y, 0.9, 4, "T");
    legend_marker(0.19, f.y + 0.0125, f.marker, f.colour, 1);
    report_text(0.22, f.y, 0.9, 4, "S");
    legend_marker(0.24, f.y + 0.0125, f.marker + 1, f.colour, 2);
  }
  report_text(0.01, 0.75, 0.9, 1, "IDEAL");
  legend_marker(0.205, 0.7625, 7, 1, 1);
  gfx_colour(1);
  gfx_move(0, 0.725);
  gfx_draw(0.25, 0.725);
  report_text(0.125, 0.675, 0.9, 4, "WAVELENGTHS");
  report_text(0.125, 0.625, 0.9, 4, "WVL      WGT");
  auto line = [](int i, int k) {
    const double y = 0.575 - 0.05 * i;
    report_text(0.105, y, 0.9, 7, c_format("%.4f", wavelength_table[k].wavelength));
    report_text(0.23, y, 0.9, 7, c_format("%.4f", wavelength_table[k].weight));
  };
  if (polychromatic) {
    for (int i = 0; i < std::min(num_wavelengths, 10); ++i) line(i, i);
  } else if (spot_wavelength >= 0 && spot_wavelength < num_wavelengths) {
    line(0, spot_wavelength);
  }
}

}  // namespace

int report_mtf() {
  arguments a = read_arguments();
  if (open_analysis_window() != 0) return status_window_held;

  report_page page(1, false, true);
  const bool polychromatic = num_wavelengths >= 2 && spot_settings_in_force().polychromatic != 0;
  gfx_colour(1);
  const std::string title1 =
      current_configuration > 1 ? c_format("%s - CFG %d", lens_title, current_configuration) : std::string(lens_title);
  const std::string title2 = a.through_focus ? "THROUGH-FOCUS MTF AT " + number_text(a.frequency, 6) + " CYCLES/MM"
                                             : std::string("MODULATION TRANSFER FUNCTIONS");
  draw_report_title_block(title1, title2, page.labels(), 0.25);
  gfx_move(0.25, 0.1);
  gfx_draw(0.25, 1.0);
  // The plot panel names the standard text height, as the report's other viewports do: its
  // texts keep the font's proportions and the page's sizes in a window of any shape.
  report_page::viewport(0.25, 1.0, 0.2, 1.0, 10, false);
  gfx_colour(1);

  spot_settings_record& settings = spot_settings_in_force();
  if (!page.reference_ray(1.0) || !page.reference_ray(0.0)) return 0;
  if (!page.spot_diagram("spot_diagram")) return 0;
  // The report's own OPD limit decides the kind for all three field points; the page puts
  // the user's back on every way out.
  const bool diffraction = settings.mtf_pv_limit >= std::fabs(spot_opd_pv);
  settings.mtf_pv_limit = diffraction ? 1e40 : -1e-40;
  if (a.through_focus && std::fabs(a.range) < 1e-40) a.range = default_half_range(a.frequency);
  const int wavelength = spot_wavelength + 1;

  struct field {
    double fraction;
    int colour;
    const char* tail;
  };
  const field fields[] = {{0.0, 1, "-1 %d Yes"}, {0.7, 3, "3 %d No"}, {1.0, 4, "5 %d No"}};
  double page_scale = 0;
  for (const field& f : fields) {
    gfx_colour(f.colour);
    if (f.fraction != 0.0) {
      if (f.fraction == 0.7) set_pref_bool(pref_graphics_axes, 0);
      set_pref_real(pref_graphics_scale, page_scale);
      if (!page.reference_ray(f.fraction)) return 0;
      if (!page.spot_diagram("spot_diagram")) return 0;
    }
    page.run(curve_text(a, polychromatic, wavelength, c_format(f.tail, a.points)));
    if (f.fraction == 0.0) page_scale = pref_real(pref_graphics_current_scale);
    if (page.cancelled()) return 0;
  }
  draw_legend(page.labels(), diffraction, polychromatic);
  return 0;
}
