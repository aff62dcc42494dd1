#pragma once
// The message line of the command area, shared by every slot: where reports, notes and
// warnings appear (show_message_line and clear_message_line are in slot_windows.h). A text
// wider than the line scrolls sideways with the small scroll bar beside it.

#include <cstdint>
#include <string>

#include "Platform/Geometry.h"
#include "Platform/Messages.h"

// The slot whose message line takes the next message (0 after every message).
extern int message_line_slot;
// The first and second line of the shown message, and the first character shown of each.
extern std::string message_text_1;
extern std::string message_text_2;
extern int message_scroll;
// The scroll bar beside the message line (hidden while the text fits).
extern platform::Window message_scroll_bar;

// Creates the message line and its scroll bar in the command strip, in the room r.
void build_message_line(platform::Window strip, const platform::Rect& r);
// The line's room moved (tool buttons took the left of the command strip).
void move_message_line(const platform::Rect& r);
// A line-left or line-right step of the message scroll bar (ScrollCode).
void scroll_message_line(std::uintptr_t code);
void reset_message_line();
