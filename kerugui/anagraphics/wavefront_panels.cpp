// A row of wavefront panels for a one-page report: per field point the chief ray and spot
// diagram are traced and the wavefront drawn as a map or perspective in its own viewport,
// all panels on one common range and height scale.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "anagraphics/analysis_window.h"
#include "anagraphics/grid_painters.h"
#include "anagraphics/panel_arguments.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/report_state.h"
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

struct panel {
  double fbx = 0, fby = 0;
  int display = 0;
  double vx0 = 0, vx1 = 0, vy0 = 0, vy1 = 0;
  double x = 0, y = 0, focus = 0, low = 0, high = 0, pv = 0, aspect = 1, rms = 0;
  bool failed = false;
};

}  // namespace

int report_grid_maps() {
  // The spot diagram may replace the run time's argument list: keep the outputs' places.
  std::array<ccl_value*, 16> out{};
  for (int i = 0; i < 16; ++i) out[static_cast<size_t>(i)] = builtin_argument_mut(i);
  const int number = argument_int(0), p = std::max(argument_int(1), 0), n = std::max(argument_int(9), 2);
  const double given_scale = argument_double(10);
  const int kind = argument_int(15);
  if (open_analysis_window() != 0) return status_window_held;
  gfx_size_window_for_page();

  const report_state_scope restore;
  const std::array<double, 5> saved_reference = {ref_ray_settings[0], ref_ray_settings[1], ref_ray_settings[2],
                                                 ref_ray_settings[3], ref_ray_settings[4]};
  set_pref_bool(pref_graphics_autoclear, 0);
  set_pref_bool(pref_graphics_labels, 0);
  set_pref_bool(pref_output_enabled, 0);
  set_pref_real(pref_graphics_scale, 0);
  const int w = spot_wavelength_of(number);
  if (p == 0 || !spot_wavelength_slot(w) || w >= num_wavelengths) {
    msg_format(msg_no_spot_rays, {number});
    return status_prepared;
  }

  std::vector<panel> panels(static_cast<size_t>(p));
  for (int i = 0; i < p; ++i) {
    panel& q = panels[static_cast<size_t>(i)];
    const int k = p - 1 - i;
    q.fbx = panel_array_element(2, k);
    q.fby = panel_array_element(3, k);
    q.display = panel_array_kind(4, k);
    q.vx0 = panel_array_element(5, k);
    q.vx1 = panel_array_element(6, k);
    q.vy0 = panel_array_element(7, k);
    q.vy1 = panel_array_element(8, k);
  }
  double** grid = alloc_matrix<double>(n * p, n);
  if (!grid) {
    msg_format(status_no_room);
    return status_prepared;
  }
  for (int r = 0; r < n * p; ++r) std::fill(grid[r], grid[r] + n, 1e20);

  const bool automatic = std::fabs(given_scale) < 1e-40;
  double u = automatic ? -1e50 : given_scale;
  spot_settings_in_force().grid_divisions = n;
  double low = 1e20, high = -1e20;
  int drawn = 0;
  for (int i = 0; i < p; ++i) {
    panel& q = panels[static_cast<size_t>(i)];
    ref_ray_settings[0] = q.fbx;
    ref_ray_settings[1] = q.fby;
    ref_ray_settings[2] = ref_ray_settings[3] = ref_ray_settings[4] = 0;
    q.failed = trace_chief_ray() != 0 || chief_ray.error != 0 || compute_spot_diagram() != 0;
    if (q.failed) continue;
    ++drawn;
    fill_wavefront_grid(w, n, kind, i * n, grid, q.low, q.high, q.x, q.y, q.focus, q.pv, q.aspect, q.rms);
    if (automatic && q.pv > u) u = q.pv;
    low = std::min(low, q.low);
    high = std::max(high, q.high);
  }
  if (automatic) u /= 2;
  const double f = opd_in_waves ? 1000 * lens_unit_mm / wavelength_table[w].wavelength : 1.0;

  int status = 0;
  for (int i = 0; i < p && status == 0; ++i) {
    const panel& q = panels[static_cast<size_t>(i)];
    gfx_view_rect v = panel_viewport(q.vx0, q.vx1, q.vy0, q.vy1, i, p);
    gfx_window(1, 1, v);
    if (q.failed) {
      draw_unavailable_panel();
    } else if (q.display != 0) {
      set_equal_scale_window(-1500, 32220, -2500, 24000, 1);
      status = plot_grid_perspective(1, n, i * n, grid, low, high, u / f, q.aspect, 0);
      gfx_colour(1);
      if (status == 0 && i == 0 && pref_bool(pref_graphics_axes)) {
        gfx_colour(1);
        draw_height_bar(u);
      }
    } else {
      set_equal_scale_window(-1.2, 1.2, -1.1, 1.4, 1);
      status = plot_grid_map(1, 0, n, i * n, grid, low, high, 0, 0, 0, q.aspect);
      gfx_colour(1);
      if (status == 0) draw_analysis_frame(q.focus, q.y, q.x, u, w);
    }
  }
  free_matrix(grid);
  std::copy(saved_reference.begin(), saved_reference.end(), ref_ray_settings);
  trace_chief_ray();
  if (status != 0) return status;

  gfx_flush(0);
  if (drawn == 0) {
    // Nothing to hand back: every field point failed.
    const panel& last = panels.back();
    msg_format(msg_no_spot_ray_stored, {last.fby, last.fbx, 0.0});
    for (int k : {10, 11, 12}) set_panel_result(out[static_cast<size_t>(k)], 0);
    return status_prepared;
  }
  status = set_pref_real(pref_graphics_current_scale, u);
  set_panel_result(out[10], u);
  set_panel_result(out[11], low * f);
  set_panel_result(out[12], high * f);
  for (int k = 0; k < p; ++k) {
    const panel& q = panels[static_cast<size_t>(k)];
    set_panel_result(out[13], k, q.failed ? 0 : (q.high - q.low) * f);
    set_panel_result(out[14], k, q.failed ? 0 : q.rms);
  }
  return status;
}
