#pragma once
// The slots of the window table and the graphics window numbers more than one file names.
// A text area has the number of the slot whose window holds it.

// Slots of the window table.
constexpr int frame_slot = 0;           // the main frame
constexpr int first_text_slot = 1;      // the first text output window
constexpr int second_text_slot = 2;     // the second text output window
constexpr int command_slot = 3;         // the command window, which also holds the spreadsheet
constexpr int list_window_slot = 4;     // the list window
constexpr int editor_slot = 5;          // the editor
constexpr int slider_slot = 6;          // the slider window
constexpr int first_graphics_slot = 7;  // graphics window 1; graphics window n is in slot n + 6
constexpr int last_graphics_slot = 39;  // graphics window 33, the one commands draw into for a moment
constexpr int preview_slot = 40;        // the preview window
constexpr int window_slot_count = 41;   // slots in the window table

// Graphics window numbers.
constexpr int last_menu_window = 32;  // the last graphics window the Window menu lists
constexpr int autodraw_window = 33;   // the window commands draw into for a moment; never in menus
