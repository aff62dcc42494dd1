// What the commands that draw a whole graphics window use besides drawing: the window's
// redraw line, the text Update runs to draw the window anew, and the size of a window that
// shows a page.
#pragma once

#include <string>

#include "graphics/gfx_window.h"

// Set when a redraw line was stored for a window during the command line that runs now (the
// main loop clears it before each line): a full clear in the same line, such as a plot's
// own, keeps that line.
extern bool window_command_stored;
// Stores the redraw line of window w (empty: none).
void gfx_store_redraw_command(graphics_window_record& w, std::string text);

// A one-page report lays out a whole page in the output window: a screen window too small
// for the page's smallest texts to be read grows to a size where they can, as far as the
// frame's client has room.
void gfx_size_window_for_page();
