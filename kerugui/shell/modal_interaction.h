#pragma once

#include "base/base.h"
// The question a running command asks: the nested loop that waits for its answer in the
// command line (typed there on screen, the next typed line headless) while the windows go
// on working.

#include <string>

// Flag values of a question: an empty answer is taken when 8 is set without 2 (a required
// answer); otherwise the question is asked again.
constexpr int question_empty_allowed = 8;
constexpr int question_required = 2;
// The answer is a command line: only the blanks around it are trimmed, never its quotes.
constexpr int question_whole_line = 0x100;

// The command window, whose line a question belongs to, in front of the other windows.
void bring_command_window_forward();
// What cancelling a running question undoes: the typed answer, a cell's edit and a
// pending dialog_once.
void cancel_question();
// Asks the question where the situation puts it: a window's right-button menu, a bar
// button's pop-up, a pop-up at the activated cell (short lists), the input box (no list,
// while a window's menu or a cell's activation runs), the list window (other lists) or the
// command line, which gets the default answer (may be null). Menus and the command line
// show the prompt on the prompt line while they wait. Returns 0 with the trimmed answer in
// *answer (a null answer: the answer is not wanted), or status_cancelled. Every kind
// ends alike: the prompt cleared, the outcome echoed after ">> " with the output echo on,
// the cell's cursor back after a question at the cell, button-bar mode over, and a cell
// activation's question count raised.
int modal_interaction_loop(const std::string& prompt, std::string* answer, const char* default_answer, int flags);
// The last question's answer as the user typed it, its blanks and quotes kept.
std::string last_answer_as_typed();
// The last question's answer, a command line, runs as the user typed it (its quotes kept)
// once the command that asked has ended, before the lines typed after it.
void run_answer_after_command();
