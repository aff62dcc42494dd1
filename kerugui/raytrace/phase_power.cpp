// The paraxial power of a surface's phase, as the set-up's trace and the paraxial listings
// both take it: a diffractive phase with an r^2 term (kinds 0 and 4) or a two-point hologram.

#include <cmath>

#include "lens/lens.h"
#include "raytrace/lens_setup.h"

namespace {

constexpr double tiny = 1e-40;

// 1/z of a construction point, negated for a virtual one (its flag 0).
double source_term(double z, byte_t flag) {
  if (std::fabs(z) < tiny) return 0.0;
  return flag == 0 ? -1.0 / std::fabs(z) : 1.0 / std::fabs(z);
}

}  // namespace

bool phase_power(const surface_record& rec, double lambda, double factor, double& power) {
  // The phase is laid out in waves of its design (or construction) wavelength; a record
  // that never got one (a ZOE or HOR row without its DWV or HWV) has a phase of no scale. It
  // bends no paraxial ray, where dividing by the 0 would leave every later height and
  // aperture nan; the real trace refuses rays through it.
  const diffractive_record* d = rec.diffractive_record;
  if (d && (d->doe_kind == 0 || d->doe_kind == 4) && d->nominal_count >= 2 && d->working_count >= 2 && d->working) {
    power = std::fabs(d->DWV) < tiny ? 0.0 : factor * rec.DOR * -2.0 * lambda * d->working[1] / d->DWV;
    return true;
  }
  if (const hologram_record* h = rec.hologram_record) {
    const double sources = source_term(h->HZ1, h->HV1) - source_term(h->HZ2, h->HV2);
    power = std::fabs(h->HWV) < tiny ? 0.0 : factor * h->HOR * lambda * sources / h->HWV;
    return true;
  }
  return false;
}
