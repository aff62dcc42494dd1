#pragma once
// The frame window and the windows the shell creates at start-up.

#include <string>

#include "Platform/Messages.h"

// The frame (window slot 0); no_window before create_main_window.
extern platform::Window main_window;

// Creates the frame (called by the run time's start-up).
void create_main_window();
// After initialisation: the menu bars from the definitions, greyed until the main loop
// refreshes them.
int register_window_classes();

// Headless stand-ins for the hand on the keyboard and the mouse: a key such as
// "Ctrl+Shift+S" pressed in the frame, and a menu item chosen by its path of shown names
// ("File/Exit", mnemonic marks and shortcut texts left out). Each returns false when
// there is no such key or enabled item.
bool press_key(const std::string& key);
bool choose_menu_path(const std::string& path);
// Every item of the frame's menus that runs something, one line each: "menu " and its path
// as choose_menu_path takes it, " (switch)" after a switch item (each choice flips it) and
// " (grey)" after an item that cannot be chosen now.
std::string describe_menu_paths();
// A click (or with drag a press, a move and a release) described by words such as
// "Shift double cell 3 1", "heading 2 8" or "right window 3 500 10"; false when the words
// name no point of a window.
bool use_mouse(const std::string& words, bool drag);
// The shown graphics windows as the screen has them: one line per slot, its number,
// caption and client size ("window 8 "Sketch 2 *" 400x250").
std::string describe_shown_windows();
// Key messages of the frame and of every window in it go through the menu bar's key
// (F10), the document-window keys, the editor's shortcuts (in the editor), the help key and
// the frame's shortcuts first; true when one took the key.
bool route_frame_key(const platform::Message& m);
// The frame on the screen as it was kept, or maximized when nothing usable was kept, and
// shown (not headless).
void place_frame_window();
// Key messages while a spreadsheet level has the keyboard; true when the sheet took the key.
bool route_sheet_key(const platform::Message& m);
// A key that moves about or acts on the rows of the sheet that has the keyboard (an arrow,
// Tab, a page key, Home, End, Insert, Delete), pressed in a graphics window or the preview
// window, which do nothing with it: it is the sheet's (the browse list's), as in the
// command line.
bool sheet_key_in_picture(const platform::Message& m);
// Shift+Esc cancels the open level wherever the focus is in its window (the command line, a
// cell of the sheet, a button), the frame or a picture, an edit or a range pick in progress
// included;
// true when it did. A question that waits takes the key as its own.
bool route_sheet_cancel_key(const platform::Message& m);
// Ctrl+Page Up and Ctrl+Page Down, the keys that recall the history's lines, whatever window
// they are pressed in.
bool history_key(const platform::Message& m);
// Ctrl+Page Up and Ctrl+Page Down recall the older and newer lines of the history into the
// command line; true when the key was one of them.
bool route_command_line_key(const platform::Message& m);
// Up and Down, with Shift growing the line selection, scroll the current text window
// while no spreadsheet level has the keyboard; true when the key was taken.
bool route_area_key(const platform::Message& m);
// Ctrl+Home and Ctrl+End in text window n (1 or 2): its first line at the top, or its last
// line at the bottom, as the ends of its scroll bar; false for other keys and windows.
bool text_window_end_key(int n, int key);

// The About window (headless: its texts on the terminal); 0.
int about_window();

void reset_shell_windows();
