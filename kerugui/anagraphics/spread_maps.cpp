// The spread map (the ray-phasor spread function sampled about the spot centroid) and the
// point-spread display (a central window of the FFT point spread) as a colour map or a
// perspective, with their peak and centroid handed back in the caller's variables.
#include <algorithm>
#include <cmath>

#include "anagraphics/anagraphics.h"
#include "anagraphics/analysis_window.h"
#include "anagraphics/energy_windows.h"
#include "anagraphics/grid_painters.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/wavefront_windows.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "numerics/memory.h"
#include "raytrace/raytrace.h"

namespace {

enum display_kind : int { band_scheme_0, band_scheme_1, perspective };
// The most rows a perspective shows apart (odd, a row on the centre).
constexpr int most_perspective_rows = 31;

// Kind 0 the largest value, 1 the value 1, 2 the given value (1 when it is 0).
double normalisation(int kind, double given, double largest) {
  if (kind == 1) return 1;
  if (kind == 2) return std::fabs(given) < 1e-40 ? 1 : given;
  return largest;
}

void arrow(double x0, double y0, double x1, double y1, double hx, double hy, double lx, double ly, int font,
           const char* label) {
  gfx_move(x0, y0);
  gfx_draw(x1, y1);
  gfx_draw_rel(hx, hy);
  gfx_move(x1, y1);
  gfx_draw_rel(x0 == x1 ? -hx : hx, x0 == x1 ? hy : -hy);
  plot_message_at(lx, ly, font, -2295, {label});
}

// The picture and, with Graphics_axes, its bar or arrows; 0 or the painter's status.
int paint(int display, int orientation, int n, double** grid, double g) {
  const auto map_window = [] { set_equal_scale_window(-1.2, 1.2, -1.1, 1.4, 1); };
  int status = 0;
  if (display == band_scheme_0 || display == band_scheme_1) {
    map_window();
    status = plot_grid_map(orientation, display, n, 0, grid, 0, g, 0, 0, 0, 1);
  } else if (display == perspective) {
    set_perspective_window();
    status = plot_grid_perspective(orientation, n, 0, grid, 0, g, g / 3, 1, 1);
  }
  if (status != 0) return status;
  if (pref_bool(pref_graphics_axes)) {
    gfx_colour(1);
    if (display == perspective) {
      set_perspective_window();
      draw_height_bar(g * 0.25);
      arrow(12000, -1000, 14000, -1000, -500, 200, 14000, -1000, 32, orientation == 1 ? "X" : "Y");
    } else {
      map_window();
      if (orientation == 1) {
        arrow(-1.65, -0.15, -1.35, -0.15, -0.05, -0.03, -1.5, -0.15, 26, "X");
        arrow(-1.65, -0.15, -1.65, 0.15, -0.03, -0.05, -1.65, 0, 28, "Y");
      } else {
        arrow(-1.65, 0.15, -1.35, 0.15, -0.05, -0.03, -1.5, 0.15, 24, "Y");
        arrow(-1.65, 0.15, -1.65, -0.15, -0.03, 0.05, -1.65, 0, 28, "X");
      }
    }
  }
  gfx_flush(0);
  return 0;
}

int wavelength_of(int all_argument, int number_argument, bool& combined) {
  combined = argument_int(all_argument) == 1 && num_wavelengths >= 2;
  if (argument_int(all_argument) == 1) return chief_ray.wavelength;
  const int number = argument_int(number_argument);
  return number >= 1 && number <= num_wavelengths ? number - 1 : chief_ray.wavelength;
}

}  // namespace

int plot_spread_map() {
  if (const int window = open_analysis_window(); window != 0) return window;
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  const int display = argument_int(0), orientation = argument_int(1);
  bool combined = false;
  int k = wavelength_of(2, 3, combined);
  if (combined) k = pref_int(pref_max_wavelengths) + 1;
  int n = argument_int(5);
  n = even_grid_lines(n);
  if (const int status = check_picture_grid(n, argument_int(5)); status != 0) return status;
  const double f = 2.0 / n;
  const double focus = argument_double(6);
  double e = 0.5 * argument_double(4);
  if (e == 0) {
    const double preset = pref_real(pref_graphics_scale);
    if (std::fabs(preset) >= 1e-40) {
      e = std::fabs(preset);
      set_pref_real(pref_graphics_scale, 0);
    } else {
      const int airy_k = combined ? spot_wavelength : k;
      e = axis_nice_scale(5 * (spot_wavelength_slot(airy_k) ? airy_radius[airy_k] : 0), 2);
    }
  }
  e = std::fabs(e);
  set_pref_real(pref_graphics_current_scale, 2 * e);
  const owned_matrix<double> held(alloc_matrix<double>(n, n));
  if (!held.m) return status_no_room;
  // The map's corners are the farthest points the phasor sums are taken at.
  spot_diffraction_lattice lattice(k, {focus}, std::sqrt(2.0) * e);
  if (lattice.status() != 0) return lattice.status();
  double cx = 0, cy = 0;
  spot_centroid(k, cy, cx, focus);
  double phase = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      held.m[j][i] = point_intensity(k, false, cx + e * (-1 + i * f), cy + e * (-1 + j * f), focus, phase);
  const double s = e * f;
  double gx = 0, gy = 0;
  grid_centroid(held.m, gx, gy, n, n - 1);
  const psf_peak peak = psf_peak_and_widths(held.m, s, n, n - 1);
  const double g = normalisation(argument_int(7), argument_double(8), peak.value);
  if (const int status = paint(display, orientation, n, held.m, g); status != 0) return status;
  // The grid's rows run up in y here, so row offsets are the analysis routines' downward ones.
  const double outputs[][2] = {{4, 2 * e},        {8, g},       {9, peak.value}, {10, peak.x * s},
                               {11, -peak.y * s}, {12, gx * s}, {13, -gy * s}};
  for (const auto& [i, v] : outputs) set_output_double(static_cast<int>(i), v);
  lattice.finish();
  return 0;
}

int plot_psf_display() {
  if (const int window = open_analysis_window(); window != 0) return window;
  if (!ccl_flag_test(flag_chief_ray_valid)) {
    const nested_drawing_scope keep(false);
    if (const int status = trace_chief_ray(); status != 0) return status;
  }
  const int display = argument_int(0), orientation = argument_int(1);
  bool combined = false;
  const int k = wavelength_of(2, 3, combined);
  const int n = fft_grid_size(argument_int(4));
  int m = 0;
  if (!pupil_samples_across(argument_int(5), n, m)) return status_prepared;
  int w = psf_window(argument_int(8), n);
  const owned_matrix<double> held(alloc_matrix<double>(n, n));
  if (!held.m) return status_no_room;
  double s = 0;
  {
    const nested_drawing_scope keep(false);
    if (const int status = build_psf_grid(held.m, s, combined, k, n, m); status != 0) return status;
  }
  double gx = 0, gy = 0;
  grid_centroid(held.m, gx, gy, n, w);
  const psf_peak peak = psf_peak_and_widths(held.m, s, n, w);
  const double width = argument_double(9);
  if (width > 1e-40 && std::fabs(s) > 1e-40) {
    w = std::min(w, rounded_magnitude(width / s, w) + 1);
    if (w % 2 == 0) --w;
  }
  // A perspective draws a profile for every row of its window: beyond some sixty rows they
  // run together into a solid slab with the peak a needle on it (a grid of 256, as the help
  // advises for a fine PSF), so it shows the central rows only.
  if (display == perspective) w = std::min(w, most_perspective_rows);
  const owned_matrix<double> window(alloc_matrix<double>(w, w));
  if (!window.m) return status_no_room;
  for (int r = 0; r < w; ++r)
    for (int c = 0; c < w; ++c) window.m[w - 1 - r][c] = held.m[n / 2 - w / 2 + r][n / 2 - w / 2 + c];
  double largest = 0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) largest = std::max(largest, held.m[r][c]);
  const double g = normalisation(argument_int(6), argument_double(7), largest);
  const double shown = (w - 1) * s;
  set_pref_real(pref_graphics_current_scale, shown);
  // The map is a square of 2.15 on an equal scale: the frame of code 823 boxes it so at
  // every window shape. The perspective, wider than any box about the map, takes the frame
  // of the point-spread perspective (code 838): no box, its title and scale.
  const int own_command = ccl_command;
  ccl_command = display == perspective ? 838 : 823;
  draw_analysis_frame(0, 0, 0, shown, combined ? k + pref_int(pref_max_wavelengths) : k);
  ccl_command = own_command;
  if (const int status = paint(display, orientation, w, window.m, g); status != 0) return status;
  const double outputs[][2] = {{7, g},           {9, shown},   {10, peak.value}, {11, peak.x * s},
                               {12, peak.y * s}, {13, gx * s}, {14, gy * s}};
  for (const auto& [i, v] : outputs) set_output_double(static_cast<int>(i), v);
  return 0;
}
