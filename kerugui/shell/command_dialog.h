#pragma once
// The command-argument dialog: a procedure called in dialog form shows one modeless window
// with a row of controls per argument, filled with the arguments' defaults; OK runs the
// procedure with the chosen values as the full command line that replaces the calling line
// in the history, Cancel drops that line. Up to two extra buttons, named for the procedure
// in the list of message -227, run commands beside it (dialog_extra_buttons.h).

#include <string>
#include <vector>

#include "Platform/Messages.h"
#include "ccl/ccl.h"

// The dialog's window while it is open, else no_window.
extern platform::Window command_dialog_window;
// The frame window the dialog is centred on and owned by (the shell installs it; without
// it the dialog is centred on the screen).
extern platform::Window (*command_dialog_frame)();

// Opens the dialog for procedure row r (the call in progress); 0, or the status of an
// argument whose list or default fails.
int open_command_dialog(int row);
// Closes the open dialog: run 1 runs the procedure, 0 cancels.
void close_command_dialog(int run);
// A spreadsheet level opened or closed while the dialog shows (sheet: the spreadsheet
// window's rectangle in the frame, null without one): after an extra button was pressed the
// dialog moves beside the level it opened. True when it moved.
bool command_dialog_level_changed(bool opened, const platform::Rect* sheet);
// Headless: when the dialog is open and a scripted dialog answer waits, applies it. The
// answer is a ','-separated list: "k=text" types text into argument k's field (or chooses
// the item of that name in its list), "enter", "esc", "left", "right" and "space" press
// that key in the control with the focus, "help" presses Help, "extra1" and "extra2" press
// an extra button (the rest of the answer waits for the level the button opens: it is
// applied at the next line of the session), then "ok" or "cancel" closes the dialog.
void answer_command_dialog();
// Headless: the rest of an answer that waited for a level an extra button opened.
void resume_command_dialog_answer();

// The full command line of procedure row r with these values (switched-off arguments, flags
// negative, left out); 0, or the status of a choice list that cannot be filled.
int compose_dialog_command(int row, const std::vector<ccl_value>& values, std::string& line);

void reset_command_dialog();
