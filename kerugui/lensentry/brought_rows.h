// Rows of surfaces brought into the lens from another lens: a lens file inserted, surfaces
// pasted from the clipboard, a stock lens's record. Such a row names a surface by its number
// as that lens counts it, from its own first surface; while the rows run, the number stands
// for the surface that lens's surface went to, and never for one of the user's own surfaces.
#pragma once

#include <functional>
#include <vector>

// The refusal of a row that reaches the lens's own surfaces by their numbers.
constexpr int msg_row_outside_insertion = -3604;

// The refusal of brought rows that name a surface past the ones brought in.
constexpr int msg_named_past_brought_surfaces = -3810;
// The refusal of brought rows that skip back to a surface at or before their own.
constexpr int msg_skip_back_brought_surfaces = -3828;

// A surface named ahead of the brought row that names it (a skip's target), both counted in
// the lens brought in, and what takes the surface once all are in.
struct brought_name {
  int on = 0;
  int named = 0;
  std::function<void(int)> set;
};

// A surface named past the brought surfaces (named 0: none), or back to the row's own
// surface or one before it (back), by the brought row on surface on; count surfaces were
// brought in. All counted in the lens brought in.
struct brought_name_past {
  int on = 0, named = 0, count = 0;
  bool back = false;
  explicit operator bool() const { return named != 0 || back; }
};
// status_prepared with its refusal prepared.
int refuse_named_past(const brought_name_past& past);

// While one lives, the rows that run are brought rows whose first surface went in after
// surface base.
class brought_rows_scope {
 public:
  explicit brought_rows_scope(int base);
  ~brought_rows_scope();
  brought_rows_scope(const brought_rows_scope&) = delete;
  brought_rows_scope& operator=(const brought_rows_scope&) = delete;
  // Once all count surfaces are in, each surface named ahead of its row is set: the brought
  // surfaces, and the one after them, which stands for the image surface of the lens they came
  // from. A name past those would be one of the user's own surfaces, and one back to the
  // row's own surface or before it is no skip the trace takes (it would drop it without a
  // word): then nothing is set, and the first such name is given back for the caller to put
  // its lens back and refuse.
  brought_name_past settle(int count);

 private:
  int outer_base_;
  std::vector<brought_name> outer_later_;
};

// The surface a row names by a number written from the lens start (0 the object surface):
// inside brought rows, counted from their first surface instead, so that 0 is the surface
// before them.
int brought_surface(int written);
// A surface named ahead of the brought row on surface on that names it (a skip's target, any
// number but 0): each brought surface that comes in before it moves the number on, so set
// gets the surface when the brought rows settle. Outside brought rows nothing is left to do.
void set_brought_surface_later(int on, int written, std::function<void(int)> set);
// The surface a row on surface s names by n: a positive n from the lens start, as
// brought_surface counts it; any other n back from s (0 is s itself), so that in brought rows
// it counts among the brought surfaces only while it stays after the one they went in after.
int named_surface(int s, int n);
// Inside brought rows, a surface at or before the one they went in after lies in the lens
// they are brought into, whether the row named it from the lens start or back from its own
// surface.
bool before_brought_surfaces(int surface);
// status_prepared with the refusal of a row that reaches the lens's own surfaces prepared.
int refuse_outside_brought_surfaces();
// How many rows refuse_outside_brought_surfaces has refused: a reader that sees it move knows
// why its row failed.
int rows_refused_outside();
