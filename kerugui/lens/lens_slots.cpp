#include "lens/lens_slots.h"

namespace {
lens_slot_routines slot_routines{};
}

void set_lens_slot_routines(const lens_slot_routines& routines) { slot_routines = routines; }

void save_lens_slot(int slot) {
  if (slot_routines.save != nullptr) slot_routines.save(slot);
}

void restore_lens_slot(int slot, int mode) {
  if (slot_routines.restore != nullptr) slot_routines.restore(slot, mode);
}

int compare_lens_slot(int slot, bool changed_beside_lens) {
  return slot_routines.compare != nullptr ? slot_routines.compare(slot, changed_beside_lens) : 1;
}
