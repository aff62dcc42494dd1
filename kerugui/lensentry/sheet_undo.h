// What the lens's smaller sheets share around an edit: an undo copy of the lens in the
// sheet's own slot file, kept across a suspension (another level opened on top), and the
// set-up and redraw after each change.
#pragma once

#include "lensentry/entry_support.h"

class sheet_undo_copy {
 public:
  explicit sheet_undo_copy(int slot) : slot_(slot) {}
  // Saves the lens unless a suspension keeps the copy taken before; true when it saved.
  bool take();
  // The close of the level with its sub-code: 1 suspends (the copy stays for the next
  // show) and gives true.
  bool suspends(int code);
  // Any other close: the lens comes back from the copy on a discarding close (-1); the
  // copy is deleted either way.
  void release(int code) const;
  // Both steps, for sheets with nothing to do between them; true when suspended.
  bool close(int code);
  // Answers the grid's question whether the lens differs from the copy.
  int differs() const;
  // A suspension keeps the copy, so the next show is a reopen.
  bool held() const { return suspended_; }
  // For a sheet whose opener took the copy before its level exists: the first show keeps it.
  void hold() { suspended_ = true; }

 private:
  int slot_;
  bool suspended_ = false;
};

// After an edit: a failed edit is returned at once; otherwise the set-up runs, the sheet is
// drawn anew (also when the set-up failed) and the set-up's status is the result.
template <class Draw>
int setup_and_redraw(int status, Draw&& draw) {
  if (status != 0) return status;
  status = run_setup();
  draw();
  return status;
}
