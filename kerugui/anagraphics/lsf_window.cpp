// The line spread and knife-edge window: the image's energy summed across x and across y,
// and its running integral, from the spot rays or from the FFT point-spread grid; and the
// two settings forms that run it or the matching listing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "anagraphics/anagraphics.h"
#include "anagraphics/analysis_window.h"
#include "anagraphics/energy_windows.h"
#include "anagraphics/plot_frames.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "numerics/memory.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr int geometric_row = 842, diffraction_row = 843, geometric_form = 844, diffraction_form = 845;
constexpr int geometric_listing_row = 794, diffraction_listing_row = 795;
constexpr int points = 41;

struct lsf_curves {
  std::vector<double> positions = std::vector<double>(points), lsf[2], ked[2];
  double peak[2] = {0, 0};
  lsf_curves() {
    for (int d : {0, 1}) lsf[d].assign(points, 0.0), ked[d].assign(points, 0.0);
  }
};

// The x and y line spreads share one normalisation: the lower is scaled by its peak over
// the higher.
void common_peak(lsf_curves& c) {
  if (!(std::fabs(c.peak[0]) > 1e-40 && std::fabs(c.peak[1]) > 1e-40)) return;
  const int lower = c.peak[0] < c.peak[1] ? 0 : 1;
  const double f = c.peak[lower] / c.peak[1 - lower];
  for (double& v : c.lsf[lower]) v *= f;
}

int draw_lsf_curves(lsf_curves& c, int curve_set) {
  if (curve_set != 1) common_peak(c);
  int status = 0;
  const auto draw = [&](std::vector<double>& v, int marker) {
    if (status != 0) return;
    gfx_colour(-1);
    const int drawn = plot_curves(points, 0.0, 1.0 / (points - 1), 8, 1.0, 0, marker, v.data(), nullptr, true);
    status = drawn == 1 ? 0 : drawn;
  };
  if (curve_set != 1) {
    draw(c.lsf[0], 1);
    draw(c.lsf[1], 2);
  }
  if (curve_set != 0) {
    if (curve_set == 2) gfx_line_style(1);
    draw(c.ked[0], 3);
    if (curve_set == 2) gfx_line_style(1);
    draw(c.ked[1], 4);
  }
  gfx_line_style(0);
  return status;
}

int geometric_lsf_window(const redraw_plan& plan) {
  const int curve_set = argument_int(0);
  const double scale_given = std::fabs(argument_double(1));
  const double width_given = argument_double(2);
  const double shift = argument_double(3);
  const int bins_given = argument_int(4);
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  // One bin would leave the automatic width without a bin to span.
  const int bins = std::max(2, bins_given);
  double scale = scale_given, width = width_given;
  if (scale < 1e-40 || std::fabs(width) < 1e-40) {
    double e = 0;
    for (int b = 0; b < spot_ray_count; ++b) {
      double x = 0, y = 0;
      spot_ray_position(0, b, x, y, shift);
      e = std::max({e, std::fabs(x), std::fabs(y)});
    }
    if (width >= 0 && std::fabs(width) < 1e-40) width = 4 * e / (bins - 1);
    if (scale < 1e-40) scale = axis_nice_scale(e, 2);
  }
  set_pref_real(pref_graphics_current_scale, scale);
  lsf_curves c;
  draw_spread_plot_frame(scale, 1.0, shift, geometric_row, 1, 0, curve_set);
  int status = 0;
  for (int d : {0, 1}) {
    status = geometric_lsf_from_spots(c.positions.data(), c.lsf[d].data(), c.ked[d].data(), c.peak[d], shift, -scale,
                                      scale, width, points, d, bins, curve_set != 0);
    if (status != 0) break;
  }
  if (status == 0) status = draw_lsf_curves(c, curve_set);
  store_redraw(plan, geometric_form, 9,
               {stored_int(1, 1), stored_int(2, curve_set), stored_double(5, scale_given),
                stored_double(7, width_given), stored_double(8, shift), stored_int(9, bins_given)},
               "Geometrical LSF/KED");
  return status;
}

int diffraction_lsf_window(const redraw_plan& plan) {
  const int curve_set = argument_int(0);
  const bool polychromatic = argument_int(1) == 1 && num_wavelengths >= 2;
  const int number = argument_int(2);
  const double scale_given = std::fabs(argument_double(3));
  const int g = fft_grid_size(argument_int(4));
  int m = 0;
  if (!pupil_samples_across(argument_int(5), g, m)) return status_prepared;
  const int width_given = argument_int(6);
  const int w = psf_window(width_given, g);
  if (!ccl_flag_test(flag_chief_ray_valid)) {
    const nested_drawing_scope keep(false);
    if (const int status = trace_chief_ray(); status != 0) return status;
  }
  const int k = number >= 1 && number <= num_wavelengths ? number - 1 : chief_ray.wavelength;
  double** grid = alloc_matrix<double>(g, g);
  if (!grid) return status_no_room;
  double spacing = 0;
  int status = 0;
  {
    const nested_drawing_scope keep(false);
    status = build_psf_grid(grid, spacing, polychromatic, k, g, m);
  }
  if (status == 0) {
    const double scale = given_or_nice_scale(scale_given, (w / 2) * spacing, 2);
    double cx = 0, cy = 0;
    grid_centroid(grid, cx, cy, g, w);
    lsf_curves c;
    draw_spread_plot_frame(scale, 1.0, 0, diffraction_row, polychromatic ? 1 : 0, k, curve_set);
    for (int d : {0, 1}) {
      status = diffraction_lsf_from_psf(grid, c.positions.data(), c.lsf[d].data(), c.ked[d].data(), c.peak[d], spacing,
                                        cx, cy, -scale, scale, points, g, w, d, curve_set != 0);
      if (status != 0) break;
    }
    if (status == 0) status = draw_lsf_curves(c, curve_set);
  }
  free_matrix(grid);
  std::vector<stored_value> stored = {
      stored_int(1, 1), stored_int(2, curve_set), stored_int(4, polychromatic ? 1 : 0), stored_double(7, scale_given),
      stored_int(9, g), stored_int(10, m),        stored_int(11, width_given)};
  if (!polychromatic) stored.push_back(stored_int(5, k + 1));
  store_redraw(plan, diffraction_form, 11, stored, "Diffraction LSF/KED");
  return status;
}

}  // namespace

int plot_lsf_ked() {
  if (const int window = open_analysis_window(); window != 0) return window;
  const redraw_plan plan = plan_redraw();
  return ccl_command == geometric_row ? geometric_lsf_window(plan) : diffraction_lsf_window(plan);
}

int plot_lsf_ked_geo() {
  const int kind = argument_int(0);
  if (kind != 0 && kind != 1) return 0;
  const nested_drawing_scope scope(kind == 1);
  return kind == 1 ? run_rewritten(geometric_row, {1, 4, 6, 7, 8}, plot_lsf_ked)
                   : run_rewritten(geometric_listing_row, {2, 3, 4, 5, 6, 7, 8}, geometric_lsf_command);
}

int plot_lsf_ked_diff() {
  const int kind = argument_int(0);
  if (kind != 0 && kind != 1) return 0;
  const nested_drawing_scope scope(kind == 1);
  return kind == 1 ? run_rewritten(diffraction_row, {1, 3, 4, 6, 8, 9, 10}, plot_lsf_ked)
                   : run_rewritten(diffraction_listing_row, {2, 3, 4, 5, 6, 7, 8, 9, 10}, diffraction_lsf_command);
}
