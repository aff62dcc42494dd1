#include "lens/air_index.h"

// Edlen's dispersion of standard air and its density scaling with temperature and
// pressure; the factor 0.9828847124 is the scaling evaluated at 20 degrees and 1 atm.

double air_index_standard(double w) {
  const double w2 = w * w;
  if (w2 < 1e-40) return 1.000064328;
  const double sigma2 = 1.0 / w2;
  return 1.0 + 1e-8 * (6432.8 + 2949810.0 / (146.0 - sigma2) + 25540.0 / (41.0 - sigma2));
}

double air_index_reference(double w) { return 1.0 + (air_index_standard(w) - 1.0) * 0.9828847124; }

double air_index_at(double w, double t, double p) {
  return 1.0 + (air_index_standard(w) - 1.0) * 1.05426262 * p * (1.0 + p * (0.00079724 - 1.1932e-5 * t)) /
                   (1.0 + 0.003661 * t);
}
