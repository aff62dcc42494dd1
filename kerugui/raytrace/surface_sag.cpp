#include "raytrace/surface_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double tiny = 1e-40;

// Running parts of one evaluation: aspheric sag s, slope factor e (profile derivative
// over the profile variable) and the pending normal with nz = 1.
struct sag_parts {
  double s = 0.0;
  double e = 0.0;
  double nx = 0.0;
  double ny = 0.0;
};

double int_power(double v, int p) {
  double r = 1.0;
  for (int i = 0; i < p; ++i) r *= v;
  return r;
}

// Even series a[0] + sum a[k] h^k and its derivative in h, by Horner's rule from the top.
void even_series(const double* a, int n, double h, double& value, double& dvalue) {
  double v = a[n - 1];
  double d = 0.0;
  for (int k = n - 2; k >= 0; --k) {
    d = d * h + v;
    v = v * h + a[k];
  }
  value = v;
  dvalue = d;
}

// sum a[k] u^(k + first) and its derivative in u.
void shifted_series(const double* a, int n, int first, double u, double& value, double& dvalue) {
  double p = a[n - 1];
  double dp = 0.0;
  for (int k = n - 2; k >= 0; --k) {
    dp = dp * u + p;
    p = p * u + a[k];
  }
  const double uf = int_power(u, first);
  value = uf * p;
  dvalue = (first > 0 ? first * int_power(u, first - 1) * p : 0.0) + uf * dp;
}

// x-y polynomial by total degree (k = d(d+1)/2 + j multiplies x^(d-j) y^j); only terms
// whose exponents are both below Q take part beyond the linear ones.
void xy_polynomial(const double* a, int n, double x, double y, double& s, double& dsx, double& dsy) {
  const int q = static_cast<int>(std::floor((std::sqrt(8.0 * n + 1.0) - 1.0) / 2.0));
  s = a[0] + (n > 1 ? a[1] * x : 0.0) + (n > 2 ? a[2] * y : 0.0);
  dsx = n > 1 ? a[1] : 0.0;
  dsy = n > 2 ? a[2] : 0.0;
  for (int d = 2;; ++d) {
    const int base = d * (d + 1) / 2;
    if (base >= n) break;
    for (int j = 0; j <= d && base + j < n; ++j) {
      const int i = d - j;
      if (i >= q || j >= q) continue;
      const double c = a[base + j];
      const double xi = int_power(x, i);
      const double yj = int_power(y, j);
      s += c * xi * yj;
      if (i > 0) dsx += c * i * int_power(x, i - 1) * yj;
      if (j > 0) dsy += c * j * xi * int_power(y, j - 1);
    }
  }
}

// Paired |x|^p, |y|^p terms read from the end, the lowest pair read having p = 3.
void paired_terms(const double* a, int n, int lowest_second_index, double x, double y, sag_parts& part) {
  int lowest = n - 1;
  while (lowest - 2 >= lowest_second_index) lowest -= 2;
  const double ux = std::fabs(x);
  const double uy = std::fabs(y);
  double dx = 0.0;
  double dy = 0.0;
  for (int second = lowest, p = 3; second <= n - 1; second += 2, ++p) {
    const double ax = a[second - 1];
    const double ay = a[second];
    part.s += ax * int_power(ux, p) + ay * int_power(uy, p);
    dx += p * ax * int_power(ux, p - 1);
    dy += p * ay * int_power(uy, p - 1);
  }
  part.nx -= x < 0.0 ? -dx : dx;
  part.ny -= y < 0.0 ? -dy : dy;
}

void aspheric_terms(const asphere_record& rec, double x, double y, double h, sag_parts& part) {
  const int n = rec.working_count;
  const double* a = rec.working;
  if (n < 1 || a == nullptr) return;
  const double r = std::sqrt(x * x + y * y);
  switch (rec.asphere_kind) {
    case 0:
    case 1:
    case 10: {
      double v = 0.0;
      double dv = 0.0;
      even_series(a, n, h, v, dv);
      part.s = v;
      part.e = 2.0 * dv;
      part.nx = -x * part.e;
      part.ny = -y * part.e;
      break;
    }
    case 3: {
      double v = 0.0;
      double dv = 0.0;
      shifted_series(a, n, 3, r, v, dv);
      part.s = v;
      part.e = r > 0.0 ? dv / r : 0.0;
      part.nx = -x * part.e;
      part.ny = -y * part.e;
      break;
    }
    case 4:
    case 5: {
      const bool in_x = rec.asphere_kind == 4;
      const double u = std::fabs(in_x ? x : y);
      double v = 0.0;
      double dv = 0.0;
      shifted_series(a, n, 3, u, v, dv);
      part.s = v;
      part.e = u > 0.0 ? dv / u : 0.0;
      if (in_x) part.nx = -x * part.e;
      else part.ny = -y * part.e;
      break;
    }
    case 12: {
      const double rho = std::sqrt(h);
      if (rho < tiny) {
        part.s = a[0];
        break;
      }
      double v = 0.0;
      double dv = 0.0;
      shifted_series(a, n, 0, rho, v, dv);
      part.s = v;
      part.e = dv / rho;
      part.nx = -x * part.e;
      part.ny = -y * part.e;
      break;
    }
    case 8: {
      if (n <= 1) break;
      double v = 0.0;
      double dv = 0.0;
      shifted_series(a + 1, n - 1, 3, r, v, dv);
      part.s = v;
      part.e = r > 0.0 ? dv / r : 0.0;
      part.nx = -x * part.e;
      part.ny = -y * part.e;
      break;
    }
    case 2:
    case 11: {
      if (n < 3) break;
      double dsx = 0.0;
      double dsy = 0.0;
      xy_polynomial(a, n, x, y, part.s, dsx, dsy);
      part.nx = -dsx;
      part.ny = -dsy;
      break;
    }
    case 13: {
      if (n < 3) break;
      double dsx = 0.0;
      double dsy = 0.0;
      xy_polynomial(a, n, std::fabs(x), std::fabs(y), part.s, dsx, dsy);
      part.nx = x < 0.0 ? dsx : -dsx;
      part.ny = y < 0.0 ? dsy : -dsy;
      break;
    }
    case 6:
    case 101:
      if (n >= 2) paired_terms(a, n, 1, x, y, part);
      break;
    case 9:
      if (n > 3) paired_terms(a, n, 3, x, y, part);
      break;
    case 7: {
      const int last = (n + 2) / 2 - 2;
      for (int i = 0; i <= last; ++i) {
        const double coef = a[2 * i];
        const double p = a[2 * i + 1];
        const double o = (1.0 - p) * x * x + (1.0 + p) * y * y;
        const double o1 = int_power(o, i + 1);
        part.s += coef * o1 * o;
        part.nx -= (2 * i + 4) * coef * o1 * (1.0 - p) * x;
        part.ny -= (2 * i + 4) * coef * o1 * (1.0 + p) * y;
      }
      break;
    }
    default: break;
  }
}

// Cubic-spline profile at rho. Returns false when the knot interval is degenerate; the
// caller then reports a miss with a defined sag and normal.
bool spline_profile(const table_data_record& t, double rho, bool& beyond, double& g, double& slope) {
  const int m = t.point_count;
  const double* X = t.abscissae;
  const double* Y = t.sags;
  const double* M = t.curvatures;
  const double* S = t.slopes;
  if (m < 2) return false;
  int o = 0;
  for (int i = 1; i < m; ++i)
    if (X[i - 1] <= rho && rho <= X[i]) o = i;
  beyond = false;
  if (o == 0) {
    rho = X[m - 1];
    beyond = true;
    o = m - 1;
  }
  const double d = X[o] - X[o - 1];
  if (!(d > 0.0)) return false;
  const double a = rho - X[o - 1];
  const double b = X[o] - rho;
  g = (b * b * b * M[o - 1] + a * a * a * M[o]) / (6.0 * d) + a * (S[o] - M[o] * d / 2.0) + Y[o - 1] -
      M[o - 1] * d * d / 6.0;
  slope = S[o] - M[o] * d / 2.0 + (a * a * M[o] - b * b * M[o - 1]) / (2.0 * d);
  return true;
}

void store_normal(sag_normal& out, double nx, double ny) {
  const double len = std::sqrt(nx * nx + 1.0 + ny * ny);
  out.normal[0] = nx / len;
  out.normal[1] = ny / len;
  out.normal[2] = 1.0 / len;
}

}  // namespace

void surface_sag_normal(const surface_record& surf, double x, double y, sag_normal& out) {
  out.miss = 0;
  out.x = x;
  out.y = y;
  const int code = surf.surface_type;

  if (code == 0) {
    out.sag = 0.0;
    out.normal[0] = 0.0;
    out.normal[1] = 0.0;
    out.normal[2] = 1.0;
    if (!surf.FRN) return;
  }
  const double r2 = x * x + y * y;
  if (code == 1) {
    const double cv = surf.CV;
    const double g = 1.0 - cv * cv * r2;
    if (g < 0.0) {
      out.miss = 1;
      out.sag = std::fabs(cv) > tiny ? 1.0 / cv : 0.0;
      out.normal[0] = 0.0;
      out.normal[1] = 0.0;
      out.normal[2] = 1.0;
    } else {
      out.sag = cv * r2 / (1.0 + std::sqrt(g));
      out.normal[0] = -x * cv;
      out.normal[1] = -y * cv;
      out.normal[2] = 1.0 - cv * out.sag;
    }
    if (!surf.FRN) return;
  }

  const bool toric = code == 3 || code == 6;
  const double h = toric ? (surf.toric_axis == 2 ? x * x : y * y) : r2;
  const asphere_record* asph = surf.asphere_record;

  sag_parts part;
  if (asph != nullptr && code >= 2) aspheric_terms(*asph, x, y, h, part);

  double g = 0.0;
  if (code < 8) {
    const bool x_profile = surf.toric_axis == 2;
    const double c = x_profile ? surf.CVX : surf.CV;
    const double k = x_profile ? surf.CCX : surf.CC;
    const double gr = 1.0 - (1.0 + k) * c * c * h;
    if (gr <= 0.0) {
      out.miss = 1;
      const double ck = c * (1.0 + k);
      g = std::fabs(ck) < tiny ? 0.0 : 1.0 / ck;
    } else {
      const double o = std::sqrt(gr);
      g = c * h / (1.0 + o);
      part.e += c / o;
      if (code == 3) {
        if (surf.toric_axis == 1) {
          part.ny -= y * c / o;
          part.nx = 0.0;
        } else {
          part.nx -= x * c / o;
          part.ny = 0.0;
        }
      } else if (c != 0.0) {
        part.nx -= x * c / o;
        part.ny -= y * c / o;
      }
    }
  } else if (code == 8 && asph != nullptr) {
    const int kind = asph->asphere_kind;
    const double* a = asph->working;
    if (kind == 6 || kind == 7 || kind == 101) {
      const double j =
          1.0 - (1.0 + surf.CCX) * surf.CVX * surf.CVX * x * x - (1.0 + surf.CC) * surf.CV * surf.CV * y * y;
      if (j <= 0.0) {
        out.miss = 1;
        const double larger = std::max(surf.CV * (1.0 + surf.CC), surf.CVX * (1.0 + surf.CCX));
        g = std::fabs(larger) < tiny ? 0.0 : 1.0 / larger;
      } else {
        const double kk = std::sqrt(j);
        const double l = 1.0 + kk;
        const double nn = surf.CVX * x * x + surf.CV * y * y;
        g = nn / l;
        part.ny -= surf.CV * y * (2.0 * l + (1.0 + surf.CC) * surf.CV * nn / kk) / (l * l);
        part.nx -= surf.CVX * x * (2.0 * l + (1.0 + surf.CCX) * surf.CVX * nn / kk) / (l * l);
      }
    } else if (kind == 8 && asph->working_count >= 1) {
      const double r = std::sqrt(r2);
      if (r >= tiny) {
        g = a[0] * r;
        part.nx -= x * a[0] / r;
        part.ny -= y * a[0] / r;
      }
    } else if (kind == 9 && asph->working_count >= 3) {
      if (std::fabs(a[1]) >= tiny && std::fabs(a[2]) >= tiny) {
        g = a[0] * std::sqrt(x * x / (a[1] * a[1]) + y * y / (a[2] * a[2]));
        if (std::fabs(g) > tiny) {
          part.nx -= x * a[0] * a[0] / (a[1] * a[1] * g);
          part.ny -= y * a[0] * a[0] / (a[2] * a[2] * g);
        }
      }
    }
  } else if (code == 9 && surf.table_data != nullptr && surf.table_data->table_kind == 14) {
    const double rho = std::sqrt(h);
    bool beyond = false;
    double slope = 0.0;
    if (!spline_profile(*surf.table_data, rho, beyond, g, slope)) {
      // A table whose knots do not increase has no profile here: report a miss with the
      // vertex-plane values rather than leave the record unwritten.
      out.miss = 1;
      out.sag = 0.0;
      out.normal[0] = 0.0;
      out.normal[1] = 0.0;
      out.normal[2] = 1.0;
      return;
    }
    if (beyond) out.miss = 1;
    if (rho > tiny) {
      part.nx = out.miss ? 0.0 : -x * slope / rho;
      part.ny = out.miss ? 0.0 : -y * slope / rho;
    }
  }

  if (surf.FRN) {
    const double fcv = surf.FCV;
    if (fcv == 0.0) {
      out.sag = 0.0;
    } else {
      const double gr = 1.0 - (1.0 + surf.FCC) * fcv * fcv * r2;
      if (gr < 0.0) {
        out.miss = 1;
        const double ck = fcv * (1.0 + surf.FCC);
        out.sag = std::fabs(ck) < tiny ? 0.0 : 1.0 / ck;
      } else {
        out.sag = fcv * r2 / (1.0 + std::sqrt(gr));
      }
    }
    store_normal(out, part.nx, part.ny);
    return;
  }

  out.sag = part.s + g;

  if (code == 6) {
    const bool x_profile = asph != nullptr && asph->asphere_kind == 4;
    const double w = x_profile ? surf.CV : surf.CVX;
    const double v = x_profile ? y : x;
    const double m = out.sag;
    const double gw = 2.0 * m + w * (v * v - m * m);
    const double hw = 1.0 - w * gw;
    if (hw <= 0.0) {
      out.miss = 1;
      out.sag = std::fabs(w) < tiny ? 0.0 : 1.0 / w;
      part.nx = 0.0;
      part.ny = 0.0;
    } else {
      const double j = std::sqrt(hw);
      out.sag = gw / (1.0 + j);
      if (x_profile) {
        part.nx = -x * part.e * (1.0 - w * m) / j;
        part.ny = -y * w / j;
      } else {
        part.nx = -x * w / j;
        part.ny = -y * part.e * (1.0 - w * m) / j;
      }
    }
  }
  store_normal(out, part.nx, part.ny);
}
