#pragma once
// Windows kept where the user can see them, and the report of where they stand.

#include <string>

#include "Platform/Geometry.h"

// Moves the slot's window, and shrinks it where it is larger, the least that puts it
// wholly inside the frame's client area: the MDI client for the frame's children, its place
// on the screen for the windows of their own.
void keep_slot_window_inside(int slot);
// Whether a document window at r (in the frame's client) shows its caption: on the frame's
// client and not behind the command window. Windows of their own always do.
bool slot_caption_shown(int slot, const platform::Rect& r);
// The frame's client area in screen coordinates (the screen before the frame exists).
platform::Rect frame_client_on_screen();

// Every shown window and dialog with its rectangle on the screen and the frame's client
// area; with_areas adds the rows of the shown text areas and the sheet, with their cells
// and texts; with_frames adds where each graphics window's picture is on the screen and
// ", no close" after a document window whose close item is off, and the message line's
// text while it shows one.
std::string describe_placement(bool with_areas, bool with_frames = false);
