// Neville's scheme: the tableau's differences c (toward higher values) and d (toward lower)
// are carried column by column, and the path through the tableau stays centred on the
// tabulated point nearest x, which keeps the corrections small.
#include "numerics/numerics.h"
#include "base/base.h"

#include <algorithm>
#include <cmath>

int poly_interp(const double* xa, const double* ya, int n, double x, double* y) {
  if (n < 2) return -1;
  auto* c = static_cast<double*>(mem_alloc(n, sizeof(double)));
  auto* d = static_cast<double*>(mem_alloc(n, sizeof(double)));
  if (!c || !d) {
    mem_free(c);
    mem_free(d);
    return status_no_room;
  }
  int ns = 0;
  double nearest = std::fabs(x - xa[0]);
  for (int i = 0; i < n; ++i) {
    const double distance = std::fabs(x - xa[i]);
    if (distance < nearest) {
      ns = i;
      nearest = distance;
    }
    c[i] = d[i] = ya[i];
  }
  double result = ya[ns--];
  int status = 0;
  for (int m = 1; m < n && status == 0; ++m) {
    for (int i = 0; i < n - m; ++i) {
      const double ho = xa[i] - x;
      const double hp = xa[i + m] - x;
      const double w = c[i + 1] - d[i];
      if (ho - hp == 0.0) {
        status = -1;
        break;
      }
      const double den = w / (ho - hp);
      d[i] = hp * den;
      c[i] = ho * den;
    }
    if (status == 0) result += 2 * (ns + 1) < n - m ? c[ns + 1] : d[ns--];
  }
  mem_free(c);
  mem_free(d);
  if (status == 0) *y = result;
  return status;
}
