#pragma once
// The level of a command given in dialog form: its cells edit the command's saved
// arguments, and closing it with OK runs the command with them.

#include "textout/textout.h"

// A value typed into argument cell event.argument, checked against the argument's
// descriptor and kept in its saved record: 0, or the refusal's status (the record as it was).
int store_saved_argument(const cell_event_record& event);
// The command with its saved arguments becomes the next command line: echoed, stored in the
// history and run by the main loop.
void run_dialog_form_command();
