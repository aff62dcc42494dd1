#include "analysis/psf_grid_analyses.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/base.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "numerics/memory.h"

int psf_window(int w, int n) {
  if (w < 1 || w >= n) w = n - 1;
  return w % 2 == 0 ? w - 1 : w;
}

namespace {

struct window {
  int first, last;  // rows and columns first .. last
  window(int n, int w) {
    const int h = (psf_window(w, n) - 1) / 2;
    first = n / 2 - h;
    last = n / 2 + h;
  }
  int half() const { return (last - first) / 2; }
};

// Outward position u in [0, 1] from sample k where the samples cross level l, the linear
// estimate replaced by the parabola through three samples when exactly one of its roots
// lies in the step. f holds the walk, f[0] the sample on the far side of the peak (when
// there is none, the parabola that needs it is not tried); sample k is f[k + 1].
double crossing(const std::vector<double>& f, bool behind, int k, double l) {
  const auto at = [&](int i) { return f[i + 1]; };
  const double fk = at(k), fk1 = at(k + 1);
  double u = std::fabs(fk - fk1) < 1e-40 ? 0.0 : (fk - l) / (fk - fk1);
  const int last = static_cast<int>(f.size()) - 2;
  const bool back = fk - l < l - fk1 || k + 1 == last;
  if (back && k == 0 && !behind) return u;
  const int t0 = back ? -1 : 0;  // outward position of the first of the three samples
  const double f0 = at(k + t0), f1 = at(k + t0 + 1), f2 = at(k + t0 + 2);
  const double a = f0 - 2 * f1 + f2, b = (f2 - f0) / 2, c = f1 - l;
  if (std::fabs(2 * a) < 1e-40) return u;
  const double disc = b * b - 2 * a * c;
  if (disc < 0) return u;
  const double root = std::sqrt(disc);
  int inside = 0;
  double found = u;
  for (double d : {(-b + root) / a, (-b - root) / a}) {
    const double t = t0 + 1 + d;
    if (t >= 0.0 && t <= 1.0) {
      ++inside;
      found = t;
    }
  }
  return inside == 1 ? found : u;
}

// Half widths at the two levels along one direction (dr, dc) from the peak.
void half_widths(double** grid, const window& win, int rp, int cp, int dr, int dc, double level_half, double level_low,
                 double& half, double& low) {
  std::vector<double> f;
  const auto inside = [&](int r, int c) { return r >= win.first && r <= win.last && c >= win.first && c <= win.last; };
  const bool behind = inside(rp - dr, cp - dc);
  f.push_back(behind ? grid[rp - dr][cp - dc] : 0.0);
  for (int r = rp, c = cp; inside(r, c); r += dr, c += dc) f.push_back(grid[r][c]);
  half = low = 0;
  bool found_half = false, found_low = false;
  for (int k = 0; k + 1 < static_cast<int>(f.size()) - 1 && !(found_half && found_low); ++k) {
    const double fk = f[k + 1], fk1 = f[k + 2];
    if (!found_half && fk >= level_half && fk1 <= level_half) {
      half = k + crossing(f, behind, k, level_half);
      found_half = true;
    }
    if (!found_low && fk >= level_low && fk1 <= level_low) {
      low = k + crossing(f, behind, k, level_low);
      found_low = true;
    }
  }
}

// The window's samples gathered into cumulative bins 0 .. m by distance from the centre,
// then turned into the outputs. radial: circles; otherwise squares (bins of half side).
int energy_table(double** grid, double* out, double step, double cx, double cy, int count, int n, int w,
                 bool energy_at_distance, bool radial) {
  const window win(n, w);
  const int m = win.half() + static_cast<int>(std::max(std::floor(std::fabs(cx)), std::floor(std::fabs(cy)))) + 2;
  auto* abscissa = static_cast<double*>(mem_alloc(m + 1, sizeof(double)));
  auto* bins = static_cast<double*>(mem_alloc(m + 1, sizeof(double)));
  auto* second = static_cast<double*>(mem_alloc(m + 1, sizeof(double)));
  const auto release = [&](int status) {
    mem_free(abscissa);
    mem_free(bins);
    mem_free(second);
    return status;
  };
  if (abscissa == nullptr || bins == nullptr || second == nullptr) return release(status_no_room);
  std::fill(bins, bins + m + 1, 0.0);
  const bool debug = pref_bool(pref_debug_mode) != 0;
  double total = 0;
  for (int r = win.first; r <= win.last; ++r)
    for (int c = win.first; c <= win.last; ++c) {
      const double p = grid[r][c];
      total += p;
      const double ax = std::fabs(c - n / 2 - cx), ay = std::fabs((n / 2 - r) - cy);
      const double rho = std::sqrt(ax * ax + ay * ay);
      if (debug) {
        for (int k = 1; k <= m; ++k)
          if (radial ? rho * rho <= k * k + 1e-12 : ax <= k + 1e-8 && ay <= k + 1e-8) {
            bins[k] += p;
            break;
          }
        continue;
      }
      const int k = static_cast<int>(std::floor((radial ? rho : std::max(ax, ay)) + 0.5));
      if (k > m) continue;
      if (k == 0) {
        bins[1] += p;
        continue;
      }
      const auto share = [&](double d) { return std::clamp(k - d + 0.5, 0.0, 1.0); };
      const double g = radial ? share(rho) : share(ax) * share(ay);
      bins[k] += g * p;
      if (k < m) bins[k + 1] += (1 - g) * p;
    }
  const double scale = total < 1e-40 ? 1.0 : total;
  for (int k = 1; k <= m; ++k) bins[k] += bins[k - 1];
  for (int k = 0; k <= m; ++k) bins[k] /= scale;
  const double side = radial ? 1.0 : 2.0;  // distance per bin
  if (energy_at_distance) {
    for (int k = 0; k <= m; ++k) abscissa[k] = side * k;
    if (const int status = spline_fit(abscissa, bins, m + 1, 0.0, 1e30, second); status != 0) return release(status);
    for (int i = 0; i < count; ++i) {
      const double d = i * step;
      double v = 1.0;
      if (d <= side * m) spline_eval(abscissa, bins, second, m + 1, d, v);
      out[i] = v;
    }
    return release(0);
  }
  for (int i = 0; i < count; ++i) {
    const double level = i * step;
    double d = 0;
    if (level <= bins[m]) {
      // The first bin beyond the level; a level that no bin exceeds (it equals the last
      // ones) is reached at the first bin that equals it.
      int k = 1;
      while (k < m && !(level < bins[k])) ++k;
      if (!(level < bins[k])) {
        k = 1;
        while (k < m && bins[k] < level) ++k;
      }
      const double rise = bins[k] - bins[k - 1];
      d = rise > 0 ? (k - 1) + (level - bins[k - 1]) / rise : k - 1;
    }
    out[i] = side * d;
  }
  return release(0);
}

}  // namespace

void grid_centroid(double** grid, double& x, double& y, int n, int w) {
  const window win(n, w);
  double sum = 0, sx = 0, sy = 0;
  for (int r = win.first; r <= win.last; ++r)
    for (int c = win.first; c <= win.last; ++c) {
      const double p = grid[r][c];
      sum += p;
      sx += (c - n / 2) * p;
      sy += (n / 2 - r) * p;
    }
  x = sum < 1e-40 ? 0.0 : sx / sum;
  y = sum < 1e-40 ? 0.0 : sy / sum;
}

psf_peak psf_peak_and_widths(double** grid, double spacing, int n, int w) {
  const window win(n, w);
  int rp = win.first, cp = win.first;
  double top = -1;
  for (int r = win.first; r <= win.last; ++r)
    for (int c = win.first; c <= win.last; ++c)
      if (grid[r][c] > top) {
        top = grid[r][c];
        rp = r;
        cp = c;
      }
  psf_peak out{};
  out.x = (cp - n / 2) * spacing;
  out.y = (n / 2 - rp) * spacing;
  out.value = top;
  if (rp - 1 >= win.first && rp + 1 <= win.last && cp - 1 >= win.first && cp + 1 <= win.last) {
    double** p = grid;
    const double gx = (p[rp][cp + 1] - p[rp][cp - 1]) / 2, gy = (p[rp - 1][cp] - p[rp + 1][cp]) / 2;
    const double hxx = p[rp][cp - 1] - 2 * top + p[rp][cp + 1], hyy = p[rp + 1][cp] - 2 * top + p[rp - 1][cp];
    const double hxy = (p[rp - 1][cp + 1] - p[rp - 1][cp - 1] - p[rp + 1][cp + 1] + p[rp + 1][cp - 1]) * 0.25;
    const double det = hxx * hyy - hxy * hxy;
    if (std::fabs(det) > 1e-40) {
      double dx = (hxy * gy - hyy * gx) / det, dy = (hxy * gx - hxx * gy) / det;
      if (std::fabs(dx) <= 1 && std::fabs(dy) <= 1) {
        if (std::fabs(dx) < 1e-12) dx = 0;
        if (std::fabs(dy) < 1e-12) dy = 0;
        const double rise = (gx + hxy * dy + hxx * dx / 2) * dx + (gy + hyy * dy / 2) * dy;
        if (rise >= 0) {
          out.value += rise;
          out.x += dx * spacing;
          out.y += dy * spacing;
        }
      }
    }
  }
  const double half = 0.5 * top, low = 0.1353352832366127 * top;
  double h[4], l[4];
  const int dirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (int i = 0; i < 4; ++i) half_widths(grid, win, rp, cp, dirs[i][0], dirs[i][1], half, low, h[i], l[i]);
  out.fwhm_y = (h[0] + h[1]) * spacing;
  out.fwhm_x = (h[2] + h[3]) * spacing;
  out.width_e2_y = (l[0] + l[1]) * spacing;
  out.width_e2_x = (l[2] + l[3]) * spacing;
  return out;
}

int psf_encircled_energy(double** grid, double* out, double step, double cx, double cy, int count, int n, int w,
                         bool energy_at_distance) {
  return energy_table(grid, out, step, cx, cy, count, n, w, energy_at_distance, true);
}

int psf_ensquared_energy(double** grid, double* out, double step, double cx, double cy, int count, int n, int w,
                         bool energy_at_distance) {
  return energy_table(grid, out, step, cx, cy, count, n, w, energy_at_distance, false);
}
