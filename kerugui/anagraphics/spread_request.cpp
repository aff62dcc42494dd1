#include "anagraphics/spread_request.h"

#include <cmath>

#include "anagraphics/anagraphics.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"

namespace {}  // namespace

int read_spread_wavelength(int all_argument, int number_argument, spread_wavelength& out) {
  if (argument_int(all_argument) == 1 && num_wavelengths < 2) {
    for (int i : {all_argument, number_argument})
      if (ccl_value* v = builtin_argument_mut(i); is_scalar(v)) v->type = ccl_type_int, v->value.i = 0;
  }
  out.all = argument_int(all_argument) == 1;
  if (out.all) {
    out.index = pref_int(pref_max_wavelengths) + 1;
    return 0;
  }
  const int number = argument_int(number_argument);
  if (number == 0) {
    out.index = spot_wavelength;
    return 0;
  }
  if (number < 0 || number > num_wavelengths || !spot_wavelength_slot(number - 1) || spot_counts[number - 1] < 1) {
    sink::msg_format(msg_no_spot_rays, {number});
    return status_prepared;
  }
  out.index = number - 1;
  return 0;
}

double spread_half_width(double width, const spread_wavelength& w) {
  const int k = w.all ? spot_wavelength : w.index;
  const double h = width != 0 ? 0.5 * width : 5 * (spot_wavelength_slot(k) ? airy_radius[k] : 0);
  const double s = axis_nice_scale(h, 2);
  set_pref_real(pref_graphics_current_scale, 2 * s);
  return s;
}
