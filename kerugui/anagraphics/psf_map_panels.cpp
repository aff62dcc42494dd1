// A row of point-spread panels for a one-page report: per field point the diffraction
// spread function by FFT or by ray phasor sums, as a colour map or a perspective in its own
// viewport, all on one normaliser and one patch width.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "anagraphics/analysis_window.h"
#include "anagraphics/grid_painters.h"
#include "anagraphics/panel_arguments.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/report_state.h"
#include "anagraphics/spread_request.h"
#include "anagraphics/spread_windows.h"
#include "anagraphics/wavefront_windows.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "graphics/whole_window.h"
#include "lens/lens.h"
#include "numerics/memory.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr int argument_count = 24;
constexpr int fewest_points = 3;

struct panel {
  double fbx = 0, fby = 0;
  int display = 0;
  double vx0 = 0, vx1 = 0, vy0 = 0, vy1 = 0;
  bool failed = false;
  // Peak, its position and the centroid, in lens units from the grid's centre.
  double peak = 0, peak_x = 0, peak_y = 0, centroid_x = 0, centroid_y = 0;
};

int reported(int status) {
  if (status == status_prepared) return status;
  msg_format(status);
  return status_prepared;
}

int odd_count(int k) { return k % 2 == 0 ? k - 1 : k; }

void measure(double** grid, double spacing, int n, int window, panel& q) {
  grid_centroid(grid, q.centroid_x, q.centroid_y, n, window);
  q.centroid_x *= spacing;
  q.centroid_y *= spacing;
  const psf_peak p = psf_peak_and_widths(grid, spacing, n, window);
  q.peak = p.value;
  q.peak_x = p.x;
  q.peak_y = p.y;
}

struct fft_panel {
  bool all;
  int k, n, samples;
  double** work;  // n x n
};

// The FFT grid of the current field point, its central K x K window copied into the panel
// rows from first on, lowest image y first. K and the patch width are shared by all panels:
// a width fixed by the first panel limits the windows of the others.
int psf_panel_fft(const fft_panel& f, double** panels, int first, double& width, int& points, panel& q,
                  double& largest) {
  double s = 0;
  if (const int status = build_psf_grid(f.work, s, f.all, f.k, f.n, f.samples); status != 0) return status;
  measure(f.work, s, f.n, points, q);
  if (width > 1e-40 && std::fabs(s) > 1e-40)
    points = std::max(fewest_points,
                      std::min(points, odd_count(rounded_magnitude(width / s, points) + 1)));
  const int c = f.n / 2;
  for (int r = 0; r < points; ++r)
    std::copy(f.work[c + points / 2 - r] + c - points / 2, f.work[c + points / 2 - r] + c + points / 2 + 1,
              panels[first + r]);
  for (int r = 0; r < f.n; ++r) largest = std::max(largest, *std::max_element(f.work[r], f.work[r] + f.n));
  width = (points - 1) * s;
  return 0;
}

// The spread function by ray phasor sums on g x g points about the spot centroid, rows
// following image y upward.
int psf_panel_phasor(const spread_wavelength& w, double** panels, int first, double& width, int g, panel& q,
                     double& largest) {
  if (const int status = compute_spot_diagram(); status != 0) return status;
  // A width fixed by an earlier panel is taken as it is; none asks for ten Airy radii.
  const double u = width != 0 ? 0.5 * width : spread_half_width(0, w);
  set_pref_real(pref_graphics_current_scale, 2 * u);
  // The patch's corners are the farthest points the phasor sums are taken at.
  spot_diffraction_lattice lattice(w.index, {0.0}, std::sqrt(2.0) * u);
  if (lattice.status() != 0) return lattice.status();
  double cx = 0, cy = 0;
  spot_centroid(w.index, cy, cx, 0);
  double phase = 0;
  for (int r = 0; r < g; ++r)
    for (int c = 0; c < g; ++c)
      panels[first + r][c] =
          point_intensity(w.index, false, cx + u * (-1 + 2.0 * c / g), cy + u * (-1 + 2.0 * r / g), 0, phase);
  // The panel rows run upward, the grid measures count rows downward.
  measure(panels + first, 2 * u / g, g, g - 1, q);
  q.peak_y = -q.peak_y;
  q.centroid_y = -q.centroid_y;
  largest = std::max(largest, q.peak);
  width = 2 * u;
  lattice.finish();
  return 0;
}

}  // namespace

int report_psf_maps() {
  // Computing a spot diagram may replace the run time's argument list: keep the places.
  std::array<ccl_value*, argument_count> out{};
  for (int i = 0; i < argument_count; ++i) out[static_cast<std::size_t>(i)] = builtin_argument_mut(i);
  if (const int window = open_analysis_window(); window != 0) return window;
  gfx_size_window_for_page();
  const report_state_scope restore;
  set_pref_bool(pref_graphics_autoclear, 0);
  set_pref_bool(pref_graphics_labels, 0);
  set_pref_bool(pref_output_enabled, 0);
  set_pref_real(pref_graphics_scale, 0);

  const int a = std::max(argument_int(2), 0);
  for (const int i : {3, 4, 5, 6, 7, 8, 9, 19, 20, 21, 22, 23})
    if (!panel_array_holds(i, a)) {
      msg_format(msg_array_too_short);
      return status_prepared;
    }
  const int number = argument_int(1);
  if (number < 0 || number > num_wavelengths) {
    msg_format(msg_no_spot_rays, {number});
    return status_prepared;
  }
  const bool fft = argument_int(13) == 1;
  const int kind = argument_int(10);
  double width = argument_double(12);
  spread_wavelength w;
  w.all = argument_int(0) == 1 && num_wavelengths >= 2;
  w.index = w.all ? pref_int(pref_max_wavelengths) + 1 : spot_wavelength_of(number);
  fft_panel f{w.all, spot_wavelength_of(number), fft_grid_size(argument_int(14)), 0, nullptr};
  if (fft && !pupil_samples_across(argument_int(15), f.n, f.samples)) return status_prepared;
  int points = argument_int(16);
  points = points < 1 || points >= f.n ? f.n - 1 : std::max(fewest_points, odd_count(points));
  const int g = even_grid_lines(argument_int(17));
  const int m = fft ? f.n : g;
  double d = kind == 0 ? 0 : kind == 1 ? 1.0 : argument_double(11);

  std::vector<panel> panels(static_cast<std::size_t>(a));
  for (int i = 0; i < a; ++i) {
    panel& q = panels[static_cast<std::size_t>(i)];
    const int k = a - 1 - i;
    q.fbx = panel_array_element(3, k);
    q.fby = panel_array_element(4, k);
    q.display = panel_array_kind(5, k);
    q.vx0 = panel_array_element(6, k);
    q.vx1 = panel_array_element(7, k);
    q.vy0 = panel_array_element(8, k);
    q.vy1 = panel_array_element(9, k);
  }
  const owned_matrix<double> grid(alloc_matrix<double>(std::max(a, 1) * m, m));
  const owned_matrix<double> work(fft ? alloc_matrix<double>(f.n, f.n) : nullptr);
  if (!grid.m || (fft && !work.m)) {
    msg_format(status_no_room);
    return status_prepared;
  }
  f.work = work.m;

  const std::array<double, 5> saved_reference = {ref_ray_settings[0], ref_ray_settings[1], ref_ray_settings[2],
                                                 ref_ray_settings[3], ref_ray_settings[4]};
  struct reference_restore {
    const std::array<double, 5>& saved;
    ~reference_restore() {
      std::copy(saved.begin(), saved.end(), ref_ray_settings);
      trace_chief_ray();
    }
  } put_back{saved_reference};

  double largest = 0;
  int status = 0;
  for (int i = 0; i < a && status == 0; ++i) {
    panel& q = panels[static_cast<std::size_t>(i)];
    ref_ray_settings[0] = q.fbx;
    ref_ray_settings[1] = q.fby;
    ref_ray_settings[2] = ref_ray_settings[3] = ref_ray_settings[4] = 0;
    invalidate_spot_diagram();
    q.failed = trace_chief_ray() != 0 || chief_ray.error != 0;
    if (q.failed) continue;
    if (fft) {
      if (w.all) f.k = chief_ray.wavelength;
      status = psf_panel_fft(f, grid.m, i * m, width, points, q, largest);
    } else {
      status = psf_panel_phasor(w, grid.m, i * m, width, g, q, largest);
    }
  }
  if (status != 0) return reported(status);
  if (kind == 0) d = largest;
  // Every panel dark: the colour and height scales still need a range.
  if (std::fabs(d) < 1e-40) d = 1;

  const int shown = fft ? points : g;
  for (int i = 0; i < a && status == 0; ++i) {
    const panel& q = panels[static_cast<std::size_t>(i)];
    gfx_view_rect v = panel_viewport(q.vx0, q.vx1, q.vy0, q.vy1, i, a);
    gfx_window(1, 1, v);
    if (q.failed || q.display < 0 || q.display > 2) {
      draw_unavailable_panel();
    } else if (q.display == 2) {
      set_equal_scale_window(grid_perspective_target[0], grid_perspective_target[1], grid_perspective_target[2],
                             grid_perspective_target[3], 1);
      status = plot_grid_perspective(1, shown, i * m, grid.m, 0, d, d / 3, 1.0, 1);
      gfx_colour(1);
      if (status == 0 && i == 0 && pref_bool(pref_graphics_axes)) draw_height_bar(d);
    } else {
      set_equal_scale_window(grid_map_target[0], grid_map_target[1], grid_map_target[2], grid_map_target[3], 1);
      status = plot_grid_map(1, q.display, shown, i * m, grid.m, 0, d, 0, 0, 0, 1.0);
      gfx_colour(1);
    }
  }
  if (status != 0) return reported(status);
  gfx_flush(0);
  set_pref_real(pref_graphics_current_scale, d);
  set_panel_result(out[11], d);
  set_panel_result(out[12], width);
  set_panel_result(out[18], largest);
  for (int i = 0; i < a; ++i) {
    const panel& q = panels[static_cast<std::size_t>(i)];
    const int k = a - 1 - i;
    const double results[] = {q.peak, q.peak_x, q.peak_y, q.centroid_x, q.centroid_y};
    for (int r = 0; r < 5; ++r) set_panel_result(out[static_cast<std::size_t>(19 + r)], k, q.failed ? 0 : results[r]);
  }
  return 0;
}
