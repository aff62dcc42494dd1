// The surface a sheet of one surface shows and edits while it is open (a special-data editor,
// the special apertures, a table glass, an element drawing). Surfaces inserted or deleted
// before it move it, as they move every surface number the lens holds, so that the sheet goes
// on with its own surface; when its own surface is deleted the sheet has nothing left to
// edit, and closes saying so. A sheet of one surface belongs to its lens too: another lens
// put in its place (a file opened, LEN NEW, a revert) closes it, saying so, before it could
// write into the new lens's surface of the same number (or past its last) and before its
// undo copy could bring the old lens back.
#pragma once

class held_surface {
 public:
  // Every held surface follows the moves from its construction on.
  held_surface();
  ~held_surface();
  held_surface(const held_surface&) = delete;
  // Takes the other's surface and state; each object stays registered as itself.
  held_surface& operator=(const held_surface&) = default;

  // The sheet opens on surface s.
  void hold(int s);
  // The sheet opens on the lens as a whole (its element drawing defaults): only another lens
  // closes it.
  void hold_lens();
  int number() const { return number_; }
  bool deleted() const { return deleted_ != 0 || replaced_; }
  // When its surface has been deleted or its lens replaced: says so, asks the main loop once to close the open
  // level (the sheet's) after the command, and true; the sheet then does nothing more with it.
  bool close_if_deleted();

 private:
  friend void move_held_surfaces(int n, int step);
// Another lens took the lens's place (replaced true), or the lens came back as it was (a
// read refused half way, an undo copy read again): false forgets a replacement no sheet
// has seen yet.
void replace_held_lens(bool replaced);
  friend void replace_held_lens(bool replaced);
  int number_ = 0;
  bool holding_ = false;  // a sheet has been opened on it
  bool whole_lens_ = false;
  bool replaced_ = false;
  int deleted_ = 0;  // the number the surface had when it was deleted; 0 while it stands
  bool closing_ = false;
};

// Surfaces were inserted before surface n (step 1) or surface n was deleted (step -1).
void move_held_surfaces(int n, int step);
// Another lens took the lens's place (replaced true), or the lens came back as it was (a
// read refused half way, an undo copy read again): false forgets a replacement no sheet
// has seen yet.
void replace_held_lens(bool replaced);
