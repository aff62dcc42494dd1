/*
 * Keeps a list of the live held surfaces so that lens changes reach each one. move_held_surfaces
 * and replace_held_lens only renumber or mark them; close_if_deleted later turns a mark into a
 * message and a close request. Opening a sheet through hold clears the marks.
 */
#include "lensentry/held_surface.h"

#include <algorithm>
#include <vector>

#include "textout/textout.h"

namespace {

constexpr int msg_surface_deleted = -3982, msg_lens_replaced = -3805, msg_whole_lens_replaced = -3806;

std::vector<held_surface*>& held() {
  static std::vector<held_surface*> all;
  return all;
}

}  // namespace

held_surface::held_surface() { held().push_back(this); }

held_surface::~held_surface() { std::erase(held(), this); }

void held_surface::hold_lens() {
  hold(0);
  // Must follow hold, which clears it.
  whole_lens_ = true;
}

void held_surface::hold(int s) {
  number_ = s;
  holding_ = true;
  whole_lens_ = false;
  deleted_ = 0;
  replaced_ = false;
  closing_ = false;
}

bool held_surface::close_if_deleted() {
  if (!deleted()) return false;
  if (!closing_) {
    if (deleted_ != 0) msg_box(msg_surface_deleted, {deleted_});
    else if (whole_lens_) msg_box(msg_whole_lens_replaced, {});
    else msg_box(msg_lens_replaced, {number_});
  }
  closing_ = true;
  // Asked of the main loop as a sheet's own close (pending action 109), which the cell
  // cursor's return after the event leaves standing.
  request_level_action_109();
  return true;
}

void move_held_surfaces(int n, int step) {
  for (held_surface* h : held()) {
    if (h->deleted() || h->whole_lens_) continue;
    // Deleting 5 marks a holder of 5 and turns 6 into 5; inserting before 5 turns 5 into 6.
    if (step < 0 && h->number_ == n) {
      h->deleted_ = n;
    } else if (h->number_ >= n + (step < 0 ? 1 : 0)) {
      h->number_ += step;
    }
  }
}

void replace_held_lens(bool replaced) {
  // A closing sheet keeps its mark, so a later false cannot revive it.
  for (held_surface* h : held())
    if (h->holding_ && !h->closing_) h->replaced_ = replaced;
}
