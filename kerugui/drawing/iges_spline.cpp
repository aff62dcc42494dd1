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

// One cubic piece of the profile: the sag at `at` + u along the height is
// z0 + z1 u + z2 u^2 + z3 u^3 for u from 0 to the piece's length.
struct cubic_piece {
  double at, z0, z1, z2, z3;
};

// The table's pieces from h[0] up to h[n], as the table's spline defines them.
std::vector<cubic_piece> table_pieces(const table_data_record& t, int n) {
  const double* h = t.abscissae;
  const double* m = t.curvatures;
  std::vector<cubic_piece> pieces;
  for (int j = 0; j < n; ++j) {
    const double delta = h[j + 1] - h[j];
    const double b = t.slopes[j + 1] - delta * (m[j] + m[j + 1]) / 2;
    const double d = std::fabs(delta) < 1e-40 ? 0 : (m[j + 1] - m[j]) / (6 * delta);
    pieces.push_back({h[j], t.sags[j], b, m[j] / 2, d});
  }
  return pieces;
}

// A mirrored height; the axis stays +0, never -0.
double mirrored(double h) { return -h + 0.0; }

}  // namespace

// A parametric spline's parameter must increase along it, so the mirrored half runs from
// its rim at -h[n] in towards the axis: the same pieces in the reverse order, each read
// from its far end.
iges_parameter_text iges_table_spline(int surface, int code, double height, int sign) {
  const table_data_record& t = *surface_array[surface].table_data;
  const int n = segment_count(t, height);
  const double* h = t.abscissae;
  std::vector<cubic_piece> pieces = table_pieces(t, n);
  std::vector<double> breakpoints;
  for (int j = 0; j <= n; ++j) breakpoints.push_back(h[j]);
  // The end terms: the curve's value and its derivatives (divided by their factorials) at the end.
  double end_at = h[n];
  cubic_piece end{h[n], t.sags[n], t.slopes[n], t.curvatures[n] / 2, 0};
  const double last_delta = n >= 1 ? h[n] - h[n - 1] : 0;
  if (n >= 1 && std::fabs(last_delta) >= 1e-40) end.z3 = (t.curvatures[n] - t.curvatures[n - 1]) / (6 * last_delta);
  if (sign < 0) {
    std::vector<cubic_piece> reversed;
    for (int j = n - 1; j >= 0; --j) {
      const cubic_piece& p = pieces[static_cast<std::size_t>(j)];
      const double delta = h[j + 1] - h[j];
      reversed.push_back({mirrored(h[j + 1]), p.z0 + delta * (p.z1 + delta * (p.z2 + delta * p.z3)),
                          -(p.z1 + delta * (2 * p.z2 + 3 * delta * p.z3)), p.z2 + 3 * delta * p.z3, -p.z3});
    }
    if (n >= 1) end = {0, pieces[0].z0, -pieces[0].z1, pieces[0].z2, -pieces[0].z3};
    end_at = mirrored(h[0]);
    pieces = std::move(reversed);
    std::vector<double> mirror;
    for (int j = n; j >= 0; --j) mirror.push_back(mirrored(h[j]));
    breakpoints = std::move(mirror);
  }
  iges_parameter_text p;
  p.row({"112,", "3,", "2,", "3,", std::to_string(n) + ","});
  std::vector<std::string> row;
  for (std::size_t j = 0; j < breakpoints.size(); ++j) {
    row.push_back(iges_real(breakpoints[j]));
    if ((j + 1) % 4 == 0 || j + 1 == breakpoints.size()) {
      p.row(row);
      row.clear();
    }
  }
  const auto height_terms = [&](double at, bool along) { return along ? four(at, 1, 0, 0) : four(0, 0, 0, 0); };
  for (const cubic_piece& piece : pieces) {
    p.row(height_terms(piece.at, code == -6));
    p.row(height_terms(piece.at, code == -5));
    p.row(four(piece.z0, piece.z1, piece.z2, piece.z3));
  }
  p.row(height_terms(end_at, code == -6));
  p.row(height_terms(end_at, code == -5));
  std::vector<std::string> last = four(end.z0, end.z1, end.z2, end.z3);
  last.back().back() = ';';
  p.row(last);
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
