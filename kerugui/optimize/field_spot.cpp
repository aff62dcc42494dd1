// The spot diagram of one object point, whatever object point the user has set: the autofocus
// judges the axial image and the spot operands the image of the object point they name, and
// both leave the reference ray and the spot settings as they found them.
#include "optimize/field_spot.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "analysis/analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "optimize/opt_internal.h"
#include "raytrace/raytrace.h"

namespace {

// What the spot changes for the time of its computation.
class saved_reference_ray {
 public:
  saved_reference_ray() : start_mode_(ref_ray_start_mode), polychromatic_(spot_settings_in_force().polychromatic) {
    std::copy(std::begin(ref_ray_settings), std::end(ref_ray_settings), settings_);
  }
  ~saved_reference_ray() {
    std::copy(std::begin(settings_), std::end(settings_), ref_ray_settings);
    ref_ray_start_mode = start_mode_;
    spot_settings_in_force().polychromatic = polychromatic_;
    // The chief ray and the spot now belong to this object point: the next user makes its own.
    ccl_flag_clear(flag_chief_ray_valid);
    ccl_flag_clear(flag_spot_diagram_valid);
  }
  saved_reference_ray(const saved_reference_ray&) = delete;
  saved_reference_ray& operator=(const saved_reference_ray&) = delete;

 private:
  double settings_[std::size(ref_ray_settings)];
  std::int32_t start_mode_;
  byte_t polychromatic_;
};

}  // namespace

int compute_field_spot(double fby, double fbx, int polychromatic, const field_spot_reader& read) {
  const saved_reference_ray saved;
  std::fill(std::begin(ref_ray_settings), std::end(ref_ray_settings), 0.0);
  ref_ray_settings[0] = fbx;
  ref_ray_settings[1] = fby;
  ref_ray_start_mode = 0;
  if (polychromatic >= 0) spot_settings_in_force().polychromatic = static_cast<byte_t>(polychromatic);
  if (const int status = trace_chief_ray(); status != 0) return status;
  if (const int status = compute_spot_diagram(); status != 0) return status;
  read();
  return 0;
}

// Command 746: the radial RMS size of the spot of the object point (FBY, FBX), arguments 1 and 2
// (the axial one when they are left out), on the image surface, with the spot settings in
// force; not a number when the spot diagram fails.
int field_spot_size_function() {
  double rms = 0;
  const int status =
      compute_field_spot(argument_double(0), argument_double(1), -1, [&rms] { rms = spot_size_at(0, 0.0).rms_r; });
  ccl_return_double(status == 0 ? rms : std::numeric_limits<double>::quiet_NaN());
  return 0;
}
