// The nested loop of a question: the command that asked waits inside it, the windows keep
// working, and the command line's Enter or Esc (or, headless, the next typed line or an
// injected Esc) ends it.

#include "shell/modal_interaction.h"

#include <cstdio>

#include "Platform/Application.h"
#include "Platform/Messages.h"
#include "Platform/Window.h"
#include "ccl/messages.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "shell/button_bar.h"
#include "shell/input_line_dialog.h"
#include "shell/main_loop.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/textout.h"

namespace {

constexpr int command_slot = 3;
constexpr int message_ok = -58;
constexpr int message_cancel = -39;

// Waits for the command line to end the question: 1 answered (the line in typed), -1
// cancelled, 0 when the input ended.
int wait_for_line(std::string& typed) {
  for (;;) {
    platform::Message message;
    if (!platform::get_message(message)) {
      platform::post_quit(0);
      return 0;
    }
    if (message.code == platform::msg_console_line && !injected_input(message.text)) {
      echo_typed_line(message.text);
      // An empty typed line is Enter on what the command line holds (the default answer).
      typed = trim_input_line(message.text).empty() ? command_line_text(nullptr, nullptr) : message.text;
      clear_command_line();
      return 1;
    }
    if (message.code != platform::msg_console_line) {
      platform::dispatch_message(message);
      keep_command_line_focus();
    }
    dispatch_clicked_messages();
    if (const int outcome = take_command_line_answer(typed); outcome != 0) return outcome;
  }
}

// The outcome goes into the text window after ">> " when the output echo is on and the
// output goes to the window the user looks at.
void echo_outcome(const std::string& text) {
  if (!pref_bool(pref_output_echo) || output_window != current_text_window) return;
  print_formatted(">> %s\n", text.c_str());
}

}  // namespace

void bring_command_window_forward() {
  // Activating it again when it is in front already would hand the keyboard to the window
  // rather than to its command line.
  if (platform::mdi_active_child(main_window) != window_table[command_slot].window) activate_window_slot(command_slot);
}

int modal_interaction_loop(const std::string& prompt, std::string* answer, const char* default_answer, int flags) {
  const int outer_interaction = interaction_active;
  if (interaction_active == 0) interaction_active = 1;
  // Keys typed before the question was put are not its answer.
  platform::Message stale;
  while (platform::peek_message(stale, platform::no_window, platform::msg_key_first, platform::msg_key_last, true)) {
  }
  if (platform::is_headless()) {
    std::fprintf(stderr, "%s%s%s%s\n", prompt.c_str(), default_answer ? " [" : "", default_answer ? default_answer : "",
                 default_answer ? "]" : "");
  }
  bring_command_window_forward();
  if (const platform::Window line = command_line_control()) platform::set_focus(line);
  show_prompt_text(prompt.c_str());
  const std::string shown = default_answer ? default_answer : "";
  set_command_line_text(shown.c_str(), 0, static_cast<int>(shown.size()));
  const bool empty_allowed = (flags & question_empty_allowed) && !(flags & question_required);
  int result = question_cancelled;
  std::string given;
  for (;;) {
    std::string typed;
    const int outcome = wait_for_line(typed);
    if (outcome <= 0) break;
    given = trim_input_line(typed);
    if (!answer || !given.empty() || empty_allowed) {
      result = 0;
      break;
    }
    // A required answer was left empty: the question stands.
    interaction_active = 1;
  }
  interaction_active = outer_interaction;
  // What was typed answered the question; it is no cell's edit text.
  command_line_edited = 0;
  clear_prompt_line();
  if (result != 0) echo_outcome(msg_text(message_cancel));
  else if (!answer) echo_outcome(msg_text(message_ok));
  else echo_outcome(given);
  if (result == 0 && answer) *answer = given;
  close_bar_question();
  return result;
}
