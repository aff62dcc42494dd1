#include "lensentry/surface_sheet_context.h"

#include "ccl/ccl.h"
#include "lensentry/lens_sheet_events.h"

namespace {

constexpr int deepest = 5, covered = 1;

}  // namespace

void surface_sheet_context::enter() {
  if (held_ > 0 && held_ <= ccl_context_depth + 1 && ccl_context_depth < deepest) {
    for (int k = ccl_context_depth; k >= held_; --k) ccl_context_stack[k + 1] = ccl_context_stack[k];
    ccl_context_stack[held_] = {'_', static_cast<char>(lens_sheet_detail::lens_context | 0x20), '\0'};
    ++ccl_context_depth;
    depth_ = held_;
  } else {
    depth_ = ccl_enter_context(lens_sheet_detail::lens_context) ? ccl_context_depth : 0;
  }
  held_ = 0;
}

void surface_sheet_context::keep() const {
  if (ccl_context_depth < depth_) ccl_push_context(lens_sheet_detail::lens_context);
}

void surface_sheet_context::leave(int close_code) {
  held_ = 0;
  if (depth_ > 0 && ccl_context_depth >= depth_) {
    // A block still open above the sheet's context moves down into its place.
    for (int k = depth_; k < ccl_context_depth; ++k) ccl_context_stack[k] = ccl_context_stack[k + 1];
    --ccl_context_depth;
    if (close_code == covered) held_ = depth_;
  }
  depth_ = 0;
}
