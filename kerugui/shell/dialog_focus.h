#pragma once
// Where Tab and Shift+Tab move the focus in a dialog of arguments: through the enabled
// arguments in order, the extra buttons, then OK, Cancel and Help; buttons that do not
// exist are passed over.

#include <functional>
#include <vector>

#include "shell/dialog_layout.h"

struct dialog_focus_state {
  std::vector<int> controls;  // per argument: its control's id (a radio group: its checked button), -1 without one
  std::vector<bool> enabled;
  bool extra[2] = {false, false};
};

// The id that takes the focus after (forward) or before the control with this id.
int dialog_next_focus(const dialog_focus_state& s, int id, bool forward);
// The radio button after (forward) or before radio button c in its group, wrapping round.
int dialog_radio_neighbour(const dialog_layout& layout, const dialog_control& c, bool forward);
// The focus state of a laid-out dialog: a radio group is entered at its checked button
// (checked tells whether the button of that id is checked now).
dialog_focus_state dialog_focus_of(const dialog_layout& layout, const std::vector<dialog_argument>& args,
                                   const std::function<bool(int id)>& checked);
