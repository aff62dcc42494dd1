// Bicubic interpolation in one cell: the tensor product of cubic Hermite polynomials that
// takes the given values, gradients and cross derivatives at the four corners.
#include "numerics/numerics.h"

namespace {

// Coefficient of t^i in the Hermite basis functions, in the order: value at 0, value at 1,
// slope at 0, slope at 1 (1 - 3t^2 + 2t^3, 3t^2 - 2t^3, t - 2t^2 + t^3, t^3 - t^2).
constexpr double hermite[4][4] = {
    {1.0, 0.0, 0.0, 0.0},
    {0.0, 0.0, 1.0, 0.0},
    {-3.0, 3.0, -2.0, -1.0},
    {2.0, -2.0, 1.0, 1.0},
};

}  // namespace

int bicubic_interp(const double y[4], const double y1[4], const double y2[4], const double y12[4], double x1l,
                   double x1u, double x2l, double x2u, double x1, double x2, double* value, double* grad1,
                   double* grad2) {
  const double d1 = x1u - x1l;
  const double d2 = x2u - x2l;
  if (d1 == 0.0 || d2 == 0.0) return -213;

  // Corner data in cell units, indexed by the Hermite functions along t (x1) and u (x2).
  // Corners are numbered counter-clockwise: (l, l), (u, l), (u, u), (l, u).
  static const int corner[2][2] = {{0, 3}, {1, 2}};
  double data[4][4];
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b) {
      const int k = corner[a][b];
      data[a][b] = y[k];
      data[2 + a][b] = y1[k] * d1;
      data[a][2 + b] = y2[k] * d2;
      data[2 + a][2 + b] = y12[k] * d1 * d2;
    }
  double c[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 4; ++l) sum += hermite[i][k] * data[k][l] * hermite[j][l];
      c[i][j] = sum;
    }

  const double t = (x1 - x1l) / d1;
  const double u = (x2 - x2l) / d2;
  double p = 0.0, pt = 0.0, pu = 0.0;
  for (int i = 3; i >= 0; --i) {
    p = t * p + ((c[i][3] * u + c[i][2]) * u + c[i][1]) * u + c[i][0];
    pu = t * pu + (3.0 * c[i][3] * u + 2.0 * c[i][2]) * u + c[i][1];
    pt = u * pt + (3.0 * c[3][i] * t + 2.0 * c[2][i]) * t + c[1][i];
  }
  *value = p;
  *grad1 = pt / d1;
  *grad2 = pu / d2;
  return 0;
}
