#pragma once
// The single message and command loop. Every source of commands (typed lines, menus,
// keys, the start-up procedure, the quit request) places its text in pending_command;
// the next pass runs it.

#include <optional>
#include <string>

#include "Platform/Messages.h"

extern int main_loop_running;
// Set while a modal question waits for its answer: menu commands are not run meanwhile.
extern int interaction_active;
extern std::optional<std::string> pending_command;
// The shown name of the menu item whose command text pending_command holds; empty for a line
// of any other source.
extern std::string pending_menu_item;

// Runs until the quit command clears main_loop_running. start_callback (may be null)
// runs once before the first pass.
void main_loop(void (*start_callback)());

// One pass: a message when no command waits, else the waiting command; then the pending
// action. Exceptions are reported under "Main Loop" and the loop goes on.
void main_loop_pass();

// A typed line as the transcript shows it, before it runs or answers a question.
void echo_typed_line(const std::string& line);
// The param of a console line that another program sent (through the local socket): it runs
// as typed, but it is no line of the program's input.
constexpr std::uintptr_t line_from_another_program = 1;
// Such a line that came while a question waited for the user's answer: it is no answer, and
// it runs after the question, before the lines that came after it.
void keep_line_from_another_program(const platform::Message& line);

// A typed line that answered a question as a command: it runs as typed once the command
// that asked has ended, before the lines that came after it.
void run_after_command(const std::string& line);

// Headless sessions press keys and choose menu items through input lines that begin with
// an escape character and "key " or "menu "; true when the line was one of those.
bool injected_input(const std::string& line);

// A session's clicks wait in a queue of their own; a question that waits hands them out at
// once, since one of them may answer it.
void dispatch_clicked_messages();
// The first of the session's clicks still waiting; false when none waits.
bool take_clicked_message(platform::Message& message);

void reset_main_loop();
