#include "lens/glass_numerics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int neville_interp(const double* xa, const double* ya, int n, double x, double& y)
{
    if (n < 2) return -1;
    int ns = 0;
    double nearest = std::fabs(x - xa[0]);
    for (int i = 1; i < n; ++i) {
        const double distance = std::fabs(x - xa[i]);
        if (distance < nearest) {
            ns = i;
            nearest = distance;
        }
    }
    std::vector<double> c(ya, ya + n);
    std::vector<double> d(ya, ya + n);
    double value = ya[ns--];
    for (int m = 1; m < n; ++m) {
        for (int i = 0; i < n - m; ++i) {
            const double ho = xa[i] - x;
            const double hp = xa[i + m] - x;
            const double w = c[i + 1] - d[i];
            if (ho - hp == 0.0) return -1;
            const double den = w / (ho - hp);
            d[i] = hp * den;
            c[i] = ho * den;
        }
        value += 2 * (ns + 1) < n - m ? c[ns + 1] : d[ns--];
    }
    y = value;
    return 0;
}

double round_to_significant(double value, int digits)
{
    if (digits < 1) digits = 1;
    if (digits > 24) digits = 24;
    if (value == 0.0 || !std::isfinite(value)) return value;
    // Decimal rounding through the shortest exact text of the value, as a reader of
    // the printed figure would see it.
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    return std::strtod(text, nullptr);
}
