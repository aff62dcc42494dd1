// Autofocus: the image surface moves to the paraxial focus; the spot and wavefront foci
// wait for the spot diagram.
#include <cmath>

#include "ccl/builtin_arguments.h"
#include "ccl/ccl_flags.h"
#include "lens/entry_echo.h"
#include "lens/lens_globals.h"
#include "lens/lens_setup.h"
#include "lens/surface_array.h"
#include "optimize/opt_internal.h"
#include "textout/textout.h"

namespace {

constexpr int flag_quiet_lens_change = 31;
constexpr int msg_spot_foci_unavailable = -3150;

}  // namespace

// Slot 198: argument 0 the criterion (100 paraxial; 101, 102, 105, 106 spot and wavefront
// foci; any other shifts by 0).
int autofocus_command() {
  const int criterion = argument_int(0);
  const bool quiet = ccl_flag_test(flag_quiet_lens_change);
  double shift = 0;
  if (criterion == 100) {
    if (std::fabs(axial_ray_slope) < 1e-40) return opt_axial_parallel;
    shift = -axial_ray_height / axial_ray_slope;
  } else if (criterion == 101 || criterion == 102 || criterion == 105 || criterion == 106) {
    return msg_spot_foci_unavailable;
  }
  if (!quiet) {
    msg_print(-3064);
    print_newline();
  }
  surface_array[image_surface].TH += shift;
  if (!quiet) {
    msg_print(-3065);
    print_real_line(shift);
  }
  return lens_setup();
}
