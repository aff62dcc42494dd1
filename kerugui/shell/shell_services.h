#pragma once
// What the shell gives the subsystems below it: the run time's host record, the lens
// database's shell entries, message boxes and questions.

#include <string>
#include <vector>

// Fills the run time's host record, installs the text output as the report sink and fills
// the shell's entries of the lower subsystems' hooks.
void install_shell_services();

// The splash window; headless it closes at once.
void close_splash();

// The start-up error box: task-modal, captioned with the program title.
void startup_error_box(const std::string& text);

// Headless answers for message boxes alone, in order: ok, cancel, yes, no, retry, abort,
// ignore (any case), separated by ';'. Taken from KERU_BOX_ANSWERS at start-up; while it is
// set, boxes leave the dialogs' answers (KERU_DIALOG_ANSWERS) alone. The words it does not
// know, which it leaves out.
std::vector<std::string> queue_box_answers(const std::string& setting);
