// What every analysis frame shares: message texts at points, the header band, the title,
// wavelength markers and legend, the lens-unit label, the plot windows and tick lengths.
#include <cmath>
#include <cstdio>
#include <string>

#include "ccl/ccl.h"
#include "graphics/frame_pieces.h"
#include "graphics/gfx_state.h"
#include "graphics/gfx_window.h"
#include "lens/lens.h"
#include "textout/textout.h"

void msg_plot(int n, message_args args) { gfx_text_out(format_message(msg_text(n), args)); }

void plot_message_at(double x, double y, int font, int n, message_args args) {
  gfx_move(x, y);
  gfx_text_font(font, 0);
  msg_plot(n, args);
}

void msg_plot_in_cell(int n, message_args args, double cell) {
  const std::string text = format_message(msg_text(n), args);
  gfx_fit_text_size(text, cell);
  gfx_text_out(text);
}

void text_out_in_cell(std::string text, double cell, const char* gap) {
  const int whole = gfx_fitted_text_height(text, cell);
  const std::string separator = gap;
  const std::size_t at = text.find(separator);
  if (whole < gfx_state.text_height && at != std::string::npos) {
    // The gap's marks stay at the end of the first line; its blanks go.
    std::string first = text.substr(0, at + separator.size());
    while (!first.empty() && first.back() == ' ') first.pop_back();
    const std::string broken = first + "\n" + text.substr(at + separator.size());
    // A band's two rows hold lines of the standard height at most (band_row_text_size).
    const int two_lines = std::min(gfx_fitted_text_height(broken, cell), 10);
    if (two_lines > whole) {
      gfx_text_size(two_lines / 10.0, 0, 0);
      text = broken;
    }
  }
  gfx_fit_text_size(text, cell);
  gfx_text_out(text);
}

void band_row_text_size() {
  if (gfx_state.text_height > 10) gfx_text_size(1.0, 0, 0);
}

void msg_plot_title(int n, message_args args, double cell) {
  text_out_in_cell(format_message(msg_text(n), args), cell, " - ");
}

void plot_message_in_cell(double x, double y, int font, int n, message_args args, double cell) {
  gfx_move(x, y);
  gfx_text_font(font, 0);
  msg_plot_in_cell(n, args, cell);
}

std::string number_text(double x, int style) { return format_number(x, style, 0); }

double curve_marker_size() {
  gfx_view_rect v;
  gfx_window(2, 1, v);
  return (v.x_max - v.x_min) * (v.y_max - v.y_min) < 0.2 ? 3.125 : 1.25;
}

int wavelength_marker(int k) {
  static constexpr int symbols[6] = {1, 3, 5, 2, 4, 6};
  return k >= 1 && k <= 6 ? symbols[k - 1] : k;
}

std::string marker_escape(int n) {
  if (n <= 9) return "@" + std::to_string(n);
  return std::string("@") + static_cast<char>(96 + n);
}

std::string wavelength_key_colour(int k) {
  const int c = gfx_peek_colour(k);
  return c >= 1 && c <= 9 ? std::string{'\f', static_cast<char>('0' + c)} : std::string();
}

std::string wavelength_legend(int mode) {
  std::string text;
  int last = num_wavelengths;
  if (mode == 0 || num_wavelengths < 2) {
    text =
        "WV" + std::to_string(current_wavelength + 1) + " " + marker_escape(wavelength_marker(current_wavelength + 1));
    return text;
  }
  if (mode == 1 && num_wavelengths > 2) last = 3;
  text = "WV1-" + std::to_string(last) + " ";
  for (int k = 1; k <= last; ++k) text += wavelength_key_colour(k - 1) + marker_escape(wavelength_marker(k));
  return text;
}

std::string wavelength_colour_key(int count) {
  std::string text = "WV";
  for (int k = 1; k <= count; ++k) text += " " + wavelength_key_colour(k - 1) + std::to_string(k);
  return text;
}

std::string lens_unit_label() {
  struct unit {
    double mm;
    const char* label;
  };
  static constexpr unit units[] = {{1, "mm"}, {10, "cm"}, {25.4, "in"}, {0.001, "@vm"}, {1000, "m"}};
  for (const unit& u : units)
    if (std::fabs(lens_unit_mm - u.mm) < 1e-40) return u.label;
  return {};
}

std::string plot_title_text() {
  std::string title = lens_title;
  if (current_configuration > 1) title += " - CFG " + std::to_string(current_configuration);
  return title;
}

void set_user_window(double x0, double x1, double y0, double y1) {
  gfx_view_rect r{x0, x1, y0, y1, 0};
  gfx_window(1, 2, r);
}

void draw_header_band(std::initializer_list<double> dividers) {
  if (!pref_bool(pref_graphics_labels)) return;
  set_user_window(0, 1, 0, 1);
  gfx_fill_viewport();
  gfx_move(0, 0.88);
  gfx_draw(1, 0.88);
  for (double x : dividers) {
    gfx_move(x, 1);
    gfx_draw(x, 0.88);
  }
}

std::string title_text_settings(std::size_t limit, double size) {
  std::string title = plot_title_text();
  gfx_text_font(4, 0);
  if (title.size() > limit) gfx_text_size(size, 0, 0);
  return title;
}

void set_equal_scale_window(double x0, double x1, double y0, double y1, int equal) {
  if (!(x1 - x0 > 1e-40)) return;
  gfx_view_rect v;
  gfx_window(2, 1, v);
  const double e = (v.y_max - v.y_min) * 0.618034 / (v.x_max - v.x_min);
  const double r = (y1 - y0) / (x1 - x0);
  gfx_view_rect u{x0, x1, y0, y1, equal};
  if (r > e) {
    const double half = (y1 - y0) * 0.5 / e, mid = (x0 + x1) / 2;
    u.x_min = mid - half;
    u.x_max = mid + half;
  } else {
    const double half = (x1 - x0) * 0.5 * e, mid = (y0 + y1) / 2;
    u.y_min = mid - half;
    u.y_max = mid + half;
  }
  gfx_window(1, 2, u);
}

double tick_mark_length(double base) {
  gfx_view_rect v, u;
  gfx_window(2, 1, v);
  const int w = gfx_cur ? gfx_cur->width_px : 0, h = gfx_cur ? gfx_cur->height_px : 0;
  if (w > 0 && h > 0) return base * w * (v.x_max - v.x_min) / (h * (v.y_max - v.y_min));
  gfx_window(2, 2, u);
  return base * 0.625 * (u.x_max - u.x_min) / (u.y_max - u.y_min);
}

void draw_tick_axes(double x0, double x1, double y0, double y1, double step, double tick) {
  if (std::fabs(step) < 1e-40) step = 0.2;
  if (std::fabs(tick) < 1e-40) tick = 0.025;
  gfx_move(x0, 0);
  gfx_draw(x1, 0);
  double h = tick == x1 - x0 ? y1 * tick : tick_mark_length(tick);
  const double aspect = std::fabs((y1 - y0) / (x1 - x0));
  if (aspect < 1) h *= aspect;
  const double x_step = x1 != 0 ? x1 * step : (x1 - x0) * step;
  double top = std::fmin(y1, h), bottom = std::fmax(y0, -h);
  if (std::fabs(top - bottom) > h) {
    top /= 2;
    bottom /= 2;
  }
  if (x1 - x0 > -1e-40 && x_step > 0)
    for (double x = x0; x - x1 < 1e-40; x += x_step) {
      gfx_move(x, top);
      gfx_draw(x, bottom);
    }
  gfx_move(0, y0);
  gfx_draw(0, y1);
  const double g = tick == x1 - x0 ? tick * x1 : tick;
  const double y_step = y1 != 0 ? y1 * step : (y1 - y0) * step;
  double right = std::fmin(x1, g), left = std::fmax(x0, -g);
  if (std::fabs(right - left) > g) {
    right /= 2;
    left /= 2;
  }
  if (y1 - y0 > -1e-40 && y_step > 0)
    for (double y = y0; y - y1 < 1e-40; y += y_step) {
      gfx_move(right, y);
      gfx_draw(left, y);
    }
  gfx_flush(0);
}
