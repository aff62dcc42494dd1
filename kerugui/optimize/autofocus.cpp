// Autofocus: the image surface moves to the paraxial focus, to the smallest spot or to the
// best wavefront of the axial object point.
#include <cmath>

#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "optimize/field_spot.h"
#include "optimize/opt_internal.h"
#include "textout/textout.h"

namespace {

constexpr int pref_wavelength_slots = 10;

// The shift that minimises the radial RMS size of the stored spot.
double smallest_spot_shift() {
  const double* m = spot_moments;
  const double den = m[mom_var_dx_slope] + m[mom_var_dy_slope];
  return std::fabs(den) < 1e-40 ? 0 : -(m[mom_cov_dx] + m[mom_cov_dy]) / den;
}

double best_wavefront_shift(int wavelength) {
  double y = 0, x = 0, z = 0;
  spot_best_focus(wavelength, y, x, z);
  return z;
}

// 0 with the shift of a spot or wavefront criterion, or the spot diagram's failing status.
int spot_focus_shift(int criterion, double& shift) {
  const bool polychromatic = criterion == 102 || criterion == 106;
  const int status = compute_field_spot(0, 0, polychromatic ? 1 : 0, [criterion, &shift] {
    if (criterion == 101 || criterion == 102) shift = smallest_spot_shift();
    else shift = best_wavefront_shift(criterion == 105 ? current_wavelength : pref_int(pref_wavelength_slots) + 1);
  });
  tolerance_tables_stale = 1;
  return status;
}

// A lens without power sends the axial ray of a distant object out as parallel as it came:
// the object's own stand-in distance, 1e20, leaves it a slope of some 1e-20, and its "focus"
// lies that far away. A focus as far as an object at infinity is none.
bool axial_ray_leaves_parallel() {
  const double slope = std::fabs(axial_ray_slope);
  return slope < 1e-40 || std::fabs(axial_ray_height) > infinite_object * slope;
}

}  // namespace

// Slot 198: argument 0 the criterion (100 paraxial; 101, 102 smallest spot and 105, 106
// best wavefront at the current wavelength and over all; any other shifts by 0). Every
// criterion that seeks a focus is refused, the lens unchanged, when there is none to seek.
int autofocus_command() {
  const int criterion = argument_int(0);
  const bool quiet = ccl_flag_test(flag_lens_echo_off);
  if (!quiet) {
    msg_print(-3064);
    print_newline();
  }
  const bool paraxial = criterion == 100;
  const bool by_rays = criterion == 101 || criterion == 102 || criterion == 105 || criterion == 106;
  if ((paraxial || by_rays) && axial_ray_leaves_parallel()) return opt_axial_parallel;
  double shift = 0;
  if (paraxial) {
    shift = -axial_ray_height / axial_ray_slope;
  } else if (by_rays) {
    if (const int status = spot_focus_shift(criterion, shift); status != 0) return status;
  }
  surface_array[image_surface].TH += shift;
  if (!quiet) {
    msg_print(-3065);
    print_real_line(shift);
  }
  return lens_setup();
}
