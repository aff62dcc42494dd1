// The one-page wavefront report: per field point (full, 0.7, axis) the level chart of the
// wavefront above its oblique view, with the P-V and RMS wavefront error of each.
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

struct column {
  double fraction, x0, x1, text_x;
};
constexpr column columns[] = {{1.0, 0.05, 0.35, 0.2}, {0.7, 0.35, 0.65, 0.5}, {0.0, 0.65, 0.95, 0.8}};

std::string field_heading(double fraction) {
  if (fraction == 0.0) return "ON-AXIS";
  return field_value_text(fraction) + (object_at_infinity() ? " FIELD" : " OBJECT");
}

}  // namespace

int report_wavefront() {
  // Read before anything runs: the commands of the panels replace the argument list.
  const int given = ccl_nargs >= 1 ? argument_int(0) : 0;
  double increment = ccl_nargs >= 2 ? argument_double(1) : 0;
  double contour_scale = ccl_nargs >= 3 ? argument_double(2) : 0;
  if (open_analysis_window() != 0) return status_window_held;

  report_page page(1, true, true);
  const int number = given < 1 || given > num_wavelengths ? current_wavelength + 1 : given;
  gfx_colour(1);
  draw_report_title_block(lens_title, report_title("WAVEFRONT ANALYSIS"), page.labels(), 0.4);
  if (page.labels()) {
    report_text(0.2, 0.07, 0.7, 4,
                "WAVELENGTH " + number_text(wavelength_table[number - 1].wavelength, 7) + " MICRONS");
    report_text(0.2, 0.04, 0.7, 4, "DIGITS => +OPD    LETTERS => -OPD");
  }
  for (const column& c : columns) report_text(c.text_x, 0.925, 1.0, 4, field_heading(c.fraction));
  gfx_colour(-1);
  current_wavelength = number - 1;

  for (const column& c : columns) {
    if (!page.reference_ray(c.fraction)) return 0;
    if (!page.spot_diagram(c_format("spot_diagram 0 0 %f %d", spot_settings_in_force().grid_divisions, number)))
      return 0;
    if (c.fraction == 1.0 && increment < 1e-40) increment = 0.125 * spot_opd_pv;
    report_page::viewport(0, 1, 0, 1, 1);
    gfx_colour(1);
    report_text(c.text_x, 0.44, 0.8, 4, "P-V " + number_text(spot_opd_pv, 7) + "  RMS " + number_text(spot_opd_rms, 7));
    report_page::viewport(c.x0, c.x1, 0.45, 1.0, 1);
    gfx_colour(1);
    page.run(c_format("plot_wavefront 0 0 0 %d %f 0.0", number, increment));
    if (page.cancelled()) return 0;
    report_page::viewport(c.x0, c.x1, 0.1, 0.55, 0, false);
    gfx_colour(1);
    set_pref_bool(pref_graphics_axes, 0);
    page.run(c_format("plot_wavefront 1 0 1 %d %f 0.0 32", number, contour_scale));
    if (c.fraction != 0.0) set_pref_bool(pref_graphics_axes, 1);
    if (c.fraction == 1.0) contour_scale = pref_real(pref_graphics_current_scale);
    if (c.fraction != 0.0 && page.cancelled()) return 0;
  }
  report_page::viewport(0, 1, 0, 1, 1);
  if (page.labels()) {
    gfx_colour(1);
    report_text(0.2, 0.01, 0.7, 4, "OPD INCREMENT " + number_text(increment, 6) + "*WAVES");
    gfx_colour(-1);
  }
  return 0;
}
