// The diffraction point-spread function by FFT, drawn as grid rows or columns stacked front
// to back with hidden lines removed. It needs the chief ray only, not the spot diagram.
#include <algorithm>
#include <cmath>
#include <vector>

#include "anagraphics/anagraphics.h"
#include "anagraphics/analysis_window.h"
#include "anagraphics/plot_frames.h"
#include "anagraphics/profile_stack.h"
#include "anagraphics/spread_windows.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "numerics/memory.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr int front_end_row = 818;
constexpr int fewest_profiles = 3;
constexpr int resampling_steps = 8;
constexpr char title[] = "Spread Function";

// The largest sample of the K x K window about the centre.
double window_peak(double** grid, int n, int k) {
  double peak = 0;
  for (int r = n / 2 - k / 2; r <= n / 2 + k / 2; ++r)
    for (int c = n / 2 - k / 2; c <= n / 2 + k / 2; ++c) peak = std::max(peak, grid[r][c]);
  return peak;
}

int odd_count(int k) { return k % 2 == 0 ? k - 1 : k; }

}  // namespace

int plot_psf_profiles() {
  if (const int window = open_analysis_window(); window != 0) return window;
  if (!ccl_flag_test(flag_chief_ray_valid)) {
    if (const int status = trace_chief_ray(); status != 0) return status;
  }
  const bool along_x = argument_int(0) == 1;
  const bool all = argument_int(1) == 1 && num_wavelengths > 1;
  const int number = argument_int(2);
  // A negative number would index the wavelength tables from before their start.
  if (!all && number < 0) {
    msg_format(msg_no_spot_rays, {number});
    return status_prepared;
  }
  const int k = all || number == 0 || number > num_wavelengths ? chief_ray.wavelength : number - 1;
  const int n = fft_grid_size(argument_int(3));
  int samples = 0;
  if (!pupil_samples_across(argument_int(4), n, samples)) return status_prepared;
  const int kind = argument_int(5);
  const double given_normaliser = argument_double(6);
  const int profiles_argument = argument_int(7);
  const double width = argument_double(8);
  int profiles = profiles_argument < 1 || profiles_argument >= n ? n - 1 : odd_count(profiles_argument);

  double** grid = alloc_matrix<double>(n, n);
  if (!grid) return status_no_room;
  const owned_matrix<double> owned(grid);
  if (argument_int(1) == 1) {
    if (ccl_value* v = builtin_argument_mut(2)) v->origin = -1;
  }
  const redraw_plan redraw = plan_redraw();
  const auto store = [&] {
    store_redraw(
        redraw, front_end_row, 16,
        {stored_int(1, 1), stored_int(2, 1), stored_int(4, all ? 1 : 0),
         all ? stored_value{5, {}} : stored_int(5, k + 1), stored_int(9, along_x ? 1 : 0), stored_double(10, width),
         stored_int(12, kind), kind == 2 ? stored_double(13, given_normaliser) : stored_value{13, {}},
         stored_int(14, n), stored_int(15, samples), stored_int(16, profiles_argument)},
        title);
  };

  double d = 0;
  const int built = build_psf_grid(grid, d, all, k, n, samples);
  double v = 0;
  if (kind == 0) v = 1;
  else if (kind == 1) v = built == 0 ? window_peak(grid, n, profiles) : 0;
  else if (kind == 2) v = std::fabs(given_normaliser) < 1e-40 ? 1 : given_normaliser;
  if (width > 1e-40 && std::fabs(d) > 1e-40)
    profiles = std::min(profiles, odd_count(rounded_magnitude(width / d, profiles) + 1));
  // Fewer than three profiles leave no column width.
  profiles = std::max(profiles, fewest_profiles);
  if (built != 0) {
    store();
    return built;
  }

  const int K = profiles;
  set_pref_real(pref_graphics_current_scale, (K - 1) * d);
  draw_analysis_frame(0, 0, 0, (K - 1) * d, all ? k + pref_int(pref_max_wavelengths) : k);
  set_profile_stack_window();
  gfx_colour(-1);
  const double dx = 20480.0 / (8 * K - 8);
  profile_stack stack(10 * K - 8, dx);
  if (pref_bool(pref_graphics_axes)) stack.draw_axes(along_x ? "X" : "Y", 0.25 * v);

  // With no normaliser (an unknown kind) every profile is drawn flat on its baseline.
  const double scale = std::fabs(v) > 1e-40 ? 0.6 * v : 1e300;
  const int c = n / 2, i0 = c - K / 2, i1 = c + K / 2;
  std::vector<double> values(static_cast<std::size_t>(K));
  std::vector<double> profile(static_cast<std::size_t>(8 * K - 7));
  int status = 0;
  for (int j = 0; j < K; ++j) {
    const int i = i0 + j;
    for (int q = 0; q < K; ++q)
      values[static_cast<std::size_t>(q)] = along_x ? grid[n - 1 - i][i0 + q] : grid[i1 - q][n - 1 - i];
    status = plot_curves(K, 0, 1, resampling_steps, scale, 2, 0, values.data(), profile.data());
    if (status == 1) status = 0;
    stack.draw(profile, (2 * K - 2) * (j + 1) / K, 10000.0 * j / K);
  }
  gfx_flush(0);
  if (status != 0) {
    msg_format(status);
    status = status_prepared;
  }
  store();
  return status;
}
