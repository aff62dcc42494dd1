#pragma once
// Where Tab and Shift+Tab move the focus in the run-time dialog box: through the enabled
// arguments in order, the extra buttons, then OK, Cancel and Help.

#include <vector>

struct dialog_focus_state {
  std::vector<int> controls;  // per argument: its control's id (a radio group: its checked button), -1 without one
  std::vector<bool> enabled;
  bool extra[2] = {false, false};
};

// The id that takes the focus after (forward) or before the control with this id.
int dialog_next_focus(const dialog_focus_state& s, int id, bool forward);
