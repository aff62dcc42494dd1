#include "anagraphics/report_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Platform/Messages.h"
#include "anagraphics/analysis_window.h"
#include "anagraphics/plot_frames.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "graphics/whole_window.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

std::time_t local_clock() { return std::time(nullptr); }
bool platform_escape() { return platform::poll_escape(); }

std::string without_leading_zero(const char* text) { return text[0] == '0' ? text + 1 : text; }

std::tm local_time(std::time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  return t;
}

constexpr double unit_lengths[] = {1, 10, 25.4, 1000, 0.001};

}  // namespace

std::time_t (*report_clock)() = &local_clock;
bool (*report_escape_poll)() = &platform_escape;

std::string report_date_text(std::time_t when) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::tm t = local_time(when);
  char text[16];
  std::snprintf(text, sizeof text, "%02d %s %02d", t.tm_mday, months[t.tm_mon % 12], t.tm_year % 100);
  return without_leading_zero(text);
}

std::string report_time_text(std::time_t when) {
  const std::tm t = local_time(when);
  const int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d %s", hour, t.tm_min, t.tm_hour < 12 ? "AM" : "PM");
  return without_leading_zero(text);
}

double designer_text_size(std::size_t length) {
  if (length < 7) return 1.0;
  if (length >= 10) return 0.6;
  return 0.9 - 0.1 * static_cast<double>(length - 7);
}

void report_text(double x, double y, double size, int font, const std::string& text) {
  gfx_move(x, y);
  gfx_text_font(font, 0);
  report_text_here(size, text);
}

void report_text_here(double size, const std::string& text) {
  gfx_text_size(size, 0, 0);
  msg_plot(-2295, {text});
}

void draw_report_title_block(const std::string& title1, const std::string& title2, bool draw_texts, double split_x) {
  report_page::viewport(0, 1, 0, 1, 1, false);
  gfx_fill_viewport();
  set_user_window(0, 1, 0, 1);
  gfx_move(0, 0.1);
  gfx_draw(1, 0.1);
  if (!draw_texts) return;
  gfx_move(0.9, 0.1);
  gfx_draw(0.9, 0);
  gfx_move(split_x, 0);
  gfx_draw(split_x, 0.1);
  const double m = 0.5 * split_x + 0.45;
  report_text(m, 0.06, 1.0, 4, title1);
  report_text(m, 0.015, 1.0, 4, title2);
  if (pref_bool(pref_rpt_gfx_date_and_time)) {
    const std::time_t now = report_clock();
    report_text(0.95, 0.07, 0.6, 4, lens_designer);
    report_text(0.95, 0.04, 0.6, 4, report_date_text(now));
    report_text(0.95, 0.01, 0.6, 4, report_time_text(now));
  } else {
    const std::string designer = lens_designer;
    report_text(0.95, 0.05, designer_text_size(designer.size()), 5, designer);
  }
}

bool object_at_infinity() { return std::fabs(surface_array[0].TH) > infinite_object; }

double field_angle_degrees(double fraction) {
  double a = std::atan2(-object_height, surface_array[0].TH + entrance_pupil_distance);
  if (a > M_PI / 2) a -= M_PI;
  if (a < -M_PI / 2) a += M_PI;
  if (fraction != 1.0) a = wide_angle_mode ? fraction * a : std::atan(fraction * std::tan(a));
  return a * 57.29577951308232;
}

int lens_unit_index() {
  for (int i = 0; i < 5; ++i)
    if (std::fabs(lens_unit_mm - unit_lengths[i]) < 1e-40) return i;
  return -1;
}

std::string short_unit_text() {
  static const char* const units[] = {"mm", "cm", "in", "m ", "mu"};
  const int i = lens_unit_index();
  return i < 0 ? "" : units[i];
}

std::string field_value_text(double fraction) {
  if (object_at_infinity()) return number_text(field_angle_degrees(fraction), 6) + "deg";
  return number_text(fraction * object_height, 6) + " " + short_unit_text();
}

std::string report_wavelengths_text() {
  std::string text;
  const int n = std::min<int>(num_wavelengths, 3);
  for (int k = 0; k < n; ++k)
    text += (k == 0   ? "WV"
             : n == 2 ? "  WV"
                      : " WV") +
            std::to_string(k + 1) + ": " + number_text(wavelength_table[k].wavelength, 6);
  return text;
}

std::string report_title(const char* title) {
  std::string text = title;
  if (current_configuration > 1) text += " - CFG " + std::to_string(current_configuration);
  return text;
}

report_page::report_page(int axes, bool reset_scale, bool waves) : labels_(pref_bool(pref_graphics_labels) != 0) {
  restore_.clear_scale_on_exit();
  set_pref_bool(pref_graphics_autoclear, 0);
  gfx_size_window_for_page();
  gfx_clear(1);
  set_pref_bool(pref_graphics_labels, 0);
  set_pref_bool(pref_output_enabled, 0);
  if (axes >= 0) set_pref_bool(pref_graphics_axes, axes);
  if (reset_scale) set_pref_real(pref_graphics_scale, 0);
  ccl_flag_set(flag_nested_drawing);
  if (waves) opd_in_waves = 1;
}

void report_page::viewport(double x0, double x1, double y0, double y1, int word, bool unit_window) {
  gfx_view_rect v{x0, x1, y0, y1, word};
  gfx_window(1, 1, v);
  if (unit_window) set_user_window(0, 1, 0, 1);
}

int report_page::run(const std::string& text) {
  const ccl_call_scope caller;
  status_ = ccl_execute_string(text.c_str(), 0);
  return status_;
}

bool report_page::reference_ray(double fraction) {
  // Settings are kept FBX, FBY, FBZ, FXRF, FYRF.
  for (double& v : ref_ray_settings) v = 0;
  ref_ray_settings[1] = fraction;
  status_ = trace_chief_ray();
  return status_ == 0 && chief_ray.error == 0;
}

bool report_page::spot_diagram(const std::string& text) { return run(text) == 0 && spot_ray_count > 0; }

bool report_page::cancelled() { return pref_bool(pref_check_escape) && report_escape_poll() && msg_confirm(0) != 0; }
