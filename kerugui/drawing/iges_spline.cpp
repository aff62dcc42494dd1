// A table surface's profile as the table's own cubic pieces: one matrix (the surface's
// placement) and a parametric spline per half, the second one mirrored through the axis and
// each cut at the first table point at or beyond the height where the drawn profile ends.

#include <cmath>
#include <utility>
#include <vector>

#include "drawing/iges_writer.h"
#include "lens/lens.h"

namespace {

int segment_count(const table_data_record& t, double h) {
  const int n = t.point_count;
  if (n < 2 || !(t.abscissae[n - 1] > h)) return n - 1;
  for (int k = n - 1; k >= 1; --k)
    if (t.abscissae[k - 1] < h && h <= t.abscissae[k]) return k;
  return n - 1;
}

std::vector<std::string> four(double a, double b, double c, double d) {
  return {iges_real(a), iges_real(b), iges_real(c), iges_real(d)};
}

}  // namespace

iges_parameter_text iges_table_spline(int surface, int code, double height, int sign) {
  const table_data_record& t = *surface_array[surface].table_data;
  const int n = segment_count(t, height);
  const double* h = t.abscissae;
  const double* z = t.sags;
  const double* slope = t.slopes;
  const double* m = t.curvatures;
  iges_parameter_text p;
  p.row({"112,", "3,", "2,", "3,", std::to_string(n) + ","});
  std::vector<std::string> breakpoints;
  for (int j = 0; j <= n; ++j) {
    breakpoints.push_back(iges_real(j == 0 ? h[0] : sign * h[j]));
    if ((j + 1) % 4 == 0 || j == n) {
      p.row(breakpoints);
      breakpoints.clear();
    }
  }
  const auto height_terms = [&](double at, bool along) { return along ? four(at, 1, 0, 0) : four(0, 0, 0, 0); };
  for (int j = 0; j < n; ++j) {
    const double delta = h[j + 1] - h[j];
    const double b = slope[j + 1] - delta * (m[j] + m[j + 1]) / 2;
    const double d = std::fabs(delta) < 1e-40 ? 0 : (m[j + 1] - m[j]) / (6 * delta);
    const double at = j == 0 ? h[0] : sign * h[j];
    p.row(height_terms(at, code == -6));
    p.row(height_terms(at, code == -5));
    p.row(four(z[j], sign * b, m[j] / 2, sign * d));
  }
  const double delta = n >= 1 ? h[n] - h[n - 1] : 0;
  const double last = n >= 1 && std::fabs(delta) >= 1e-40 ? (m[n] - m[n - 1]) / (6 * delta) : 0;
  p.row(height_terms(sign * h[n], code == -6));
  p.row(height_terms(sign * h[n], code == -5));
  std::vector<std::string> end = four(z[n], sign * slope[n], m[n] / 2, sign * last);
  end.back().back() = ';';
  p.row(end);
  return p;
}

void iges_add_table_profile(std::vector<iges_entity>& entities, const iges_record& profile) {
  const int surface = profile.surface, code = profile.index;
  const double h1 = profile.point[0], h2 = profile.point[1], s = profile.point[2];
  const point3 t = local_to_global(surface, 0, 0, 0);
  const point3 axes[3] = {local_to_global(surface, 1, 0, 0), local_to_global(surface, 0, 1, 0),
                          local_to_global(surface, 0, 0, 1)};
  double rows[3][4];
  for (int k = 0; k < 3; ++k)
    rows[k][0] = axes[0][k] - t[k], rows[k][1] = axes[1][k] - t[k], rows[k][2] = axes[2][k] - t[k], rows[k][3] = t[k];
  const int matrix = static_cast<int>(entities.size());
  entities.push_back(iges_matrix(rows, profile.layer, "00010000"));
  const auto spline = [&](double height, int sign) {
    iges_entity e;
    e.type = 112;
    e.layer = profile.layer;
    e.matrix = matrix;
    e.status = "00000001";
    e.parameters = iges_table_spline(surface, code, std::fabs(height), sign);
    entities.push_back(std::move(e));
  };
  if (s >= 0 || code == -6) spline(h1, 1);
  if (s >= 0 || code == -5) spline(h2, -1);
}
