#include "analysis/psf_analysis.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/psf_grid.h"
#include "analysis/psf_grid_analyses.h"
#include "analysis/pupil_grid.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "numerics/memory.h"
#include "raytrace/raytrace.h"

namespace {

constexpr int command_encircled = 792;
constexpr int msg_title_circles = -2614, msg_title_squares = -2615;
constexpr int msg_fraction = -2616, msg_radius = -2617, msg_side = -2618;
constexpr int msg_moments = -2619, msg_columns = -2620, msg_variance = -2621, msg_third = -2622;
constexpr int msg_fourth = -2623, msg_mean_deviation = -2663, msg_rms = -2652, msg_skewness = -2653;
constexpr int msg_kurtosis = -2654, msg_peak_position = -2664, msg_peak_value = -2665;
constexpr int msg_width_e2 = -2662, msg_fwhm = -2661;
constexpr int msg_levels_outside = -2995;

// The energy tables: three blanks, a number, six blanks and a number, each number in twelve
// characters; the first column takes the blanks after its number, the second two more
// characters for its heading.
constexpr std::string_view energy_row_start = " *(--|-?\\d)";
const column_layout circle_rows{"encircled energy",
                                {{2, msg_radius}, {10, msg_fraction}},
                                energy_row_start,
                                {{"CIRCLE RADIUS", 21}, {"FRACTION", 14}}};
const column_layout circle_level_rows{"encircled energy at levels",
                                      {{7, msg_fraction}, {6, msg_radius}},
                                      energy_row_start,
                                      {{"FRACTION", 21}, {"CIRCLE RADIUS", 14}}};
const column_layout square_rows{
    "ensquared energy", {{4, msg_side}, {10, msg_fraction}}, energy_row_start, {{"SQUARE SIDE", 21}, {"FRACTION", 14}}};
const column_layout square_level_rows{"ensquared energy at levels",
                                      {{7, msg_fraction}, {8, msg_side}},
                                      energy_row_start,
                                      {{"FRACTION", 21}, {"SQUARE SIDE", 14}}};

// Sums over the window about the centroid, per axis (0 x, 1 y).
struct psf_moments {
  double mean_deviation[2]{}, variance[2]{}, third[2]{}, fourth[2]{};
};

psf_moments window_moments(double** grid, int n, int w, double cx, double cy) {
  const int h = (psf_window(w, n) - 1) / 2;
  double s = 0, first[2]{}, absolute[2]{}, second[2]{}, third[2]{}, fourth[2]{};
  for (int r = n / 2 - h; r <= n / 2 + h; ++r)
    for (int c = n / 2 - h; c <= n / 2 + h; ++c) {
      const double p = grid[r][c];
      const double d[2] = {(c - n / 2) - cx, (n / 2 - r) - cy};
      s += p;
      for (int a = 0; a < 2; ++a) {
        first[a] += d[a] * p;
        absolute[a] += std::fabs(d[a] * p);
        second[a] += d[a] * d[a] * p;
        third[a] += d[a] * d[a] * d[a] * p;
        fourth[a] += d[a] * d[a] * d[a] * d[a] * p;
      }
    }
  psf_moments m;
  if (s < 1e-40) return m;
  for (int a = 0; a < 2; ++a) {
    m.mean_deviation[a] = absolute[a] / s;
    m.variance[a] = (second[a] - first[a] * first[a] / s) / s;
    m.third[a] = third[a] / s;
    m.fourth[a] = fourth[a] / s;
  }
  return m;
}

// The labels of a line's first and second pair, padded so that the pairs stand in columns
// (under the moments' heading Y and X) and no label runs into its number.
constexpr int first_label_width = 15, second_label_width = 18;
constexpr int peak_label_width = 16;

void print_pair(int label, int width, double y, double x) {
  if (label != 0) sink::print_label(label, width);
  else sink::print_blanks(width);
  sink::print_number(y);
  sink::print_blanks(2);
  sink::print_number(x);
}

void print_moments(const psf_moments& m, double delta, double cx, double cy) {
  sink::msg_print(msg_moments, {});
  sink::print_newline();
  sink::msg_print(msg_columns, {});
  sink::print_newline();
  print_pair(0, first_label_width, cy * delta, cx * delta);
  print_pair(msg_mean_deviation, second_label_width, m.mean_deviation[1] * delta, m.mean_deviation[0] * delta);
  sink::print_newline();
  double variance[2], rms[2], skew[2], kurt[2];
  for (int a = 0; a < 2; ++a) {
    variance[a] = m.variance[a] * delta * delta;
    rms[a] = std::sqrt(std::max(0.0, variance[a]));
    // A PSF with no spread along an axis has no shape there: its skew and kurtosis print 0.
    const bool spread = m.variance[a] > 1e-40;
    skew[a] = spread ? m.third[a] / std::pow(m.variance[a], 1.5) : 0.0;
    kurt[a] = spread ? m.fourth[a] / (m.variance[a] * m.variance[a]) - 3 : 0.0;
  }
  print_pair(msg_variance, first_label_width, variance[1], variance[0]);
  print_pair(msg_rms, second_label_width, rms[1], rms[0]);
  sink::print_newline();
  print_pair(msg_third, first_label_width, m.third[1] * std::pow(delta, 3), m.third[0] * std::pow(delta, 3));
  print_pair(msg_skewness, second_label_width, skew[1], skew[0]);
  sink::print_newline();
  print_pair(msg_fourth, first_label_width, m.fourth[1] * std::pow(delta, 4), m.fourth[0] * std::pow(delta, 4));
  print_pair(msg_kurtosis, second_label_width, kurt[1], kurt[0]);
  sink::print_newline();
}

}  // namespace

int psf_analysis_command() {
  const bool circles = ccl_command == command_encircled;
  const int number = argument_int(1);
  const bool polychromatic = argument_int(0) == 1 && num_wavelengths > 1;
  const int n = fft_grid_size(argument_int(2));
  int m = 0;
  if (!pupil_samples_across(argument_int(3), n, m)) return status_prepared;
  const int w = psf_window(argument_int(4), n);
  const bool distances_at_levels = argument_int(5) == 0;
  const int rows = std::max(argument_int(8), 2);
  if (const int status = refuse_sample_count(rows, "rows")) return status;
  // Without a step of their own the energy levels run from 0 in steps of a row's share of the
  // whole energy, which itself is reached only at an infinite distance.
  const double energy_step = std::fabs(argument_double(6)) >= 1e-40 ? argument_double(6) : 1.0 / rows;
  const double distance_step = argument_double(7);
  if (!ccl_flag_test(flag_chief_ray_valid)) {
    if (const int status = trace_chief_ray(); status != 0) return status;
  }
  const int k = number >= 1 && number <= num_wavelengths ? number - 1 : chief_ray.wavelength;
  double** grid = alloc_matrix<double>(n, n);
  if (grid == nullptr) return status_no_room;
  std::vector<double> table(rows);
  double delta = 0;
  int status = build_psf_grid(grid, delta, polychromatic, k, n, m);
  double cx = 0, cy = 0;
  if (status == 0) {
    grid_centroid(grid, cx, cy, n, w);
    const auto energy = circles ? &psf_encircled_energy : &psf_ensquared_energy;
    double step = energy_step;
    if (!distances_at_levels) {
      step = distance_step >= 1e-40 ? distance_step / delta : (w - 1.0) / (rows - 1) / (circles ? 2.0 : 1.0);
    }
    status = energy(grid, table.data(), step, cx, cy, rows, n, w, !distances_at_levels);
    if (status == 0) {
      sink::msg_print(circles ? msg_title_circles : msg_title_squares, {});
      sink::print_newline();
      if (polychromatic) sink::msg_print(msg_polychromatic, {});
      else sink::msg_print(msg_spread_wavelength, k + 1);
      sink::print_newline();
      print_config_note();
      print_column_headings(distances_at_levels ? (circles ? circle_level_rows : square_level_rows)
                                                : (circles ? circle_rows : square_rows));
      sink::print_newline();
      // A level the window does not hold has no distance inside it: the rows end before it.
      int shown = rows;
      if (distances_at_levels)
        for (int i = 1; i < rows; ++i)
          if (!(table[i] > 0.0)) {
            shown = i;
            break;
          }
      for (int i = 0; i < shown; ++i) {
        sink::print_blanks(3);
        sink::print_number(distances_at_levels ? i * energy_step : i * step * delta);
        sink::print_blanks(6);
        sink::print_number(distances_at_levels ? table[i] * delta : std::min(table[i], 1.0));
        sink::print_newline();
      }
      if (shown < rows) {
        sink::msg_print(msg_levels_outside, shown * energy_step);
        sink::print_newline();
      }
      print_moments(window_moments(grid, n, w, cx, cy), delta, cx, cy);
      const psf_peak peak = psf_peak_and_widths(grid, delta, n, w);
      sink::print_newline();
      print_pair(msg_peak_position, peak_label_width, peak.y, peak.x);
      sink::print_label(msg_peak_value, peak_label_width);
      sink::print_number(peak.value);
      sink::print_newline();
      print_pair(msg_width_e2, peak_label_width, peak.width_e2_y, peak.width_e2_x);
      print_pair(msg_fwhm, peak_label_width, peak.fwhm_y, peak.fwhm_x);
      sink::print_newline();
    }
  }
  free_matrix(grid);
  return status;
}
