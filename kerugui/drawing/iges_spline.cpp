// A table surface's profile as the table's own cubic pieces: one matrix (the surface's
// placement) and a parametric spline per half, the second one mirrored through the axis and
// each cut at the first table point at or beyond the height where the drawn profile ends.

#include <cmath>

#include "drawing/iges_writer.h"
#include "lens/surface_array.h"

namespace {

int segment_count(const table_data_record& t, double h) {
  const int n = t.point_count;
  if (n < 2 || !(t.abscissae[n - 1] > h)) return n - 1;
  for (int k = n - 1; k >= 1; --k)
    if (t.abscissae[k - 1] < h && h <= t.abscissae[k]) return k;
  return n - 1;
}

std::string ended(std::string text) {
  text.back() = ';';
  return text;
}

std::string four(double a, double b, double c, double d) {
  return iges_real(a) + iges_real(b) + iges_real(c) + iges_real(d);
}

// One spline: sign +1 runs out along the heights, -1 is its mirror image through the axis.
void write_spline(const table_data_record& t, int code, double height, int sign, int pointer) {
  const int n = segment_count(t, height);
  const double* h = t.abscissae;
  const double* z = t.sags;
  const double* slope = t.slopes;
  const double* m = t.curvatures;
  iges_parameter_line("112,3,2,3," + std::to_string(n) + ",", pointer);
  std::string line;
  for (int j = 0; j <= n; ++j) {
    line += iges_real(j == 0 ? h[0] : sign * h[j]);
    if ((j + 1) % 4 == 0 || j == n) {
      iges_parameter_line(line, pointer);
      line.clear();
    }
  }
  const auto height_terms = [&](double at, bool along) { return along ? four(at, 1, 0, 0) : four(0, 0, 0, 0); };
  for (int j = 0; j < n; ++j) {
    const double delta = h[j + 1] - h[j];
    const double b = slope[j + 1] - delta * (m[j] + m[j + 1]) / 2;
    const double d = std::fabs(delta) < 1e-40 ? 0 : (m[j + 1] - m[j]) / (6 * delta);
    const double at = j == 0 ? h[0] : sign * h[j];
    iges_parameter_line(height_terms(at, code == -6), pointer);
    iges_parameter_line(height_terms(at, code == -5), pointer);
    iges_parameter_line(four(z[j], sign * b, m[j] / 2, sign * d), pointer);
  }
  const double delta = n >= 1 ? h[n] - h[n - 1] : 0;
  const double last = n >= 1 && std::fabs(delta) >= 1e-40 ? (m[n] - m[n - 1]) / (6 * delta) : 0;
  iges_parameter_line(height_terms(sign * h[n], code == -6), pointer);
  iges_parameter_line(height_terms(sign * h[n], code == -5), pointer);
  iges_parameter_line(ended(four(z[n], sign * slope[n], m[n] / 2, sign * last)), pointer);
}

}  // namespace

int iges_table_spline_lines(int surface, double h) {
  const table_data_record* t = surface_array[surface].table_data;
  const int n = t ? segment_count(*t, h) : 0;
  return 3 * n + 5 + n / 4;
}

void iges_write_table_spline(int surface, int code, double h1, double h2, double s, int directory) {
  const point3 t = local_to_global(surface, 0, 0, 0);
  const point3 axes[3] = {local_to_global(surface, 1, 0, 0), local_to_global(surface, 0, 1, 0),
                          local_to_global(surface, 0, 0, 1)};
  for (int k = 0; k < 3; ++k) {
    std::string row = four(axes[0][k] - t[k], axes[1][k] - t[k], axes[2][k] - t[k], t[k]);
    if (k == 0) row.insert(0, "124,");
    iges_parameter_line(k == 2 ? ended(row) : row, directory);
  }
  const table_data_record* table = surface_array[surface].table_data;
  int pointer = directory + 2;
  if (s >= 0 || code == -6) {
    write_spline(*table, code, std::fabs(h1), 1, pointer);
    pointer += 2;
  }
  if (s >= 0 || code == -5) write_spline(*table, code, std::fabs(h2), -1, pointer);
}
