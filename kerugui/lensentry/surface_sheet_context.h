// The lens context a sheet of one surface (a special-data editor) stacks while it is shown, so
// that its rows read as lens entry's. A block the user opens from a cell (VAR NEW, OPE NEW)
// stays on top until its END, as at the command line: the sheet stacks its context again only
// when a line took it away (an END typed in a cell), puts it back under such a block when it
// is shown again after a level above it closed, and at its close takes away what it stacked
// and nothing of the user's.
#pragma once

class surface_sheet_context {
 public:
  void enter();
  void keep() const;
  // At the level's close with its sub-code: 1 (another level opens above) keeps the place,
  // where the next enter puts the context back.
  void leave(int close_code);

 private:
  // The depth with the sheet's context on top; 0 while it holds none of its own.
  int depth_ = 0;
  // Where the context stood when another level covered the sheet; 0 when it was not covered.
  int held_ = 0;
};
