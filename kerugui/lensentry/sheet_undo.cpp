#include "lensentry/sheet_undo.h"

#include "lens/lens.h"

namespace {
constexpr int suspend = 1, discard_edits = -1;
}

bool sheet_undo_copy::take() {
  const bool fresh = !suspended_;
  if (fresh) save_lens_slot(slot_);
  suspended_ = false;
  return fresh;
}

bool sheet_undo_copy::suspends(int code) {
  suspended_ = code == suspend;
  return suspended_;
}

void sheet_undo_copy::release(int code) const { restore_lens_slot(slot_, code == discard_edits ? 1 : 0); }

bool sheet_undo_copy::close(int code) {
  if (suspends(code)) return true;
  release(code);
  return false;
}

int sheet_undo_copy::differs() const { return compare_lens_slot(slot_); }
