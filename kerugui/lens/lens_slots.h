// Slot files: an editor's copy of the lens to undo its changes. The lens files write and
// read the copies; they lie above the editors and set the routines here at start-up.
// Until then no copy is kept: a save does nothing, a comparison finds the lens unchanged
// and a restore leaves the lens as it is.
#pragma once

struct lens_slot_routines {
  void (*save)(int slot);
  int (*compare)(int slot, bool changed_beside_lens);
  void (*restore)(int slot, int mode);
};
void set_lens_slot_routines(const lens_slot_routines& routines);

// A copy that cannot be written turns slot files off for the run (message -1548); the
// save question stays.
void save_lens_slot(int slot);
// mode 0 deletes the slot file; -1 restores and keeps it; any other restores and deletes.
void restore_lens_slot(int slot, int mode);
// 1 unchanged since the slot was saved (or slot files off); else the answer to -1535. A sheet
// whose data the slot's lens file does not hold says with changed_beside_lens that it
// changed, so the user is asked all the same.
int compare_lens_slot(int slot, bool changed_beside_lens = false);
