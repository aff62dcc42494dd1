// Real rays as numbers for the operand procedure: one ray from a field point through a
// pupil point, traced in the optimizer's ray mode (apertures tested only when the operand
// aperture switch is on) and measured on the image surface.
#include <algorithm>
#include <iterator>
#include <limits>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "optimize/opt_internal.h"
#include "textout/textout.h"
#include "raytrace/raytrace.h"

namespace {

constexpr int optimizer_ray_mode = 5;

}  // namespace

// Arguments: item, FBY, FBX, FYRF, FXRF, wavelength number (from 1). Items: 1 and 2 the
// ray's y and x on the image surface, 3 and 4 the same measured from the chief ray of the
// field, 5 its optical path difference; not a number when the chief ray or the ray fails.
int real_ray_value_function() {
  const int item = argument_int(0);
  if (item < 1 || item > 5) {
    msg_format(msg_item_above_50, {5});
    return status_prepared;
  }
  const double fby = argument_double(1), fbx = argument_double(2);
  double saved[std::size(ref_ray_settings)];
  std::copy(std::begin(ref_ray_settings), std::end(ref_ray_settings), saved);
  ref_ray_settings[0] = fbx;
  ref_ray_settings[1] = fby;
  ref_ray_settings[2] = ref_ray_settings[3] = ref_ray_settings[4] = 0;
  const int status = trace_chief_ray();
  std::copy(std::begin(saved), std::end(saved), ref_ray_settings);
  // The chief ray now belongs to this field: the next user traces its own again, and the
  // spot diagram, which reads the chief ray, is made anew.
  ccl_flag_clear(flag_chief_ray_valid);
  ccl_flag_clear(flag_spot_diagram_valid);
  ray_record ray{};
  ray.fbx = fbx;
  ray.fby = fby;
  ray.fyrf = argument_double(3);
  ray.fxrf = argument_double(4);
  ray.wavelength = std::max(argument_int(5), 1) - 1;
  ray.mode = optimizer_ray_mode;
  if (status == 0) trace_ray(ray);
  // A ray that fails leaves no number: the terms that read it fail, the others stand.
  if (status != 0 || ray.error != 0) {
    ccl_return_double(std::numeric_limits<double>::quiet_NaN());
    return 0;
  }
  double value = 0;
  switch (item) {
    case 1: value = chief_ray.pos[1] + ray.result[1]; break;
    case 2: value = chief_ray.pos[0] + ray.result[0]; break;
    case 3: value = ray.result[1]; break;
    case 4: value = ray.result[0]; break;
    default: value = ray.opd; break;
  }
  ccl_return_double(value);
  return 0;
}
