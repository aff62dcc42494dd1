// Interpolation with cubic B-splines: the collocation matrix of the parameters is factored
// once and solved along both directions of the grid.

#include "drawing/bspline_fit.h"

#include <cstddef>

#include "numerics/numerics.h"

std::vector<double> cubic_bspline_basis(const std::vector<double>& knots, int n, double u) {
  const auto m = static_cast<int>(knots.size());
  std::vector<double> b(static_cast<std::size_t>(m - 1), 0.0);
  const auto k = [&](int i) { return knots[static_cast<std::size_t>(i)]; };
  int span = -1;
  for (int i = 0; i + 1 < m; ++i)
    if (k(i) <= u && u < k(i + 1)) span = i;
  for (int i = m - 2; span < 0 && i >= 0; --i)
    if (k(i) < k(i + 1)) span = i;
  b[static_cast<std::size_t>(span)] = 1;
  for (int p = 1; p <= 3; ++p)
    for (int i = 0; i + p + 1 < m; ++i) {
      const double left = k(i + p) > k(i) ? (u - k(i)) / (k(i + p) - k(i)) * b[static_cast<std::size_t>(i)] : 0;
      const double right = k(i + p + 1) > k(i + 1)
                               ? (k(i + p + 1) - u) / (k(i + p + 1) - k(i + 1)) * b[static_cast<std::size_t>(i + 1)]
                               : 0;
      b[static_cast<std::size_t>(i)] = left + right;
    }
  b.resize(static_cast<std::size_t>(n));
  return b;
}

std::vector<double> interpolating_patch(const std::vector<double>& knots, const std::vector<double>& t,
                                        const std::vector<double>& z) {
  const int n = static_cast<int>(t.size());
  const auto at = [n](int i, int j) {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j);
  };
  double** a = alloc_matrix<double>(n, n);
  if (!a) return {};
  for (int i = 0; i < n; ++i) {
    const std::vector<double> row = cubic_bspline_basis(knots, n, t[static_cast<std::size_t>(i)]);
    for (int j = 0; j < n; ++j) a[i][j] = row[static_cast<std::size_t>(j)];
  }
  const int factored = lu_decompose(a, n, 1);
  free_matrix(a);
  if (factored != 0) return {};
  // Columns first (along the first parameter), then rows (along the second).
  std::vector<double> w(z.size()), line(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) line[static_cast<std::size_t>(i)] = z[at(i, j)];
    lu_solve(line.data(), line.data());
    for (int i = 0; i < n; ++i) w[at(i, j)] = line[static_cast<std::size_t>(i)];
  }
  for (int i = 0; i < n; ++i) lu_solve(&w[at(i, 0)], &w[at(i, 0)]);
  return w;
}
