// The pupil map: the wavefront of one wavelength on an n x n pupil grid, shown as a colour
// map, a perspective view or a fringe map, with the range, RMS and reference handed back.
#include <algorithm>
#include <cmath>

#include "anagraphics/analysis_window.h"
#include "anagraphics/grid_painters.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/wavefront_windows.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "numerics/memory.h"
#include "textout/textout.h"

namespace {

enum pupil_display : int { display_colour = 0, display_perspective = 1, display_fringes = 2 };

struct pupil_map_results {
  double low = 0, high = 0, rms = 0, x = 0, y = 0, focus = 0;
};

// The arrows at the left of a map naming the pupil axes. The x arrow's label stands beyond
// its tip, level with it: hung below the arrow's middle it touched the peak-to-valley label
// under the arrows.
void map_axis_arrows(int orientation) {
  const auto arrow_label = [](double x, double y, int font, const char* text) {
    plot_message_at(x, y, font, -2295, {text});
  };
  if (orientation) {
    gfx_move(-1.65, 0.5);
    gfx_draw(-1.35, 0.5);
    gfx_draw_rel(-0.05, -0.03);
    gfx_move(-1.35, 0.5);
    gfx_draw_rel(-0.05, 0.03);
    arrow_label(-1.32, 0.5, 22, "X");
    gfx_move(-1.65, 0.5);
    gfx_draw(-1.65, 0.8);
    gfx_draw_rel(-0.03, -0.05);
    gfx_move(-1.65, 0.8);
    gfx_draw_rel(0.03, -0.05);
    arrow_label(-1.65, 0.65, 28, "Y");
  } else {
    gfx_move(-1.65, 0.8);
    gfx_draw(-1.35, 0.8);
    gfx_draw_rel(-0.05, -0.03);
    gfx_move(-1.35, 0.8);
    gfx_draw_rel(-0.05, 0.03);
    arrow_label(-1.5, 0.8, 24, "Y");
    gfx_move(-1.65, 0.8);
    gfx_draw(-1.65, 0.5);
    gfx_draw_rel(-0.03, 0.05);
    gfx_move(-1.65, 0.5);
    gfx_draw_rel(0.03, 0.05);
    arrow_label(-1.65, 0.65, 28, "X");
  }
}

int draw_pupil_map(int display, int orientation, int n, double** grid, const pupil_map_results& r, int w, double scale,
                   double waves, double aspect) {
  if (display >= display_colour && display <= display_fringes) {
    gfx_colour(1);
    const int saved_command = ccl_command;
    ccl_command = pupil_map_frame_code;
    draw_analysis_frame(r.focus, r.y, r.x, scale, display == display_perspective ? w : w + 200);
    ccl_command = saved_command;
  }
  gfx_colour(1);
  gfx_fill_viewport();
  int status = 0;
  const bool map = display == display_colour || display == display_fringes;
  const auto map_window = [] { set_equal_scale_window(-1.2, 1.2, -1.1, 1.4, 1); };
  if (map) {
    map_window();
    const bool fringes = display == display_fringes;
    status =
        plot_grid_map(orientation, fringes ? 2 : 0, n, 0, grid, r.low, r.high, fringes ? argument_double(6) / waves : 0,
                      fringes ? argument_double(8) : 0, fringes ? argument_double(7) : 0, aspect);
  } else if (display == display_perspective) {
    set_perspective_window();
    status = plot_grid_perspective(orientation, n, 0, grid, r.low, r.high, scale / waves, aspect, 0);
  }
  if (status != 0) return status;
  if (pref_bool(pref_graphics_axes)) {
    if (display == display_perspective) {
      set_perspective_window();
      gfx_colour(1);
      draw_perspective_scale(scale, orientation != 0);
    } else {
      map_window();
      gfx_colour(1);
      map_axis_arrows(orientation);
    }
  }
  gfx_flush(0);
  return 0;
}

}  // namespace

int plot_pupil_map() {
  const int display = argument_int(0), kind = argument_int(1), orientation = argument_int(2);
  const int number = argument_int(3);
  const int n = even_grid_lines(argument_int(4));
  pupil_map_results r;
  if (kind == wavefront_ref_given) r.x = argument_double(12), r.y = argument_double(13);
  if (kind != wavefront_ref_best_focus) r.focus = argument_double(14);
  if (open_analysis_window() != 0) return status_window_held;
  if (afocal_mode && kind == wavefront_ref_best_focus) {
    msg_format(-2310);
    return status_prepared;
  }

  spot_settings_record& settings = spot_settings_in_force();
  const double divisions = settings.grid_divisions;
  settings.grid_divisions = n;
  const bool changed = divisions != n;
  if (changed) ccl_flag_clear(flag_spot_diagram_valid);
  int status = ensure_spot_diagram();
  const int w = spot_wavelength_of(number);
  if (status == 0) status = check_wavefront_wavelength(number);
  double** grid = status == 0 ? alloc_matrix<double>(n, n) : nullptr;
  if (status == 0 && !grid) status = status_no_room;
  if (status == 0) {
    for (int i = 0; i < n; ++i) std::fill(grid[i], grid[i] + n, 1e20);
    double pv = 0, aspect = 1, rms = 0, low = 0, high = 0;
    fill_wavefront_grid(w, n, kind, 0, grid, low, high, r.x, r.y, r.focus, pv, aspect, rms);
    const double per_wave = 1000 * lens_unit_mm / wavelength_table[w].wavelength;
    const double waves = opd_in_waves || display == display_fringes ? per_wave : 1.0;
    double scale = display == display_perspective ? argument_double(5) : 0;
    if (std::fabs(scale) < 1e-40) scale = pv;
    set_pref_real(pref_graphics_current_scale, scale);
    r.low = low;
    r.high = high;
    status = draw_pupil_map(display, orientation, n, grid, r, w, scale, waves, aspect);
    r.low = low * waves;
    r.high = high * waves;
    r.rms = rms;
  }
  free_matrix(grid);
  if (status != 0 && status != status_prepared) {
    msg_format(status);
    status = status_prepared;
  }
  settings.grid_divisions = divisions;
  if (changed) ccl_flag_clear(flag_spot_diagram_valid);
  set_output_double(9, r.low);
  set_output_double(10, r.high);
  set_output_double(11, r.rms);
  set_output_double(12, r.x);
  set_output_double(13, r.y);
  set_output_double(14, r.focus);
  return status;
}
