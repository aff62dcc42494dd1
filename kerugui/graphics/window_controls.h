#pragma once
// Two controls of a graphics window that command-language programs set: the procedure of
// the user's run on mouse gestures in it, and the swap of its background and drawing colours.

#include <string>

// Names the procedure of the current output window (at most 15 characters are kept) and
// makes the window run it; nothing without an output window. A text that is no name is
// refused (status_prepared, the message prepared).
int gfx_set_mouse_procedure(const std::string& name);

// Swaps the background and drawing colours of graphics window n (0: the output window) and
// repaints it when shown: the shell's, which keeps the flag with the window's placement.
extern void (*gfx_toggle_colours_hook)(int n);
