#include <cmath>

#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/lens_items.h"
#include "base/base.h"
#include "lens/surface_array.h"

namespace {

constexpr int zernike_orders = 21;  // n = 0 .. 20, 231 coefficients

double binomial(int n, int k) {
  double c = 1;
  for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
  return c;
}

// Adds f x c(n, k) x nominal[n] into the working set, then turns the polynomial in the
// normalised squared radius into one in r^2 by the aperture radius.
void zernike_to_working(double* working, int working_count, const double* nominal, int nominal_count, double f,
                        surface_record& rec) {
  for (int k = 0; k < working_count; ++k) working[k] = 0;
  for (int n = 0; n < nominal_count && n < zernike_orders; ++n) {
    for (int k = 0; k <= n && k < working_count; ++k) {
      working[k] += f * zernike_radial_coefficient(n, k) * nominal[n];
    }
  }
  if (rec.AP == 0) {
    rec.AP = 1;
    rec.aperture_kind = 1;
    sink::msg_box(msg_zero_aperture_zernike, {});
  }
  const double inverse_square = 1.0 / (rec.AP * rec.AP);
  for (int k = 1; k < working_count; ++k) {
    if (working[k] != 0) working[k] *= std::pow(inverse_square, k);
  }
}

void copy_nominal(double* working, int working_count, const double* nominal, int nominal_count) {
  const int n = nominal_count < working_count ? nominal_count : working_count;
  for (int k = 0; k < n; ++k) working[k] = nominal[k];
}

}  // namespace

double zernike_radial_coefficient(int n, int k) {
  if (n < 0 || n >= zernike_orders || k < 0 || k > n) return 0;
  const double sign = (n + k) % 2 == 0 ? 1.0 : -1.0;
  return sign * binomial(n, k) * binomial(n + k, k);
}

void copy_asphere_coefficients(asphere_record& asph, surface_record& rec) {
  int kind = asph.asphere_kind;
  if (kind == asphere_special && asph.nominal_count > 0) kind = asph.base_kind;
  if (asph.working && asph.nominal) {
    if (kind == asphere_zernike_symmetric) {
      zernike_to_working(asph.working, asph.working_count, asph.nominal, asph.nominal_count, 1.0, rec);
    } else if ((kind >= 0 && kind <= 9) || kind == 12 || kind == 13 || kind == asphere_special) {
      copy_nominal(asph.working, asph.working_count, asph.nominal, asph.nominal_count);
    }
  }
  asph.changed = 0;
  if (kind < 3 || kind > 9) {
    ccl_app_variable& row = ccl_app_variables[item_asphere_coefficient];
    if (row.dim2 < asph.nominal_count) row.dim2 = asph.nominal_count;
  }
}

void copy_doe_coefficients(surface_record& rec) {
  diffractive_record* d = rec.diffractive_record;
  if (!d) return;
  if (d->working && d->nominal) {
    if (d->doe_kind < 4 || d->doe_kind == 6) {
      copy_nominal(d->working, d->working_count, d->nominal, d->nominal_count);
    } else if (d->doe_kind == 4) {
      const double f = d->use_design_wavelength ? d->DWV * 0.001 / lens_unit_mm : 1.0;
      zernike_to_working(d->working, d->working_count, d->nominal, d->nominal_count, f, rec);
    }
  }
  d->changed = 0;
}
