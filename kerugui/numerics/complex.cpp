#include "numerics/numerics.h"

#include <cmath>
#include <limits>

cplx cplx_make(double re, double im) { return {re, im}; }
cplx cplx_add(cplx a, cplx b) { return {a.re + b.re, a.im + b.im}; }
cplx cplx_sub(cplx a, cplx b) { return {a.re - b.re, a.im - b.im}; }
cplx cplx_mul(cplx a, cplx b) { return {a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im}; }
cplx cplx_conj(cplx a) { return {a.re, -a.im}; }
cplx cplx_scale(double x, cplx a) { return {x * a.re, x * a.im}; }

// Smith's division: scaling by the larger part of b keeps the intermediate products from
// overflowing. A zero divisor has no quotient and gives NaN in both parts.
cplx cplx_div(cplx a, cplx b)
{
    if (b.re == 0.0 && b.im == 0.0) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    if (std::fabs(b.re) >= std::fabs(b.im)) {
        const double r = b.im / b.re;
        const double den = b.re + r * b.im;
        return {(a.re + r * a.im) / den, (a.im - r * a.re) / den};
    }
    const double r = b.re / b.im;
    const double den = b.im + r * b.re;
    return {(a.re * r + a.im) / den, (a.im * r - a.re) / den};
}

cplx cplx_sqrt(cplx z)
{
    if (z.re == 0.0 && z.im == 0.0)
        return {0.0, 0.0};
    const double x = std::fabs(z.re);
    const double y = std::fabs(z.im);
    double w;
    if (x >= y) {
        const double r = y / x;
        w = std::sqrt(x) * std::sqrt(0.5 * (1.0 + std::sqrt(1.0 + r * r)));
    } else {
        const double r = x / y;
        w = std::sqrt(y) * std::sqrt(0.5 * (r + std::sqrt(1.0 + r * r)));
    }
    if (z.re >= 0.0)
        return {w, z.im / (2.0 * w)};
    const double im = z.im >= 0.0 ? w : -w;
    return {z.im / (2.0 * im), im};
}

double cplx_abs(cplx z)
{
    const double x = std::fabs(z.re);
    const double y = std::fabs(z.im);
    if (x == 0.0)
        return y;
    if (y == 0.0)
        return x;
    if (x > y) {
        const double r = y / x;
        return x * std::sqrt(1.0 + r * r);
    }
    const double r = x / y;
    return y * std::sqrt(1.0 + r * r);
}

void cplx_mat_mul(cplx** A, cplx** B, cplx** C, int n, int k, int m)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            cplx sum{0.0, 0.0};
            for (int l = 0; l < k; ++l)
                sum = cplx_add(sum, cplx_mul(A[i][l], B[l][j]));
            C[i][j] = sum;
        }
}
