#pragma once

#include <string>

// The answers given to an argument's prompt, handed to the history so that a line typed with
// "?" is kept with them: the text output installs the receiver; without it they are dropped.

// text is the answer as typed; quoted is non-zero for an argument written in double quotes.
extern void (*ccl_keep_prompted_answer)(const char* text, int quoted);

// Where lines come without keys (headless) no Esc ends a question: a line given where an
// answer is wanted (a prompt, a sheet's text cell) that is a command line of its own
// (ccl_line_is_command_call) ends the question and runs as typed. Every question that takes
// typed lines asks here.
bool ccl_line_ends_question(const std::string& line);
