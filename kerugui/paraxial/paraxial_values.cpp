// Single numbers of the paraxial model for the command language: the operand procedure
// reads the first-order data and the aberration sums through this function.
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "paraxial/paraxial.h"
#include "paraxial/paraxial_builtins.h"

namespace {

double third_order_sum(int k) {
  paraxial_trace_record& st = paraxial_trace_state;
  st.print_enabled = 0;
  st.listing_kind = 3;
  st.trace_wavelength = 0;
  paraxial_trace(false);
  st.listing_kind = 0;
  // The sums in the units of the listings.
  const third_order_set& t = st.sums;
  const double a = st.aberration_scale;
  switch (k) {
    case 11: return a * t.sa;
    case 12: return a * t.co;
    case 13: return a * t.as;
    case 14: return a * t.pe;
    case 15: return a * t.di;
    default: {
      static constexpr int listed[] = {1, 0, 3, 2};
      return st.colour_scale * st.colour_sums[listed[k - 21]];
    }
  }
}

}  // namespace

// 1-6 the paraxial constants in the order of their listing (EFL first); 7 the axial ray's
// height on the image surface, which measures the defocus; 11-15 the
// third-order sums SA3, CMA3, AST3, PTZ3, DIS3; 21-24 the colour sums PAC, SAC, PLC, SLC.
int paraxial_value_function() {
  const int k = argument_int(0);
  double value = 0;
  if (k >= 1 && k <= 6) {
    paraxial_constants_record constants{};
    paraxial_constants(false, false, &constants);
    value = constants.value[k - 1];
  } else if (k == 7) {
    value = axial_ray_height;
  } else if ((k >= 11 && k <= 15) || (k >= 21 && k <= 24)) {
    value = third_order_sum(k);
  } else {
    return msg_item_above_50;
  }
  ccl_return_double(value);
  return 0;
}
