#pragma once
// The question a running command asks: the nested loop that waits for its answer in the
// command line (typed there on screen, the next typed line headless) while the windows go
// on working.

#include <string>

// Flag values of a question: an empty answer is taken when 8 is set without 2 (a required
// answer); otherwise the question is asked again.
constexpr int question_empty_allowed = 8;
constexpr int question_required = 2;
constexpr int question_cancelled = -9999;

// The command window, whose line a question belongs to, in front of the other windows.
void bring_command_window_forward();
// Shows the prompt beside the command line and the default answer (may be null) in it,
// then takes messages until Enter gives the answer or Esc or Cancel ends the question.
// Returns 0 with the trimmed answer in *answer (a null answer: the answer is not wanted),
// or question_cancelled. With the output echo on, the outcome is echoed after ">> ".
int modal_interaction_loop(const std::string& prompt, std::string* answer, const char* default_answer, int flags);
