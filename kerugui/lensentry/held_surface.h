// The surface a sheet of one surface shows and edits while it is open (a special-data editor,
// the special apertures, a table glass, an element drawing). Surfaces inserted or deleted
// before it move it, as they move every surface number the lens holds, so that the sheet goes
// on with its own surface; when its own surface is deleted the sheet has nothing left to
// edit, and closes saying so.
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
  int number() const { return number_; }
  bool deleted() const { return deleted_ != 0; }
  // When its surface has been deleted: says so, asks the main loop once to close the open
  // level (the sheet's) after the command, and true; the sheet then does nothing more with it.
  bool close_if_deleted();

 private:
  friend void move_held_surfaces(int n, int step);
  int number_ = 0;
  int deleted_ = 0;  // the number the surface had when it was deleted; 0 while it stands
  bool closing_ = false;
};

// Surfaces were inserted before surface n (step 1) or surface n was deleted (step -1).
void move_held_surfaces(int n, int step);
