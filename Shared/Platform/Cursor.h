// The program-wide pointer shape: the wait cursor over every window while the program
// works, the windows' own cursors otherwise.
#pragma once

namespace platform {

// Shows the wait cursor (on) or gives the windows their own cursors back; showing what
// already shows does nothing.
void show_wait_cursor(bool on);
bool wait_cursor_shown();

}  // namespace platform
