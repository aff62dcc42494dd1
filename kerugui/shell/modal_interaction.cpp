// The nested loop of a question: the command that asked waits inside it, the windows keep
// working, and the answer comes from wherever the question was put: a pop-up menu at a
// window's point, at a cell or under a bar button, the one-line input box, the list window
// or the command line (headless, the next typed line or an injected Esc). Every kind of
// question ends the same way.

#include "shell/modal_interaction.h"

#include <cstdio>

#include "Platform/Application.h"
#include "Platform/Messages.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "shell/busy_cursor.h"
#include "shell/button_bar.h"
#include "shell/input_line_dialog.h"
#include "shell/list_window.h"
#include "shell/main_loop.h"
#include "shell/sheet_level_actions.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_popup_menus.h"
#include "shell/window_table.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

namespace {

// Where the question is put, in the order in which the situations claim it.
enum class asked_in { window_menu, bar_menu, cell_menu, input_box, list_window, command_line };

// The last question's answer as typed, before its blanks and enclosing quotes were taken
// off; a menu's or a box's answer as given.
std::string answer_as_typed;

asked_in where_asked() {
  if (window_menu_active()) return asked_in::window_menu;
  if (bar_question_wanted()) return asked_in::bar_menu;
  if (cell_choice_wanted()) return asked_in::cell_menu;
  if (input_box_wanted()) return asked_in::input_box;
  if (list_window_wanted()) return asked_in::list_window;
  return asked_in::command_line;
}

// Waits for the command line to end the question: 1 answered (the line in typed), -1
// cancelled, 0 when the input ended.
int wait_for_line(std::string& typed) {
  for (;;) {
    platform::Message message;
    if (!platform::get_message(message)) {
      platform::post_quit(0);
      return 0;
    }
    // A line another program sent before the question was put is no answer of the user's.
    if (message.code == platform::msg_console_line && message.param == line_from_another_program) {
      keep_line_from_another_program(message);
      continue;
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

// The answer typed into the command line, the list window (when shown) stepping it:
// 0 with the trimmed answer in given, or status_cancelled.
int typed_answer(const std::string& prompt, bool answer_wanted, const char* default_answer, bool empty_allowed,
                 bool whole_line, std::string& given) {
  if (platform::is_headless()) {
    std::fprintf(stderr, "%s%s%s%s\n", prompt.c_str(), default_answer ? " [" : "", default_answer ? default_answer : "",
                 default_answer ? "]" : "");
  }
  bring_command_window_forward();
  if (const platform::Window line = command_line_control()) platform::set_focus(line);
  show_prompt_text(prompt.c_str());
  const std::string shown = default_answer ? default_answer : "";
  set_command_line_text(shown.c_str(), 0, static_cast<int>(shown.size()));
  for (;;) {
    std::string typed;
    if (wait_for_line(typed) <= 0) return status_cancelled;
    answer_as_typed = typed;
    given = whole_line ? trim_blanks(typed) : trim_input_line(typed);
    if (!answer_wanted || !given.empty() || empty_allowed) return 0;
    // A required answer was left empty: the question stands.
    interaction_active = 1;
  }
}

// A pop-up menu's choice: 0 with the chosen item's command text in given, or
// status_cancelled when it was dismissed.
int menu_answer(asked_in where, const std::string& prompt, std::string& given) {
  show_prompt_text(prompt.c_str());
  bool chosen = false;
  switch (where) {
    case asked_in::window_menu: chosen = window_menu_answer(given); break;
    case asked_in::bar_menu: chosen = bar_question_answer(given); break;
    default:
      bring_command_window_forward();
      chosen = cell_choice_answer(given);
      break;
  }
  return chosen ? 0 : status_cancelled;
}

// The one-line input box; its OK leaves the command line empty as an answered typed
// question would.
int box_answer(const std::string& prompt, const char* default_answer, std::string& given) {
  if (input_box_at_cell()) bring_command_window_forward();
  if (!input_line_dialog(prompt, default_answer ? default_answer : "", given)) return status_cancelled;
  clear_command_line();
  return 0;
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

void cancel_question() {
  if (interaction_active > 0) clear_command_line();
  if (sheet_level > 0) cell_edit_state(0);
  ccl_dialog_once = 0;
}

std::string last_answer_as_typed() { return answer_as_typed; }

void run_answer_after_command() { run_after_command(answer_as_typed); }

int modal_interaction_loop(const std::string& prompt, std::string* answer, const char* default_answer, int flags) {
  const int outer_interaction = interaction_active;
  if (interaction_active == 0) interaction_active = 1;
  // Keys typed before the question was put are not its answer.
  platform::Message stale;
  while (platform::peek_message(stale, platform::no_window, platform::msg_key_first, platform::msg_key_last, true)) {
  }
  const asked_in where = where_asked();
  // The user answers with the mouse as well: the hourglass of the asking command gives way.
  restore_arrow_cursor();
  // The cell's cursor comes back after a question at the cell, unless a bar button asked.
  const bool at_cell = interaction_mode != interaction_button_bar &&
                       (where == asked_in::cell_menu || (where == asked_in::input_box && input_box_at_cell()));
  const bool empty_allowed = (flags & question_empty_allowed) && !(flags & question_required);
  const bool whole_line = (flags & question_whole_line) != 0;
  std::string given;
  answer_as_typed.clear();
  int result = status_cancelled;
  switch (where) {
    case asked_in::command_line:
      result = typed_answer(prompt, answer != nullptr, default_answer, empty_allowed, whole_line, given);
      break;
    case asked_in::list_window: {
      open_choice_list(default_answer);
      // Without a default the row the list offers stands in the command line as one: Enter
      // and OK take it as they take a default.
      const std::string offered = default_answer ? default_answer : command_line_text(nullptr, nullptr);
      result = typed_answer(prompt, answer != nullptr, offered.empty() ? nullptr : offered.c_str(), empty_allowed,
                            whole_line, given);
      show_choice_list(0);
      break;
    }
    case asked_in::input_box: result = box_answer(prompt, default_answer, given); break;
    default: result = menu_answer(where, prompt, given); break;
  }
  if (answer_as_typed.empty()) answer_as_typed = given;
  // A dismissed pop-up or box is the question's Cancel; Esc in the command line has done it.
  if (result != 0 && (where != asked_in::command_line && where != asked_in::list_window)) cancel_question();
  interaction_active = outer_interaction;
  clear_prompt_line();
  if (result != 0) echo_outcome(msg_text(message_cancel));
  else if (!answer) echo_outcome(msg_text(message_ok));
  else echo_outcome(given);
  // The command that asked goes on working.
  set_busy_cursor();
  if (at_cell) sheet_cursor_show(0);
  // What was typed answered the question; it is no cell's edit text.
  command_line_edited = 0;
  close_bar_question();
  // The level handling a cell's activation counts the questions it has asked.
  if (text_event_running) ++text_event_running;
  if (result == 0 && answer && (!given.empty() || empty_allowed)) *answer = given;
  return result;
}
