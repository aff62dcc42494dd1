#pragma once
// The hourglass shows from the moment a command or a sheet's input starts until the loop is
// idle again or a question waits for the user; a slider's live redraw leaves the pointer
// alone so that dragging does not make it flicker.

void restore_arrow_cursor();
void set_busy_cursor();
// Both in one: the hourglass for on, the arrow for 0.
void set_cursor_busy(int on);
