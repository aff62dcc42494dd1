// The surfaces the whole lens names, brought back onto the lens when its image surface has
// come before them: a number typed while the lens was being entered, kept for surfaces still
// to come, or a lens cut short behind it.

#include <cstdint>
#include <functional>
#include <vector>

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
constexpr int msg_skip_dropped = -3811;

// Said once the file read stands: a file refused after its END leaves the lens as it was,
// and the numbers dropped from its lens were never the user's.
std::vector<std::function<void()>> unsaid;

void say(int message, int number, int image, int stop = 0) {
  const auto box = [=] { sink::msg_box(message, {number, image, stop}); };
  if (reading_lens_file) unsaid.push_back(box);
  else box();
}

}  // namespace

void settle_surface_references() {
  // The set-up takes a stop on the image surface to surface 1 without a word; a lens of one
  // surface has nowhere else to put it.
  if (stop_surface > image_surface || (stop_surface == image_surface && image_surface > 1)) {
    say(msg_stop_dropped, stop_surface, image_surface);
    if (reference_surface == stop_surface) reference_surface = 1;
    stop_surface = 1;
  }
  if (reference_surface > image_surface) {
    say(msg_reference_dropped, reference_surface, image_surface, stop_surface);
    reference_surface = stop_surface;
  }
  if (global_coord_surface > image_surface) {
    say(msg_global_surface_dropped, global_coord_surface, image_surface);
    global_coord_surface = 1;
  }
  // The set-up would drop such a skip without a word.
  for (int s = 1; s <= image_surface; ++s) {
    std::int32_t& skip = surface_array[s].SKP;
    if (skip == 0 || (skip > s && skip <= image_surface)) continue;
    say(msg_skip_dropped, skip, s, image_surface);
    skip = 0;
  }
  if (const int first = drawn_surface_past_image(0)) say(msg_first_drawn_dropped, first, image_surface);
  if (const int last = drawn_surface_past_image(1)) say(msg_last_drawn_dropped, last, image_surface);
}

void end_of_read_surface_references(bool read_stands) {
  const std::vector<std::function<void()>> words = std::move(unsaid);
  unsaid.clear();
  if (!read_stands) return;
  for (const auto& box : words) box();
}
