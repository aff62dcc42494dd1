#pragma once
// The shell's side of spreadsheet levels: opening and closing them between commands, and
// the one dispatch through which every cell event reaches the current level's callback.

#include <optional>

#include "Platform/Geometry.h"
#include "textout/textout.h"

// Pending action 108: shows the level that push_sheet_level prepared.
void open_pending_sheet_level();
// Pending action 109 (and the closing half of 110): closes the current level.
void close_sheet_level();
// The level shown prints itself again as when a level above it closes: first told that it
// is covered (an undo copy it holds stays, its cursor is kept), then shown; the message line
// stays.
void print_level_again();
// Pending action 110: the current level's answer to the cancel event.
int cancel_sheet_level();
// Hands a cell event to the current level's callback: its result.
int run_spreadsheet_level_command(cell_event_record& event);
// 1 while a level's callback handles a cell's activation (a button, a choice cell): a
// question it asks is put at the cell, a choice as a pop-up menu, a text in the input box.
extern int text_event_running;
// Sends a sheet event code to the current level: 8 shown, 0x1000 + n closed with
// sub-code n - 1.
void send_sheet_event(int code);
// The spreadsheet window's outer rectangle in the coordinates of the frame's own windows
// (the dialogs of arguments); none before the window exists.
std::optional<platform::Rect> spreadsheet_rect_in_frame();
// Connects the levels to the main loop's pending actions.
void install_sheet_level_actions();
