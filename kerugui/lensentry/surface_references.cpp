// The surfaces the whole lens names, brought back onto the lens when its image surface has
// come before them: a number typed while the lens was being entered, kept for surfaces still
// to come, or a lens cut short behind it.

#include "base/base.h"
#include "lens/lens.h"
#include "lensentry/entry_support.h"
#include "textout/textout.h"

namespace {

constexpr int msg_global_surface_dropped = -3850;
constexpr int msg_stop_dropped = -3851;
constexpr int msg_reference_dropped = -3852;
constexpr int msg_first_drawn_dropped = -3853;
constexpr int msg_last_drawn_dropped = -3854;

}  // namespace

void settle_surface_references() {
  // The set-up takes a stop on the image surface to surface 1 without a word; a lens of one
  // surface has nowhere else to put it.
  if (stop_surface > image_surface || (stop_surface == image_surface && image_surface > 1)) {
    sink::msg_box(msg_stop_dropped, {stop_surface, image_surface});
    if (reference_surface == stop_surface) reference_surface = 1;
    stop_surface = 1;
  }
  if (reference_surface > image_surface) {
    sink::msg_box(msg_reference_dropped, {reference_surface, image_surface, stop_surface});
    reference_surface = stop_surface;
  }
  if (global_coord_surface > image_surface) {
    sink::msg_box(msg_global_surface_dropped, {global_coord_surface, image_surface});
    global_coord_surface = 1;
  }
  if (const int first = drawn_surface_past_image(0)) sink::msg_box(msg_first_drawn_dropped, {first, image_surface});
  if (const int last = drawn_surface_past_image(1)) sink::msg_box(msg_last_drawn_dropped, {last, image_surface});
}
