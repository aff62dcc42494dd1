// The diffraction energy window: the encircled or ensquared energy of the FFT point-spread
// grid about its centroid, out to the plot scale; and its settings form.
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

constexpr int encircled_row = 840, ensquared_row = 841, settings_row = 847;
constexpr int encircled_listing_row = 792, ensquared_listing_row = 793;
constexpr int energy_points = 41;
constexpr char title[] = "Diffraction Energy Distribution";

}  // namespace

int plot_diffraction_energy() {
  if (const int window = open_analysis_window(); window != 0) return window;
  const bool circles = ccl_command == encircled_row;
  const bool all = argument_int(0) == 1;
  const bool polychromatic = all && num_wavelengths >= 2;
  const int number = argument_int(1);
  const int g = fft_grid_size(argument_int(2));
  int m = 0;
  if (!pupil_samples_across(argument_int(3), g, m)) return status_prepared;
  const int width_given = argument_int(4);
  const int w = psf_window(width_given, g);
  const double scale_given = argument_double(5);
  const redraw_plan plan = plan_redraw();
  if (!ccl_flag_test(flag_chief_ray_valid)) {
    // The trace runs commands of its own: the window's arguments are put back after it.
    const nested_drawing_scope keep(false);
    if (const int status = trace_chief_ray(); status != 0) return status;
  }
  const int k = !all && number >= 1 && number <= num_wavelengths ? number - 1 : chief_ray.wavelength;
  const owned_matrix<double> held(alloc_matrix<double>(g, g));
  if (!held.m) return status_no_room;
  double spacing = 0;
  int status = 0;
  {
    const nested_drawing_scope keep(false);
    status = build_psf_grid(held.m, spacing, polychromatic, k, g, m);
  }
  if (status == 0) {
    const double scale = given_or_nice_scale(scale_given, (w - 1) * spacing * (circles ? 0.5 : 1.0), 2);
    double cx = 0, cy = 0;
    grid_centroid(held.m, cx, cy, g, w);
    std::vector<double> values(energy_points);
    const auto energy = circles ? &psf_encircled_energy : &psf_ensquared_energy;
    status = energy(held.m, values.data(), scale / (energy_points - 1) / spacing, cx, cy, energy_points, g, w, true);
    if (status == 0) {
      draw_energy_plot_frame(0);
      gfx_colour(-1);
      const int drawn =
          plot_curves(energy_points, 0.0, 1.0 / (energy_points - 1), 5, 1.0, 0, 1, values.data(), nullptr);
      status = drawn == 1 ? 0 : drawn;
    }
  }
  std::vector<stored_value> stored = {
      stored_int(1, circles ? 2 : 3), stored_int(2, polychromatic ? 1 : 0),       stored_int(4, g), stored_int(5, m),
      stored_int(6, width_given),     stored_double(circles ? 7 : 8, scale_given)};
  if (!polychromatic) stored.push_back(stored_int(3, k + 1));
  store_redraw(plan, settings_row, circles ? 7 : 8, stored, title);
  return status;
}

int plot_diffraction_energy_ext() {
  const int kind = argument_int(0);
  if (kind < 0 || kind > 3) return 0;
  const bool window = kind >= 2;
  const nested_drawing_scope scope(window);
  if (window) {
    return run_rewritten(kind == 2 ? encircled_row : ensquared_row, {1, 2, 3, 4, 5, kind == 2 ? 6 : 7},
                         plot_diffraction_energy);
  }
  return run_rewritten(kind == 0 ? encircled_listing_row : ensquared_listing_row, {1, 2, 3, 4, 5, 8, 9, 10, 11},
                       psf_analysis_command);
}
