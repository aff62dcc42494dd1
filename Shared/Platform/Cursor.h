// The program-wide pointer shape: the wait cursor over every window while the program
// works, the windows' own cursors otherwise.
#pragma once

#include "Platform/Messages.h"

namespace platform {

// Shows the wait cursor (on) or gives the windows their own cursors back; showing what
// already shows does nothing.
void show_wait_cursor(bool on);
bool wait_cursor_shown();

// The cross-hair over window w while on; its own cursor again when off.
void show_cross_cursor(Window w, bool on);

}  // namespace platform
