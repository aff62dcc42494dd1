#include <algorithm>
#include <cmath>

#include "anagraphics/analysis_window.h"
#include "anagraphics/field_samples.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/ray_analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

wavelength_span wavelengths_of(int selection) {
  if (selection == 0) return {current_wavelength, current_wavelength};
  const int last = selection == 1 ? std::min(3, num_wavelengths) : num_wavelengths;
  return {0, last - 1};
}

int field_sample_count() { return std::max(6, static_cast<int>(cond_fanr)); }

int aim_field_chief_ray(double fby, int w, int mode) {
  chief_ray.fbx = 0;
  chief_ray.fby = fby;
  chief_ray.fbz = 0;
  chief_ray.error = 0;
  chief_ray.chief_flags[0] = chief_ray.chief_flags[1] = chief_ray.chief_flags[2] = 0;
  const int saved = current_wavelength;
  current_wavelength = w;
  int status = trace_chief_ray_at(0, 0, mode);
  if (status == 0 && chief_ray.error != 0) status = chief_ray.error;
  current_wavelength = saved;
  chief_ray_busy = 0;
  // The chief ray now belongs to this sample: the next command traces its own again.
  ccl_flag_clear(flag_chief_ray_valid);
  return status;
}

int run_field_plot(field_plot& plot, const std::function<int(field_plot&)>& compute,
                   const std::function<int(const field_plot&, double)>& draw_curves) {
  const int window = open_analysis_window();
  if (window != 0) return window;
  const redraw_plan redraw = plan_redraw();
  const int status = compute(plot);
  if (status != 0) return status;
  const double scale = plot_value_scale(plot.scale, std::max(plot.largest, plot.least_largest));
  draw_field_plot_frame(plot.code, std::max(0, plot.selection));
  if (plot.code == 806) {
    if (pref_bool(pref_graphics_labels)) gfx_mark();
    gfx_undo_to_mark();
  }
  const int curves = draw_curves(plot, scale);
  if (plot.finish) plot.finish();
  int result = 0;
  if (plot.failed) {
    result = status_ray_analysis_failed;
  } else if (curves != 0) {
    msg_format(curves);
    result = status_prepared;
  }
  if (plot.selection >= 0)
    store_redraw(redraw, ray_analysis_row, 10,
                 {stored_int(1, plot.analysis), stored_int(3, plot.selection), stored_double(10, plot.scale)},
                 ray_analysis_title);
  else
    store_redraw(redraw, ray_analysis_row, 10, {stored_int(1, plot.analysis), stored_double(10, plot.scale)},
                 ray_analysis_title);
  return result;
}
