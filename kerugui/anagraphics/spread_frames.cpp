// Frame of the plots over a unit square: spread profiles, line spread and knife edge (half
// width across, full scale up).
#include <cmath>
#include <string>

#include "anagraphics/plot_frames.h"
#include "ccl/ccl_flags.h"
#include "ccl/ccl_values.h"
#include "graphics/gfx_window.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "raytrace/ray_trace.h"

namespace {

constexpr int axis_number = -2309, field_focus = -2381;

void box_window() { set_user_window(-0.2, 1.15, -0.2, 1.3); }

// Inward ticks on all four sides at spacing s: the upper and right sides are drawn in the
// window moved by -1, where they lie on x = 0 and y = 0.
void unit_box(double s) {
  const double m = tick_mark_length(0.01);
  set_user_window(-1.2, 0.15, -1.2, 0.3);
  gfx_move(-1, 0);
  gfx_draw(0, 0);
  for (double x = -1; x < 1e-40; x += s) {
    gfx_move(x, 0);
    gfx_draw(x, -m);
  }
  gfx_move(0, -1);
  gfx_draw(0, 0);
  for (double y = -1; y < 1e-40; y += s) {
    gfx_move(0, y);
    gfx_draw(-0.01, y);
  }
  gfx_flush(0);
  box_window();
  gfx_move(0, 0);
  gfx_draw(1, 0);
  for (double x = 0; x - 1 < 1e-40; x += s) {
    gfx_move(x, std::fmin(m, 1));
    gfx_draw(x, 0);
  }
  gfx_move(0, 0);
  gfx_draw(0, 1);
  for (double y = 0; y - 1 < 1e-40; y += s) {
    gfx_move(0.01, y);
    gfx_draw(0, y);
  }
  gfx_flush(0);
}

std::string unit_text() {
  std::string label = lens_unit_label();
  if (label.empty()) label = number_text(lens_unit_mm, 6) + " ";
  return " (" + label + ")";
}

void frame_start() {
  if (pref_bool(pref_graphics_autoclear)) gfx_clear(1);
  draw_header_band({0.6});
}

void title_at_left(int n, message_args args) {
  gfx_move(0.3, 0.95);
  title_text_settings(36, 0.9);
  msg_plot(n, args);
}

}  // namespace

void draw_spread_plot_frame(double half_width, double full_scale, double focus, int code, int all_wavelengths,
                            int wavelength, int curves) {
  frame_start();
  const bool labels = pref_bool(pref_graphics_labels) != 0;
  if (labels) {
    if (code == 812) plot_message_at(0.8, 0.9, 4, -2392, {1, 2});
    else if (curves == 0) plot_message_at(0.8, 0.9, 4, -2418, {1, 2});
    else if (curves == 1) plot_message_at(0.8, 0.9, 4, -2419, {3, 4});
    else plot_message_at(0.8, 0.9, 4, -2420, {1, 2, 3, 4});
    plot_message_at(0.8, 0.95, 4, field_focus,
                    {number_text(chief_ray.fby, 5), number_text(chief_ray.fbx, 5), number_text(focus, 5)});
    const std::string title = plot_title_text();
    const int pick = curves == 0 ? 0 : curves == 1 ? 1 : 2;
    if (code == 812) {
      if (ccl_flag_test(flag_spot_valid)) {
        if (all_wavelengths) title_at_left(-2393, {title});
        else title_at_left(-2301, {title, wavelength + 1});
      }
    } else if (code == 842) {
      title_at_left(-2415 - pick, {title});
    } else if (code == 843) {
      if (all_wavelengths) title_at_left(-2421 - pick, {title});
      else title_at_left(-2424 - pick, {title, wavelength + 1});
    }
  }
  box_window();
  if (!pref_bool(pref_graphics_axes)) return;
  unit_box(1.0 / 8);
  for (int i = 0; i <= 4; ++i) plot_message_at(0.25 * i, 0, 26, axis_number, {number_text(0.5 * (i - 2) * half_width, 6)});
  if (labels) {
    if (afocal_mode) plot_message_at(0.5, 0, 86, -2289);
    else plot_message_at(0.5, 0, 86, -2330, {unit_text()});
  }
  for (int i = 0; i <= 4; ++i) plot_message_at(0, 0.25 * i, 38, axis_number, {number_text(0.25 * i * full_scale, 6)});
  if (labels) {
    gfx_move(0, 0.5);
    gfx_text_font(164, -90);
    msg_plot(code == 812 ? -2331 : -2414);
  }
}
