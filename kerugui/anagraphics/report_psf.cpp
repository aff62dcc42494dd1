// The one-page PSF report: hidden-line views of the diffraction point-spread function on
// the axis, at 0.7 field and at full field, and their encircled energies on one plot.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "anagraphics/anagraphics.h"
#include "anagraphics/analysis_window.h"
#include "anagraphics/floating_horizon.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/report_frame.h"
#include "anagraphics/reports.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "numerics/memory.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr int energy_points = 41;

struct settings {
  int size = 0, samples = 0, patch = 0, peak_mode = 1;
  double peak_scale = 0, patch_size = 0, radius_scale = 0;
};

// Every argument given is taken; those left out keep their defaults.
settings read_settings() {
  settings s;
  int* const ints[] = {&s.size, &s.samples, &s.patch, &s.peak_mode};
  double* const reals[] = {&s.peak_scale, &s.patch_size, &s.radius_scale};
  for (int i = 0; i < 4; ++i)
    if (ccl_nargs > i) *ints[i] = argument_int(i);
  for (int i = 0; i < 3; ++i)
    if (ccl_nargs > 4 + i) *reals[i] = argument_double(4 + i);
  return s;
}

int odd_below(int h) { return h % 2 == 0 ? h - 1 : h; }

// The patch of the axis panel: g samples, or as many as the given size covers.
int axis_patch(int g, double size, double dx0) {
  if (size <= 1e-40 || std::fabs(dx0) <= 1e-40) return g;
  return odd_below(std::min(rounded_magnitude(size / dx0, g) + 1, g));
}

// An off-axis patch covers the axis patch's image area in its own spacing.
int field_patch(int g, double size, double dx0, double dx) {
  if (std::fabs(dx) < 1e-40) return g;
  int h = static_cast<int>(std::floor((g - 1) * dx0 / dx + 0.5)) + 1;
  if (h % 2 == 0) ++h;
  h = std::min(h, g);
  if (size > 1e-40) {
    const int m = rounded_magnitude(size / dx, g) + 1;
    if (m <= g) h = odd_below(m);
  }
  return h;
}

void draw_scale_bar(double peak) {
  set_user_window(0, 1, 0, 1);
  gfx_move(0.08375, 0.1);
  gfx_draw(0.0875, 0.1);
  gfx_draw(0.0875, 0.2388888889);
  gfx_move(0.08375, 0.2388888889);
  gfx_draw(0.09125, 0.2388888889);
  gfx_move(0.08375, 0.1694444445);
  gfx_text_size(1.0, 0, 0);
  gfx_text_font(14, -90);
  msg_plot(-2311, {number_text(0.25 * peak, 5)});
}

void draw_energy_axes() {
  report_page::viewport(0.5, 1.0, 0.1, 0.55, 1, false);
  set_user_window(-1.25, 0.2, -1.25, 0.35);
  draw_tick_axes(-1, 0, -1, 0, 0.2, 0.01);
  set_user_window(-0.25, 1.2, -0.25, 1.35);
  draw_tick_axes(0, 1, 0, 1, 0.2, 0.01);
  // A size serves one text only: each axis text sets its own.
  const auto axis_text = [](double x, double y, int font, int n, message_args args) {
    gfx_text_size(1.2, 0, 0);
    plot_message_at(x, y, font, n, args);
  };
  const double radius = pref_real(pref_graphics_current_scale);
  for (int i = 0; i <= 5; ++i) axis_text(0.2 * i, 0, 26, -2273, {number_text(radius * 0.2 * i, 3)});
  axis_text(0.5, 0, 86, afocal_mode ? -2289 : -2290, {""});
  for (int i = 0; i <= 5; ++i) axis_text(0, 0.2 * i, 38, -2273, {number_text(0.2 * i, 3)});
  gfx_move(0, 0.5);
  gfx_text_size(1.2, 0, 0);
  gfx_text_font(164, -90);
  msg_plot(-2292);
}

// The most profiles a report's perspective panel shows apart.
constexpr int most_panel_profiles = 31;

struct psf_view {
  double** grid;
  int n;
  double dx, peak;
  bool polychromatic;
  int wavelength;
};

std::string patch_size_text(double size) {
  static const char* const units[] = {"mm", "cm", "in", "m", "mu"};
  const std::string s = number_text(size, 0);
  if (afocal_mode) return "IMAGE PATCH SIZE: " + s + " radians";
  const int u = lens_unit_index();
  if (u < 0) return "IMAGE PATCH SIZE: " + s + "  UNITS " + number_text(lens_unit_mm, 6) + " mm";
  return "IMAGE PATCH SIZE: " + s + " " + units[u];
}

}  // namespace

int plot_psf_perspective(double** grid, double dx, double peak, bool polychromatic, int wavelength, int n, int h) {
  if (open_analysis_window() != 0) return status_window_held;
  const int samples = 8 * h - 7;
  std::vector<std::int16_t> heights(static_cast<size_t>(10 * h - 8));
  std::vector<double> profile(static_cast<size_t>(samples + 2)), row(static_cast<size_t>(n + 1));
  set_pref_real(pref_graphics_current_scale, dx * (h - 1));
  draw_analysis_frame(0, 0, 0, dx * (h - 1), wavelength + (polychromatic ? pref_int(pref_max_wavelengths) : 0));
  set_user_window(-2800, 28920, -3000, 27000);
  gfx_colour(-1);
  // A zero peak scale would put every profile at infinity: such views are drawn flat.
  const double scale = std::fabs(peak) > 1e-40 ? 0.6 * peak : 1e40;
  const double w = 20480.0 / (samples - 1);
  const int first = n / 2 - (h - 1) / 2;
  // A panel shows a profile for every row of the patch; beyond some thirty rows in a panel
  // they run together into a solid slab (a patch of 256 samples, as the help advises): a finer
  // patch shows every step-th row, its centre row among them, each profile still whole.
  const int step = (h + most_panel_profiles - 1) / most_panel_profiles, centre = (h - 1) / 2;
  const int half = centre / step, drawn = 2 * half + 1;
  floating_horizon pen(heights.data(), static_cast<int>(heights.size()), w);
  int status = 0;
  for (int j = 0; j < drawn; ++j) {
    const int i = centre + (j - half) * step;
    const double* source = grid[n - 1 - (first + i)];
    std::copy(source + first, source + first + h, row.begin());
    status = plot_curves(h, -1, 2.0 / h, 8, scale, 2, 0, row.data(), profile.data());
    const double base = 10000.0 * j / drawn;
    const int o = (2 * h - 2) * (j + 1) / drawn;
    gfx_move(o * w, base);
    for (int k = 0; k < samples; ++k) {
      const double y = base + 10000 * profile[static_cast<size_t>(k)];
      k == 0 ? pen.start(o + k, (o + k) * w, y, true) : pen.point(o + k, (o + k) * w, y);
    }
    gfx_draw((o + samples - 1) * w, base);
  }
  gfx_flush(0);
  if (status != 0) {
    msg_format(status);
    return status_prepared;
  }
  return 0;
}

int report_psf() {
  const settings a = read_settings();
  if (open_analysis_window() != 0) return status_window_held;
  report_page page(0, false, false);
  gfx_colour(1);
  draw_report_title_block(lens_title, report_title("POINT SPREAD FUNCTIONS"), page.labels(), 0.4);

  const int wavelength = chief_ray.wavelength + 1;
  const bool polychromatic = spot_settings_in_force().polychromatic && num_wavelengths >= 2;
  const int n = fft_grid_size(a.size < 16 ? 64 : a.size);
  int samples = 0;
  if (!pupil_samples_across(a.samples, n, samples)) return status_prepared;
  const int g = psf_window(a.patch, n);
  double** grid = alloc_matrix<double>(n, n);
  std::vector<double> energy(energy_points);
  if (!grid) return status_no_room;
  const owned_matrix<double> owned(grid);

  if (page.cancelled()) return page.status();
  if (!page.reference_ray(0.0)) return page.status();
  double dx0 = 0;
  int status = build_psf_grid(grid, dx0, polychromatic, chief_ray.wavelength, n, samples);
  double radius = a.radius_scale;
  if (radius < 1e-40) radius = axis_nice_scale((g - 1) * 0.5 * dx0, 2);
  else set_pref_real(pref_graphics_current_scale, radius);
  double peak = a.peak_mode == 0 ? 1.0 : a.peak_mode == 2 ? a.peak_scale : 0.0;
  if (a.peak_mode == 1 && status == 0) {
    for (int r = n / 2 - g / 2; r <= n / 2 + g / 2; ++r)
      for (int c = n / 2 - g / 2; c <= n / 2 + g / 2; ++c) peak = std::max(peak, grid[r][c]);
  }
  draw_energy_axes();

  struct field {
    double fraction;
    double x0, y0;
    int colour, marker;
  };
  const field fields[] = {{0.0, 0, 0.1, 3, 1}, {0.7, 0.5, 0.55, 2, 3}, {1.0, 0, 0.55, 1, 5}};
  int axis_h = g;
  for (const field& f : fields) {
    double dx = dx0;
    if (f.fraction != 0.0) {
      if (page.cancelled()) return page.status();
      if (!page.reference_ray(f.fraction)) return page.status();
      status = build_psf_grid(grid, dx, polychromatic, chief_ray.wavelength, n, samples);
    }
    report_page::viewport(f.x0, f.x0 + 0.5, f.y0, f.y0 + 0.45, 1);
    gfx_colour(1);
    const std::string mark = " - @" + std::to_string(f.marker);
    std::string label = "ON-AXIS" + mark;
    if (f.fraction != 0.0)
      label = object_at_infinity()
                  ? number_text(field_angle_degrees(f.fraction), 6) + " deg FIELD" + mark
                  : number_text(f.fraction * object_height, 6) + " " + short_unit_text() + " OBJECT" + mark;
    report_text(0.5, 0.95, 1.8, 6, label);
    gfx_colour(f.colour);
    if (status != 0) continue;
    const int h = f.fraction == 0.0 ? axis_patch(g, a.patch_size, dx0) : field_patch(g, a.patch_size, dx0, dx);
    if (f.fraction == 0.0) axis_h = h;
    plot_psf_perspective(grid, dx, peak, polychromatic, wavelength, n, h);
    draw_scale_bar(peak);
    report_page::viewport(0.5, 1.0, 0.1, 0.55, 1, false);
    set_user_window(-0.25, 1.2, -0.25, 1.35);
    double cx = 0, cy = 0;
    grid_centroid(grid, cx, cy, n, g);
    // Each grid's own spacing: the energy radii are the same image distances for every field.
    status = psf_encircled_energy(grid, energy.data(), radius / 40 / dx, cx, cy, energy_points, n, g, true);
    if (status == 0) status = plot_curves(energy_points, 0, 0.025, 5, 1.0, 0, f.marker, energy.data(), nullptr);
  }

  report_page::viewport(0, 1, 0, 1, 1);
  gfx_colour(1);
  if (page.labels()) {
    report_text(0.2, 0.07, 0.6, 4, patch_size_text((axis_h - 1) * dx0));
    report_text(0.2, 0.04, 0.6, 4, "WAVELENGTHS (microns)");
    report_text(0.2, 0.01, 0.6, 4, report_wavelengths_text());
  }
  return status;
}
