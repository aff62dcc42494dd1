#include "anagraphics/grid_painters.h"

#include <algorithm>
#include "base/base.h"
#include <cmath>
#include <cstdint>
#include <numbers>

#include "anagraphics/anagraphics.h"
#include "anagraphics/floating_horizon.h"
#include "graphics/graphics.h"
#include "numerics/memory.h"
#include "textout/textout.h"

namespace {

constexpr double missing = 1e20;
constexpr int colour_missing_line = 32;
constexpr int sub_steps = 32;

// A colour index held within lo..hi before it becomes an integer: a sample far outside the
// range would overflow it, and one that is no number (a range or tilt made of NaN) has none.
int held_index(double x, int lo, int hi) {
  return std::isnan(x) ? lo : static_cast<int>(std::clamp(x, static_cast<double>(lo), static_cast<double>(hi)));
}

// The band a value falls in, counted from 0.
int band(double v, double low, double h, int top) { return held_index(std::floor((v - low) * h), 0, top); }

int band_colour_low_first(double v, double low, double h) { return 185 - band(v, low, h, 47); }

}  // namespace

int plot_grid_map(int transposed, int scheme, int n, int first, double** grid, double low, double high,
                  double fringe_period, double tilt_second, double tilt_first, double aspect) {
  const bool fringes = std::fabs(fringe_period) >= 1e-8;
  double h;
  if (fringes) {
    h = 1 / fringe_period;
  } else {
    const double d = high - low, steps = scheme == 0 ? 47 : 32;
    h = std::fabs(d) < 1e-40 ? steps : steps / d;
  }
  double width = 2.15, height = 2.15;
  if (std::fabs(aspect - 1) > 1e-40 && std::fabs(aspect) > 1e-40) {
    if (aspect > 1) height = 2.15 / aspect;
    else width = 2.15 * aspect;
  }
  const double w = width / n, t = height / n;
  const double dx[5] = {-w / 2, w, 0, -w, 0};
  const double dy[5] = {-t / 2, 0, t, 0, -t};
  for (int i = 0; i < n; ++i) {
    const double x = -width / 2 + (i + 0.5) * w;
    for (int j = 0; j < n; ++j) {
      const double y = -height / 2 + (j + 0.5) * t;
      const double v = transposed ? grid[first + j][i] : grid[first + i][j];
      if (std::fabs(v) == missing || std::isnan(v)) continue;
      int c;
      if (fringes) {
        const double u2 = transposed ? x : y, u1 = transposed ? y : x;
        const double phase = std::numbers::pi * (v * h - (tilt_second * u2 + tilt_first * u1) / 2);
        const double cosine = std::cos(phase);
        c = held_index(std::floor(32 * cosine * cosine + 9), 9, 41);
      } else if (scheme == 0) {
        c = band_colour_low_first(v, low, h);
      } else {
        c = 9 + band(v, low, h, 32);
      }
      gfx_move(x, y);
      gfx_colour(c);
      gfx_fill_points(dx, dy, 5, c);
    }
  }
  return 0;
}

namespace {

struct perspective_style {
  int data_offset, extra_rows, columns_extra;
  double step, rise;
  int shift;
};

// The grid squeezed into k of its n rows (aspect above 1) or columns, the kept lines
// centred and the rest missing; null when no squeeze is due (*status stays 0) or memory is
// short (*status -10).
double** squeezed_grid(int n, int first, double** grid, double aspect, int& status) {
  if (!(std::fabs(aspect - 1) > 1e-40 && std::fabs(aspect) > 1e-40 && std::isfinite(aspect))) return nullptr;
  const int k = static_cast<int>(std::floor(aspect > 1 ? n / aspect + 0.5 : aspect * n + 0.5));
  if (k >= n - 1 || k < 1) return nullptr;
  double** out = alloc_matrix<double>(n, n);
  if (!out) {
    status = status_no_room;
    return nullptr;
  }
  for (int r = 0; r < n; ++r) std::fill(out[r], out[r] + n, missing);
  const int s = (n - k + 1) / 2;
  for (int i = 0; i < k && s + i < n; ++i) {
    const int source = static_cast<int>(std::floor((i + 0.5) * n / k + 0.5));
    if (source >= n) break;
    if (aspect > 1) {
      std::copy(grid[first + source], grid[first + source] + n, out[s + i]);
    } else {
      for (int r = 0; r < n; ++r) out[r][s + i] = grid[first + r][source];
    }
  }
  return out;
}

// A perspective draws a profile for every row of its grid, and beyond this many rows the
// profiles run together into a solid slab with the peak a needle on it.
constexpr int most_profiles = 64;

// The grid thinned to every k-th row and column, the centre one among them, where it has more
// than most_profiles rows; null when it has no more (n and first stay) or memory is short
// (status -10).
double** thinned_grid(int& n, int& first, double** grid, int& status) {
  if (n <= most_profiles) return nullptr;
  // Rows centre - half k to centre + half k, within the grid whether n is odd or even.
  const int k = (n + most_profiles - 1) / most_profiles, centre = n / 2, half = std::min(centre, n - 1 - centre) / k;
  const int kept = 2 * half + 1;
  double** out = alloc_matrix<double>(kept, kept);
  if (!out) {
    status = status_no_room;
    return nullptr;
  }
  for (int r = 0; r < kept; ++r)
    for (int c = 0; c < kept; ++c) out[r][c] = grid[first + centre + (r - half) * k][centre + (c - half) * k];
  n = kept;
  first = 0;
  return out;
}

}  // namespace

int plot_grid_perspective(int transposed, int n, int first, double** grid, double low, double high, double height_unit,
                          double aspect, int style) {
  const perspective_style st =
      style == 0 ? perspective_style{1, 4, 2, 640, 14000, 16} : perspective_style{0, 0, 0, 827.5, 8000, 8};
  if (n <= 0) return 0;
  int thinning = 0;
  double** thinned = thinned_grid(n, first, grid, thinning);
  if (thinning != 0) {
    msg_format(status_no_room);
    return status_prepared;
  }
  if (thinned) grid = thinned;
  const int m = n + st.columns_extra;
  const int sample_capacity = sub_steps * m + 160, horizon_size = 48 * (m + 5);
  auto* samples = static_cast<double*>(mem_alloc(sample_capacity, sizeof(double)));
  auto* horizon = static_cast<std::int16_t*>(mem_alloc(horizon_size, sizeof(std::int16_t)));
  auto* row = static_cast<double*>(mem_alloc(m, sizeof(double)));
  if (!samples || !horizon || !row) {
    free_matrix(thinned);
    mem_free(samples);
    mem_free(horizon);
    mem_free(row);
    msg_format(status_no_room);
    return status_prepared;
  }

  int status = 0;
  double** squeezed = squeezed_grid(n, first, grid, aspect, status);
  double** source = grid;
  int source_first = first;
  if (squeezed) {
    source = squeezed;
    source_first = 0;
  }

  const double dx = st.step / m, rise = st.rise / m;
  const double z = std::fabs(high - low) < 1e-40 ? 47 : 47 / (high - low);
  const int rows = n + st.extra_rows, first_data_row = st.extra_rows / 2;
  const int row_samples = sub_steps * (m - 1);
  floating_horizon pen(horizon, horizon_size, dx);
  for (int r = 0; status != status_no_room && r < rows; ++r) {
    const double base = r * rise;
    std::fill(row, row + m, missing);
    const int d = r - first_data_row;
    if (d >= 0 && d < n)
      for (int c = 0; c < n; ++c)
        row[st.data_offset + c] = transposed == 1 ? source[source_first + d][c] : source[source_first + c][n - 1 - d];
    std::fill(samples, samples + sample_capacity, missing);
    for (int k0 = 0; k0 < m;) {
      if (row[k0] >= missing) {
        ++k0;
        continue;
      }
      int count = 1;
      while (k0 + count < m && row[k0 + count] < missing) ++count;
      status = plot_curves(count, 0, 1, sub_steps, 2 * height_unit, 2, 0, row + k0, samples + sub_steps * k0);
      k0 += count;
    }
    const int shift = st.shift * r;
    for (int j = 0; j < row_samples; ++j) {
      const int q = j + shift;
      const double b = samples[j];
      const bool valid = b < missing;
      int c = colour_missing_line;
      if (valid && j > 0 && samples[j - 1] < missing) c = band_colour_low_first(2 * height_unit * b, low, z);
      gfx_colour(c);
      const double y = valid ? base + 10000 * b : base;
      j == 0 ? pen.start(q, q * dx, y, false) : pen.point(q, q * dx, y);
    }
    pen.settle(row_samples + shift, base);
  }
  free_matrix(squeezed);
  free_matrix(thinned);
  mem_free(samples);
  mem_free(horizon);
  mem_free(row);
  return status;
}
