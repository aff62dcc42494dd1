#pragma once
// The internal text editor's commands (slot 15) and the opening of the text editor.

#include <string>

// Set by the command that runs the editor's selection: the main loop takes the selected
// text as its next command line.
extern int run_editor_selection;
std::string editor_selected_text();

// The Text_editor preference's program, started without waiting; the internal editor when
// the preference is empty or the program cannot be started (then message -226, status_prepared).
int open_text_editor();
void register_editor_builtins();
