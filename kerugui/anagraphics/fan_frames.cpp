// Frames of the ray-fan window (two sub-plots side by side) and of the field plots (values
// across, field or pupil coordinate upward).
#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/graphics.h"
#include "lens/lens.h"
#include "numerics/numerics.h"
#include "plot_frames.h"
#include "raytrace/raytrace.h"

namespace {

constexpr int title_ray_fans = -2274, title_opd_fans = -2275, field_legend = -2297;
constexpr int plain_number = -2273, pupil_y = -2270, pupil_x = -2271;
constexpr int title_field = -2265, title_pupil = -2266, title_focus = -2267, title_distortion = -2268,
              title_lateral_colour = -2269;

// The afocal forms of the component labels are the numbers right after the plain ones,
// except DX, whose neighbours are other labels: it gets numbers of its own.
int component_message(int kind, bool cross, bool full_fans) {
  const bool afocal = afocal_mode != 0;
  if (kind == 0) {
    const int n = cross && full_fans ? -2443 : -2428;
    return afocal ? n - 1 : n;
  }
  if (cross) return afocal ? -2442 : -2445;
  return afocal ? -2441 : -2430;
}

void full_axis_ticks(double from) {
  const double f = tick_mark_length(0.025);
  double top = std::fmin(1, f), bottom = std::fmax(-1, -f);
  if (std::fabs(top - bottom) > f) {
    top /= 2;
    bottom /= 2;
  }
  gfx_move(from, 0);
  gfx_draw(1, 0);
  for (int k = 0; k <= 10; ++k) {
    const double x = -1 + 0.2 * k;
    if (x < from - 1e-9) continue;
    gfx_move(x, top);
    gfx_draw(x, bottom);
  }
}

void value_axis(double tick_from, double tick_to) {
  gfx_move(0, -1);
  gfx_draw(0, 1);
  for (int k = 0; k <= 10; ++k) {
    const double y = -1 + 0.2 * k;
    gfx_move(tick_from, y);
    gfx_draw(tick_to, y);
  }
  gfx_flush(0);
}

void sub_plot_texts(const fan_frame_options& o, int kind, bool tangential) {
  const bool full = !o.half_pupil;
  if (o.abscissa_scale >= 0) {
    const double l = full ? 1.2 : 1.3;
    plot_message_at(l, 0, 27, kind < 0 ? (tangential ? -2434 : -2432) : (tangential ? -2433 : -2431));
    plot_message_at(l, 0, 29, plain_number, {number_text(round_significant(o.abscissa_scale, 3), 3)});
  } else if (!o.real_pupil) {
    plot_message_at(1, 0, full ? 12 : 32, tangential ? pupil_y : pupil_x);
  }
  plot_message_at(0, 1, 42, plain_number, {number_text(pref_real(pref_graphics_current_scale), 3)});
  if (kind >= 0) plot_message_at(0, 1, 48, component_message(kind, o.cross, full), {static_cast<int>(afocal_mode)});
}

}  // namespace

void set_tangential_fan_window(bool half_pupil) {
  half_pupil ? set_user_window(-1.2, 2.6, -1.1, 1.4) : set_user_window(-1.1, 3.45, -1.1, 1.4);
}

void set_sagittal_fan_window(bool half_pupil) {
  half_pupil ? set_user_window(-2.5, 1.3, -1.1, 1.4) : set_user_window(-3.3, 1.25, -1.1, 1.4);
}

void draw_ray_fan_frame(const fan_frame_options& o) {
  if (pref_bool(pref_graphics_autoclear)) gfx_clear(1);
  if (pref_bool(pref_graphics_labels)) {
    draw_header_band({0.75});
    if (o.code == 801 || o.code == 802) {
      gfx_move(0.375, 0.95);
      const std::string title = title_text_settings(32);
      msg_plot_title(o.code == 801 ? title_ray_fans : title_opd_fans, {title}, 0.7);
    }
    const std::string legend = wavelength_legend(o.wavelengths);
    const std::string fby = number_text(chief_ray.fby, 5);
    const std::string fbx = number_text(chief_ray.fbx, 5);
    // The right cell holds this text alone: it takes both lines rather than shrink.
    gfx_move(0.875, 0.95);
    gfx_text_font(4, 0);
    text_out_in_cell(format_message(msg_text(field_legend), {fby, fbx, legend}), 0.22, "  ");
  }
  const bool axes = pref_bool(pref_graphics_axes) != 0;
  set_tangential_fan_window(o.half_pupil);
  if (axes) {
    full_axis_ticks(-1);
    value_axis(0.0125, -0.0125);
    sub_plot_texts(o, o.tangential_kind, true);
  }
  set_sagittal_fan_window(o.half_pupil);
  if (axes) {
    full_axis_ticks(o.half_pupil ? 0 : -1);
    o.half_pupil ? value_axis(0.025, 0) : value_axis(0.0125, -0.0125);
    sub_plot_texts(o, o.sagittal_kind, false);
  }
}

void set_field_plot_window() { set_user_window(-1.5, 1.5, -0.05, 1.2); }

void draw_field_plot_frame(int code, int wavelengths) {
  if (pref_bool(pref_graphics_autoclear)) gfx_clear(1);
  set_user_window(0, 1, 0, 1);
  if (pref_bool(pref_graphics_labels)) {
    gfx_fill_viewport();
    gfx_move(0, 0.88);
    gfx_draw(1, 0.88);
    const bool single_distortion = code == 804 && wavelengths == 0;
    if (!single_distortion) {
      gfx_move(0.75, 1);
      gfx_draw(0.75, 0.88);
    }
    const int wavelength_number = current_wavelength + 1;
    // Centred in its cell: the left three quarters, or the whole band without a divider.
    const auto title_at = [](double x, int n, int number) {
      gfx_move(x, 0.95);
      const std::string title = title_text_settings(32);
      const double cell = 2 * x - 0.05;
      number > 0 ? msg_plot_title(n, {title, number}, cell) : msg_plot_title(n, {title}, cell);
    };
    switch (code) {
      case 803:
        if (wavelengths != 0 && num_wavelengths >= 2) {
          // Each wavelength's pair of curves takes a colour of its own: its key on the
          // cell's second row.
          band_row_text_size();
          plot_message_in_cell(0.875, 0.95, 4, -2293, {1, 2}, 0.22);
          band_row_text_size();
          const int count = wavelengths == 1 ? std::min(3, num_wavelengths) : num_wavelengths;
          plot_message_in_cell(0.875, 0.9, 4, -2295, {wavelength_colour_key(count)}, 0.22);
        } else {
          plot_message_in_cell(0.875, 0.95, 4, -2293, {1, 2}, 0.22);
        }
        wavelengths == 0 ? title_at(0.375, -2277, wavelength_number) : title_at(0.375, -2438, 0);
        break;
      case 804:
        if (single_distortion) {
          title_at(0.5, -2278, wavelength_number);
        } else {
          plot_message_in_cell(0.875, 0.925, 4, -2295, {wavelength_legend(wavelengths)}, 0.22);
          title_at(0.375, -2439, 0);
        }
        break;
      case 805:
        plot_message_in_cell(0.875, 0.95, 4, -2294, {1, 2}, 0.22);
        title_at(0.375, -2279, 0);
        break;
      case 806:
        plot_message_in_cell(0.875, 0.925, 4, -2295, {wavelength_legend(wavelengths)}, 0.22);
        title_at(0.375, -2282, 0);
        break;
      default: break;
    }
  }
  set_field_plot_window();
  if (!pref_bool(pref_graphics_axes)) return;
  const double c = tick_mark_length(0.025) / 2;
  gfx_move(-1, 0);
  gfx_draw(1, 0);
  for (int k = 0; k <= 10; ++k) {
    const double x = -1 + 0.2 * k;
    gfx_move(x, std::fmin(1, c));
    gfx_draw(x, std::fmax(0, -c));
  }
  gfx_move(0, 0);
  gfx_draw(0, 1);
  for (int k = 0; k <= 5; ++k) {
    gfx_move(0.0125, 0.2 * k);
    gfx_draw(-0.0125, 0.2 * k);
  }
  gfx_flush(0);
  const double scale = pref_real(pref_graphics_current_scale);
  // Distortion runs in per cent: its scale numbers say so.
  const std::string unit = code == 804 ? "%" : "";
  plot_message_at(-1, 0, 44, plain_number, {number_text(-scale, 3) + unit});
  plot_message_at(1, 0, 44, plain_number, {number_text(scale, 3) + unit});
  // The axes say what they carry: the value's title beyond the right end of its axis, and
  // the field (or, for the longitudinal aberration, the pupil) running up to 1 at the top,
  // in the top left corner outside the scale, where no curve reaches (beside the axis, a
  // curve bending towards the top crossed it). A report's panels, drawn without labels,
  // have titles of their own.
  if (!pref_bool(pref_graphics_labels)) return;
  const int across = code == 804 ? title_distortion : code == 805 ? title_lateral_colour : title_focus;
  plot_message_at(1, 0, 12, across);
  plot_message_at(-1.45, 1, 42, code == 806 ? title_pupil : title_field, {number_text(1.0, 3)});
}
