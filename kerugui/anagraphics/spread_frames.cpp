// Frames of the plots over a unit square: spread profiles, line spread and knife edge (half
// width across, full scale up); energy distributions and transfer functions (the current
// scale across, fractions up).
#include <cmath>
#include <string>

#include "anagraphics/plot_frames.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr int axis_number = -2309, field_focus = -2381;

// The unit box with its margins: the left and lower ones, where the axis numbers and titles
// stand, grow with the labels on a window too small for labels of the standard size.
struct box_margins {
  double left, right, bottom, top;
};
box_margins margins() {
  const double k = gfx_label_scale();
  return {0.2 * k, 0.15, 0.2 * k, 0.3};
}
void box_window() {
  const box_margins m = margins();
  set_user_window(-m.left, 1 + m.right, -m.bottom, 1 + m.top);
}

// Inward ticks on all four sides at spacing s: the upper and right sides are drawn in the
// window moved by -1, where they lie on x = 0 and y = 0.
void unit_box(double s) {
  const double m = tick_mark_length(0.01);
  const box_margins b = margins();
  set_user_window(-1 - b.left, b.right, -1 - b.bottom, b.top);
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

// A title of more than 36 characters is drawn at 0.9, and where even then it would run out
// of the left cell, on two lines or smaller still.
void title_at_left(int n, message_args args) {
  gfx_move(0.3, 0.95);
  gfx_text_font(4, 0);
  if (format_message(msg_text(n), args).size() > 36) gfx_text_size(0.9, 0, 0);
  msg_plot_title(n, args, 0.56);
}

}  // namespace

void draw_spread_plot_frame(double half_width, double full_scale, double focus, int code, int all_wavelengths,
                            int wavelength, int curves) {
  frame_start();
  const bool labels = pref_bool(pref_graphics_labels) != 0;
  if (labels) {
    // The right cell's two rows.
    band_row_text_size();
    if (code == 812) plot_message_in_cell(0.8, 0.9, 4, -2392, {1, 2}, 0.36);
    else if (curves == 0) plot_message_in_cell(0.8, 0.9, 4, -2418, {1, 2}, 0.36);
    else if (curves == 1) plot_message_in_cell(0.8, 0.9, 4, -2419, {3, 4}, 0.36);
    else plot_message_in_cell(0.8, 0.9, 4, -2420, {1, 2, 3, 4}, 0.36);
    band_row_text_size();
    plot_message_in_cell(0.8, 0.95, 4, field_focus,
                         {number_text(chief_ray.fby, 5), number_text(chief_ray.fbx, 5), number_text(focus, 5)}, 0.36);
    const std::string title = plot_title_text();
    const int pick = curves == 0 ? 0 : curves == 1 ? 1 : 2;
    if (code == 812) {
      if (ccl_flag_test(flag_spot_diagram_valid)) {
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
  for (int i = 0; i <= 4; ++i)
    plot_message_at(0.25 * i, 0, 26, axis_number, {number_text(0.5 * (i - 2) * half_width, 6)});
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

namespace {

// The wavelength number a frame names: the given one, else the spot diagram's.
int named_wavelength(int argument) {
  const int a = argument_int(argument);
  return a != 0 ? a : spot_wavelength + 1;
}

void energy_title(int code, double focus, int a) {
  const std::string title = plot_title_text();
  const bool diffraction = !(std::fabs(spot_opd_pv) > spot_settings_in_force().mtf_pv_limit);
  switch (code) {
    case 807:
      if (argument_int(0) == 0) title_at_left(-2286, {title});
      else if (argument_int(3) == 1) title_at_left(-2379, {title});
      else title_at_left(-2313, {title, a});
      return;
    case 808: title_at_left(-2413, {title}); return;
    case 840:
    case 841: {
      const bool all = argument_int(0) == 1 && num_wavelengths >= 2;
      if (all) title_at_left(code == 840 ? -2409 : -2407, {title});
      else title_at_left(code == 840 ? -2410 : -2408, {title, a});
      return;
    }
    default: break;
  }
  const int all = argument_int(1);
  if (argument_int(0) == 1) {
    if (all != 0) title_at_left(diffraction ? -2372 : -2374, {title, number_text(focus, diffraction ? 6 : 7)});
    else title_at_left(diffraction ? -2371 : -2373, {title, number_text(focus, 7), a});
  } else if (all == 0) {
    title_at_left(diffraction ? -2285 : -2284, {title, a});
  } else if (all == 1) {
    title_at_left(diffraction ? -2312 : -2336, {title});
  }
}

}  // namespace

void draw_energy_plot_frame(double focus) {
  const int code = ccl_command;
  const bool transfer = code != 807 && code != 808 && code != 840 && code != 841;
  const bool through_focus = transfer && argument_int(0) == 1;
  const int a = code == 807            ? named_wavelength(4)
                : transfer             ? named_wavelength(2)
                : argument_int(1) != 0 ? argument_int(1)
                                       : chief_ray.wavelength + 1;
  const int given_pen = transfer ? argument_int(7) : 1;
  const int b = std::max(1, given_pen);
  const bool force_labels = transfer && given_pen < 0;

  frame_start();
  const bool labels = pref_bool(pref_graphics_labels) != 0;
  if (labels) {
    const std::string fby = number_text(chief_ray.fby, 5), fbx = number_text(chief_ray.fbx, 5),
                      fbz = number_text(chief_ray.fbz, 5);
    const message_args field = {fby, fbx, fbz};
    // The right cell's two rows.
    const auto row = [](double y, int n, message_args args) {
      band_row_text_size();
      plot_message_in_cell(0.8, y, 4, n, args, 0.36);
    };
    if (!transfer) {
      row(0.9, -2380, {number_text(focus, 6)});
      row(0.95, -2276, field);
    } else {
      if (b < 9) row(0.9, -2296, {b, b + 1, 7});
      else row(0.9, -2446, {static_cast<char>(96 + b), static_cast<char>(97 + b), 7});
      if (through_focus) row(0.95, -2276, field);
      else row(0.95, field_focus, {fby, fbx, number_text(focus, 5)});
    }
    energy_title(code, focus, a);
  }
  box_window();
  if (!pref_bool(pref_graphics_axes)) return;
  const int divisions = through_focus ? 4 : 5;
  unit_box(1.0 / divisions);
  const double scale = pref_real(pref_graphics_current_scale);
  for (int i = 0; i <= divisions; ++i) {
    const double x = through_focus ? 0.5 * (i - 2) * scale : static_cast<double>(i) / divisions * scale;
    plot_message_at(static_cast<double>(i) / divisions, 0, 26, -2273, {number_text(x, 3)});
  }
  const bool named = labels || force_labels;
  if (named) {
    if (code == 808 || code == 841) {
      if (afocal_mode) plot_message_at(0.5, 0, 86, -2411);
      else plot_message_at(0.5, 0, 86, -2412, {unit_text()});
    } else if (code == 807 || code == 840) {
      if (afocal_mode) plot_message_at(0.5, 0, 86, -2289);
      else plot_message_at(0.5, 0, 86, -2290, {unit_text()});
    } else if (through_focus) {
      plot_message_at(0.5, 0, 86, -2369, {unit_text()});
    } else {
      plot_message_at(0.5, 0, 86, afocal_mode ? -2287 : -2288);
    }
  }
  for (int i = 0; i <= divisions; ++i) {
    const double y = static_cast<double>(i) / divisions;
    plot_message_at(0, y, 38, -2273, {number_text(y, 3)});
  }
  if (named) {
    gfx_move(0, 0.5);
    gfx_text_font(164, -90);
    msg_plot(transfer ? -2291 : -2292);
  }
}
