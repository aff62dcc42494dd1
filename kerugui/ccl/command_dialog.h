#pragma once
// The command-argument dialog: a procedure called in dialog form shows one modeless window
// with a row of controls per argument, filled with the arguments' defaults; OK runs the
// procedure with the chosen values as the full command line that replaces the calling line
// in the history, Cancel drops that line.

#include <string>
#include <vector>

#include "Platform/Messages.h"
#include "ccl/ccl_values.h"

// The dialog's window while it is open, else no_window.
extern platform::Window command_dialog_window;

// Opens the dialog for procedure row r (the call in progress); 0, or the status of an
// argument whose list or default fails.
int open_command_dialog(int row);
// Closes the open dialog: run 1 runs the procedure, 0 cancels.
void close_command_dialog(int run);
// Headless: when the dialog is open and a scripted dialog answer waits, applies it. The
// answer is a ','-separated list: "k=text" types text into argument k's field (or chooses
// the item of that name in its list), then "ok" or "cancel" closes the dialog.
void answer_command_dialog();

// A field's width and advance in average character widths, and its text.
struct dialog_field {
  int width = 0;
  int advance = 0;
  std::string text;
};
dialog_field dialog_field_layout(const ccl_value& v, int upper_limit);

// The full command line of procedure row r with these values (switched-off arguments, flags
// negative, left out); 0, or the status of a choice list that cannot be filled.
int compose_dialog_command(int row, const std::vector<ccl_value>& values, std::string& line);

void reset_command_dialog();
