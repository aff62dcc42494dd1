// The spread-function dialog's front end: it becomes the point-spread listing, the ray phasor
// or FFT perspective or the profiles window, with its arguments rearranged into theirs, so
// the echo and the history show the plain command.
#include "anagraphics/analysis_window.h"
#include "anagraphics/spread_windows.h"
#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "textout/textout.h"

namespace {

constexpr int listing_row = 783, phasor_row = 811, profiles_row = 812, fft_row = 838;

// A request for all wavelengths of a spot diagram of one becomes its evaluation wavelength;
// a wavelength number outside the lens's, or without rays, is refused before anything runs.
int check_wavelength() {
  ccl_value* all = builtin_argument_mut(3);
  ccl_value* number = builtin_argument_mut(4);
  if (argument_int(3) == 1 && !spot_all_wavelengths) {
    if (is_scalar(all)) all->type = ccl_type_int, all->value.i = 0;
    if (is_scalar(number)) number->type = ccl_type_int, number->value.i = spot_wavelength + 1, number->origin = 0;
  }
  if (argument_int(3) == 1) return 0;
  const int n = argument_int(4);
  if (n == 0) return 0;
  if (n < 0 || n > num_wavelengths || !spot_wavelength_slot(n - 1) || spot_counts[n - 1] < 1) {
    sink::msg_format(msg_no_spot_rays, {n});
    return status_prepared;
  }
  return 0;
}

}  // namespace

int plot_spread_function_ext() {
  const int action = argument_int(0);
  if (action < 0 || action > 2) return 0;
  if (action == 1 && argument_int(1) != 0) {
    // The FFT perspective needs the chief ray only: no spot diagram is traced for it.
    const nested_drawing_scope scope;
    return run_rewritten(fft_row, {8, 3, 4, 13, 14, 11, 12, 15, 9}, plot_psf_profiles);
  }
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  if (const int status = check_wavelength(); status != 0) return status;
  switch (action) {
    case 0: {
      const nested_drawing_scope scope(false);
      return run_rewritten(listing_row, {2, 3, 4, 5, 6, 7}, point_spread_command);
    }
    case 1: {
      const nested_drawing_scope scope;
      return run_rewritten(phasor_row, {8, 3, 4, 9, 10, 7, 12}, plot_spread_function);
    }
    default: {
      const nested_drawing_scope scope;
      return run_rewritten(profiles_row, {3, 4, 9, 10, 7, 12}, plot_spread_function_pts);
    }
  }
}
