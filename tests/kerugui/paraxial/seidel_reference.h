// Third-order and first-order colour sums of a lens of spherical surfaces in air-spaced or
// cemented form, computed the textbook way (Welford: S_I = -sum A^2 y delta(u/n), A = n i,
// ..., C_I = sum A y delta(dn/n)) from a paraxial trace of its own, as the independent
// reference of the tests.
#pragma once

#include <vector>

struct seidel_surface {
  double c, t, n_after;  // curvature, thickness after, index after
  double dn_after = 0;   // dispersion (index difference of two colours) after
};

struct seidel_result {
  std::vector<double> S[5];  // per surface: S_I .. S_V
  std::vector<double> C[2];  // per surface: C_I, C_II of the surfaces' dispersions
  double total[5] = {0, 0, 0, 0, 0};
  double u_image = 0, y_image = 0;
};

// Axial ray of height y0 parallel to the axis; chief ray of slope ub0 crossing the axis at
// distance stop_before in front of surface 1.
inline seidel_result seidel_sums(const std::vector<seidel_surface>& lens, double y0, double ub0, double stop_before) {
  seidel_result r;
  double n = 1, y = y0, u = 0, yb = stop_before * ub0, ub = ub0, dn = 0;
  const double H = n * (ub * y - u * yb);
  for (const seidel_surface& s : lens) {
    const double A = n * (u + y * s.c), Ab = n * (ub + yb * s.c);
    const double up = (n * u - y * s.c * (s.n_after - n)) / s.n_after;
    const double ubp = (n * ub - yb * s.c * (s.n_after - n)) / s.n_after;
    const double d = up / s.n_after - u / n;
    const double S1 = -A * A * y * d, S2 = -A * Ab * y * d, S3 = -Ab * Ab * y * d;
    const double S4 = -H * H * s.c * (1 / s.n_after - 1 / n);
    const double S5 = Ab / A * (S3 + S4);
    const double values[5] = {S1, S2, S3, S4, S5};
    for (int k = 0; k < 5; ++k) {
      r.S[k].push_back(values[k]);
      r.total[k] += values[k];
    }
    const double colour = y * (s.dn_after / s.n_after - dn / n);
    r.C[0].push_back(A * colour);
    r.C[1].push_back(Ab * colour);
    dn = s.dn_after;
    n = s.n_after;
    u = up;
    ub = ubp;
    y += s.t * u;
    yb += s.t * ub;
  }
  r.u_image = u;
  r.y_image = y;
  return r;
}
