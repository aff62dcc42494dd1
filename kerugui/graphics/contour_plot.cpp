// Contour lines: each grid cell is a bilinear patch, cut by the level into one or two
// segments; the segments of a level are chained end to end and drawn as smooth curves,
// each level in its own colour.
#include "graphics/contour_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>

#include "base/base.h"
#include "graphics/frame_pieces.h"
#include "graphics/gfx_window.h"
#include "numerics/numerics.h"
#include "textout/textout.h"

namespace {

constexpr double missing_limit = 1e20;
constexpr double tiny = 1e-40;
constexpr double edge_slack = 1e-5;
constexpr int span_steps = 10;

struct segment {
  contour_point a, b;
};

bool valid(double v) { return std::fabs(v) < missing_limit; }

double decibels(double v) { return v > tiny ? 10 * std::log10(v) : -1e40; }

bool same(const contour_point& p, const contour_point& q) {
  return std::fabs(p.x - q.x) <= tiny && std::fabs(p.y - q.y) <= tiny;
}

// The four corners a (r-1, c-1), b (r, c-1), cc (r-1, c), d (r, c); false when the cell
// gives nothing at this level. One missing corner is replaced by a value beyond its two
// neighbours, on the side that keeps the level between the neighbours and the far corner.
bool cell_corners(const double* const* z, int r, int c, double level, bool decibel, std::array<double, 4>& v) {
  v = {z[r - 1][c - 1], z[r][c - 1], z[r - 1][c], z[r][c]};
  int missing = -1, count = 0;
  for (int k = 0; k < 4; ++k) {
    if (!valid(v[static_cast<size_t>(k)])) missing = k;
    else ++count;
  }
  if (count < 3) return false;
  // Compared in the units the level is in.
  if (decibel)
    for (double& x : v)
      if (valid(x)) x = decibels(x);
  if (count == 3) {
    // a-d and b-cc are the diagonals: the neighbours of a missing corner are the other pair.
    const bool on_ad = missing == 0 || missing == 3;
    const double p = on_ad ? v[1] : v[0];
    const double q = on_ad ? v[2] : v[3];
    double& m = v[static_cast<size_t>(missing)];
    if (level <= p && level <= q && (level < p || level < q)) m = std::max(p, q) + M_PI;
    else if (level >= p && level >= q) m = std::min(p, q) - M_PI;
    else return false;
  }
  return true;
}

void cell_segments(const std::array<double, 4>& corner, int r, int c, double h, double level, double epsilon,
                   std::vector<segment>& out) {
  const auto [a, b, cc, d] = corner;
  if (level < std::min({a, b, cc, d}) || level > std::max({a, b, cc, d})) return;
  const auto at = [&](double u, double v) { return contour_point{(r - 1 + u) * h - 1, (c - 1 + v) * h - 1}; };
  const double k = a - b - cc + d;
  const double s = level * k - a * d + b * cc;
  if (std::fabs(s) >= epsilon || std::fabs(k) <= epsilon) {
    std::array<contour_point, 4> x{};
    int n = 0;
    const auto edge = [&](double from, double to, bool along_v, double fixed) {
      if (to - from == 0) return;
      const double t = (level - from) / (to - from);
      if (t <= -edge_slack || t >= 1 + edge_slack) return;
      x[static_cast<size_t>(n++)] = along_v ? at(fixed, t) : at(t, fixed);
    };
    edge(a, cc, true, 0);
    edge(b, d, true, 1);
    edge(a, b, false, 0);
    edge(cc, d, false, 1);
    if (n == 2) {
      out.push_back({x[0], x[1]});
    } else if (n == 3) {
      // A corner on the level is found on both its edges: join the two distinct points.
      const auto dist = [&](int i, int j) { return std::hypot(x[i].x - x[j].x, x[i].y - x[j].y); };
      int i = 0, j = 1;
      if (dist(0, 2) > dist(i, j)) j = 2;
      if (dist(1, 2) > dist(i, j)) i = 1, j = 2;
      out.push_back({x[static_cast<size_t>(i)], x[static_cast<size_t>(j)]});
    } else if (n == 4) {
      if (s == 0) out.push_back({x[0], x[1]}), out.push_back({x[2], x[3]});
      else if (s > 0) out.push_back({x[0], x[2]}), out.push_back({x[1], x[3]});
      else out.push_back({x[0], x[3]}), out.push_back({x[1], x[2]});
    }
    return;
  }
  // The level passes through the saddle point: the lines cross there.
  const double us = -(cc - a) / k, vs = -(b - a) / k;
  const bool u_in = us >= 0 && us <= 1, v_in = vs >= 0 && vs <= 1;
  if (u_in && v_in) {
    const double w = level < a || level < d ? 1 : 0;
    out.push_back({at(0, vs), at(us, 1 - w)});
    out.push_back({at(1, vs), at(us, w)});
  } else if (u_in) {
    out.push_back({at(us, 0), at(us, 1)});
  } else if (v_in) {
    out.push_back({at(0, vs), at(1, vs)});
  }
}

void remove_duplicates(std::vector<segment>& s) {
  if (s.size() < 4) return;
  std::erase_if(s, [](const segment& g) { return same(g.a, g.b); });
  if (s.size() < 4) return;
  std::vector<segment> kept;
  kept.reserve(s.size());
  for (const segment& g : s) {
    const bool seen = std::any_of(kept.begin(), kept.end(), [&](const segment& k) {
      return (same(k.a, g.a) && same(k.b, g.b)) || (same(k.a, g.b) && same(k.b, g.a));
    });
    if (!seen) kept.push_back(g);
  }
  s = std::move(kept);
}

// Appends to the chain every untaken segment that meets its last point, until none does.
void extend(contour_chain& chain, const std::vector<segment>& s, std::vector<char>& taken) {
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < s.size(); ++i) {
      if (taken[i]) continue;
      const contour_point& end = chain.back();
      if (same(s[i].a, end)) chain.push_back(s[i].b);
      else if (same(s[i].b, end)) chain.push_back(s[i].a);
      else continue;
      taken[i] = 1;
      grew = true;
    }
  }
}

std::vector<contour_chain> chains_of(const std::vector<segment>& s) {
  std::vector<contour_chain> chains;
  std::vector<char> taken(s.size(), 0);
  for (size_t first = 0; first < s.size(); ++first) {
    if (taken[first]) continue;
    taken[first] = 1;
    contour_chain chain{s[first].a, s[first].b};
    extend(chain, s, taken);
    if (!same(chain.back(), chain.front())) {
      std::reverse(chain.begin(), chain.end());
      extend(chain, s, taken);
    }
    chains.push_back(std::move(chain));
  }
  return chains;
}

contour_point bspline(const contour_point& p0, const contour_point& p1, const contour_point& p2,
                      const contour_point& p3, double t) {
  const double u = 1 - t;
  const double w0 = u * u * u, w1 = 3 * t * t * t - 6 * t * t + 4, w2 = -3 * t * t * t + 3 * t * t + 3 * t + 1,
               w3 = t * t * t;
  return {(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x) / 6, (w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y) / 6};
}

contour_point difference(const contour_point& p, const contour_point& q) { return {p.x - q.x, p.y - q.y}; }

// The cubic Hermite arc from p (tangent tp) to q (tangent tq), without its first point.
void hermite(const contour_point& p, const contour_point& tp, const contour_point& q, const contour_point& tq) {
  for (int i = 1; i <= span_steps; ++i) {
    const double t = static_cast<double>(i) / span_steps, t2 = t * t, t3 = t2 * t;
    const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    gfx_draw(h00 * p.x + h10 * tp.x + h01 * q.x + h11 * tq.x, h00 * p.y + h10 * tp.y + h01 * q.y + h11 * tq.y);
  }
}

// The B-spline span over p0..p3, without its first point (where the line already is).
void span(const contour_point& p0, const contour_point& p1, const contour_point& p2, const contour_point& p3) {
  for (int i = 1; i <= span_steps; ++i) {
    const contour_point q = bspline(p0, p1, p2, p3, static_cast<double>(i) / span_steps);
    gfx_draw(q.x, q.y);
  }
}

// One line per chain: a closed chain as a closed B-spline over its points, an open one as
// a B-spline over its inner points with Hermite arcs out to both end points, so that the
// curve ends where the level line meets the grid's edge.
void draw_chain(const contour_chain& p) {
  const size_t n = p.size();
  if (n <= 2) {
    gfx_move(p[0].x, p[0].y);
    gfx_draw(p[n - 1].x, p[n - 1].y);
    return;
  }
  if (n >= 4 && same(p.front(), p.back())) {
    const size_t m = n - 1;  // distinct points
    const auto at = [&](size_t i) -> const contour_point& { return p[i % m]; };
    const contour_point start = bspline(at(m - 1), at(0), at(1), at(2), 0);
    gfx_move(start.x, start.y);
    for (size_t j = 0; j < m; ++j) span(at(j + m - 1), at(j), at(j + 1), at(j + 2));
    return;
  }
  gfx_move(p[0].x, p[0].y);
  if (n == 3) {
    const contour_point mid{(p[2].x - p[0].x) / 2, (p[2].y - p[0].y) / 2};
    hermite(p[0], difference(p[1], p[0]), p[1], mid);
    hermite(p[1], mid, p[2], difference(p[2], p[1]));
    return;
  }
  const double t = 1.0 / span_steps;
  const contour_point first = bspline(p[0], p[1], p[2], p[3], 0);
  const contour_point after = bspline(p[0], p[1], p[2], p[3], t);
  hermite(p[0], difference(p[1], p[0]), first, {(after.x - first.x) / t, (after.y - first.y) / t});
  for (size_t j = 1; j + 2 < n; ++j) span(p[j - 1], p[j], p[j + 1], p[j + 2]);
  const contour_point last = bspline(p[n - 4], p[n - 3], p[n - 2], p[n - 1], 1);
  const contour_point before = bspline(p[n - 4], p[n - 3], p[n - 2], p[n - 1], 1 - t);
  hermite(last, {(last.x - before.x) / t, (last.y - before.y) / t}, p[n - 1], difference(p[n - 1], p[n - 2]));
}

// The user window -1.2..1.2 by -1.1..1.1 at equal scale with a box around the grid, unless
// the caller's window already shows the plot square at equal scale.
void frame(int rows, int cols, double h) {
  gfx_view_rect w;
  gfx_window(2, 0, w);
  const bool covers = std::min(w.x_min, w.x_max) <= -1 && std::max(w.x_min, w.x_max) >= 1 &&
                      std::min(w.y_min, w.y_max) <= -1 && std::max(w.y_min, w.y_max) >= 1;
  if (covers && w.extra) return;
  gfx_view_rect plot{-1.2, 1.2, -1.1, 1.1, 1};
  gfx_window(0, 0, plot);
  const double x = (rows - 1) * h - 1, y = (cols - 1) * h - 1;
  gfx_colour(1);
  gfx_move(-1, -1);
  gfx_draw(x, -1);
  gfx_draw(x, y);
  gfx_draw(-1, y);
  gfx_draw(-1, -1);
  gfx_flush(0);
}

void draw_legend(const std::vector<double>& levels, int line_styles, int title) {
  gfx_view_rect w;
  gfx_window(2, 0, w);
  w.extra = 0;
  gfx_window(0, 0, w);
  const double x0 = w.x_min;
  if (title != 0) {
    gfx_move((x0 - 1) / 2, 1);
    gfx_text_font(4, 0);
    gfx_text_size(0.8, 0, 0);
    gfx_colour(1);
    gfx_line_style(0);
    msg_plot(title);
  }
  for (size_t i = 0; i < levels.size(); ++i) {
    const int k = static_cast<int>(i);
    const double y = 0.9 - 0.1 * k;
    gfx_colour(k % 8 + 1);
    if (line_styles) gfx_line_style(k);
    gfx_move(x0 + 0.1 * (-1 - x0), y);
    gfx_draw(x0 + 0.4 * (-1 - x0), y);
    gfx_text_font(22, 0);
    gfx_text_size(0.8, 0, 0);
    gfx_line_style(0);
    char text[40];
    std::snprintf(text, sizeof text, "% -7.4g", round_significant(levels[i], 7));
    gfx_text_out(text);
  }
  gfx_flush(0);
}

}  // namespace

std::vector<double> contour_levels(const double* const* z, int rows, int cols, int count, double low, double high,
                                   bool decibel, const double* listed) {
  const int n = count < 1 ? 10 : count;
  if (listed) return std::vector<double>(listed, listed + n);
  if (n >= 2 && std::fabs(high - low) < tiny) {
    low = 1e40;
    high = -1e40;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const double v = z[r][c];
        // Samples that have no level in decibels count as missing for the range.
        if (!valid(v) || (decibel && v <= tiny)) continue;
        low = std::min(low, v);
        high = std::max(high, v);
      }
    if (decibel && high >= low) low = decibels(low), high = decibels(high);
  }
  std::vector<double> levels(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) levels[static_cast<size_t>(i)] = n == 1 ? high : high - i * (high - low) / (n - 1);
  return levels;
}

std::vector<contour_chain> contour_level_chains(const double* const* z, int rows, int cols, double level,
                                                double epsilon, bool decibel) {
  if (rows < 2 || cols < 2) return {};
  const double h = 2.0 / (std::max(rows, cols) - 1);
  // A level at the peak of a grid normalised to 1 still rings the peak.
  if (std::fabs(level - 1) <= 1e-5) level = 0.99999;
  std::vector<segment> s;
  s.reserve(static_cast<size_t>(2 * rows * cols));
  std::array<double, 4> corner{};
  for (int c = 1; c < cols; ++c)
    for (int r = 1; r < rows; ++r)
      if (cell_corners(z, r, c, level, decibel, corner)) cell_segments(corner, r, c, h, level, epsilon, s);
  remove_duplicates(s);
  return chains_of(s);
}

int plot_contour(const double* const* z, int rows, int cols, int count, double low, double high, int decibel,
                 int line_styles, int legend, int title, int listed, const double* levels) {
  try {
    const std::vector<double> level =
        contour_levels(z, rows, cols, count, low, high, decibel != 0, listed ? levels : nullptr);
    const double h = 2.0 / std::max(std::max(rows, cols) - 1, 1);
    frame(rows, cols, h);
    const double epsilon = std::fabs(level.front() - level.back()) * 1e-12;
    for (size_t i = 0; i < level.size(); ++i) {
      const int k = static_cast<int>(i);
      gfx_colour(k % 8 + 1);
      if (line_styles) gfx_line_style(k);
      for (const contour_chain& chain : contour_level_chains(z, rows, cols, level[i], epsilon, decibel != 0))
        draw_chain(chain);
      gfx_flush(0);
      if (line_styles) gfx_line_style(0);
    }
    if (legend) draw_legend(level, line_styles, title);
    return 0;
  } catch (const std::bad_alloc&) {
    return status_no_room;
  }
}
