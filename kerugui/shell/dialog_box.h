#pragma once
// The run-time dialog box: a command given in dialog form whose command-table record names
// a dialog title shows one modeless window of its arguments (ccl/dialog_layout.h) instead
// of its argument sheet. Fields take one expression each; OK runs the command with the
// edited arguments and keeps the full line in the history, Cancel and the close box run
// nothing.

#include <string>

#include "Platform/Messages.h"
#include "textout/textout.h"

extern platform::Window dialog_box_window;

// Shows the dialog of the saved arguments of a command in dialog form and keeps the
// callback for OK; false when the command's record has no dialog title (its level opens).
bool show_dialog_box(cell_callback callback);
// A value typed into argument k's field, as Enter takes it: 0, or the message shown.
int dialog_box_commit(int k, const std::string& text);
// A spreadsheet level opened or closed while the dialog is shown: the extra buttons follow
// their commands' availability rules, and one whose command becomes available again after
// a level closed counts as not pressed; a level that a button opened shows beside the
// dialog (sheet: the spreadsheet window's rectangle, null without one).
void dialog_box_level_changed(bool opened, const platform::Rect* sheet);
// Presses a button of the dialog by its id (OK, Cancel, Help, the extra buttons).
void dialog_box_press(int id);
// Headless: applies the next scripted dialog answer to the open dialog box, a
// ','-separated list of "k=text" (typed into argument k's field, or the choice of that
// shown text), "tab" / "backtab" (the focus moves and its control is named), "wait" (the
// rest waits for the session's next "#" line) and "ok", "cancel" or "help".
void answer_dialog_box();
// Headless: the rest of an answer that waited ("wait") goes on, after the session's lines.
void resume_dialog_box_answer();
void reset_dialog_box();
