// The command area of the command window: the command line (a combo box over the
// history), the prompt beside it and the message line below.

#include <cstdio>
#include <optional>

#include "Platform/Application.h"
#include "Platform/Controls.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "shell/button_bar.h"
#include "shell/pending_actions.h"
#include "shell/main_loop.h"
#include "shell/modal_interaction.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

namespace {

enum class answer_state { none, given, cancelled };
answer_state line_answer_state = answer_state::none;
std::string line_answer;

}  // namespace

std::string command_line_text(int* sel_start, int* sel_end) {
  const platform::Window line = command_line_control();
  const auto [start, end] = line ? platform::edit_selection(line) : std::pair{0, 0};
  if (sel_start) *sel_start = start;
  if (sel_end) *sel_end = end;
  return line ? platform::control_text(line) : std::string();
}

void set_command_line_text(const char* text, int sel_start, int sel_end) {
  const platform::Window line = command_line_control();
  if (!line) return;
  platform::set_control_text(line, text ? text : "");
  platform::set_edit_selection(line, sel_start, sel_end);
}

void show_prompt_line(const char* text) {
  if (const platform::Window prompt = prompt_control()) platform::set_control_text(prompt, text ? text : "");
}

void enter_command_line() {
  const std::string text = command_line_text(nullptr, nullptr).substr(0, 255);
  if (interaction_active != 0) {
    line_answer = text;
    line_answer_state = answer_state::given;
    clear_command_line();
    return;
  }
  if (pending_command) return;
  if (text.empty()) {
    sheet_show_kept_value();
    return;
  }
  clear_command_line();
  if (sheet_enter_typed_line(text.c_str())) return;
  submit_command_line(text.c_str());
  pending_command = text;
}

void accept_command_area() {
  if (interaction_active == 0 && sheet_level > 0 && cell_edit_active == 0) {
    clear_message_line(0);
    pending_action = action_close_level;
    return;
  }
  enter_command_line();
}

void cancel_command() {
  if (interaction_active != 0) {
    cancel_question();
    line_answer_state = answer_state::cancelled;
    return;
  }
  clear_message_line(0);
  if (sheet_level == 0) {
    clear_command_line();
    return;
  }
  // An edit or a row-range pick in progress is what Cancel ends first; only then the level.
  if (ccl_flag_test(flag_range_pick) == 0 && (cell_edit_active == 0 || current_cell.field_code == 0)) {
    pending_action = action_cancel_level;
  } else {
    cell_edit_state(0);
  }
}

bool history_key(const platform::Message& m) {
  return m.code == platform::msg_key_down && m.modifiers == platform::modifier_control &&
         (m.param == platform::key_page_up || m.param == platform::key_page_down);
}

bool route_command_line_key(const platform::Message& m) {
  if (!history_key(m)) return false;
  // Ctrl with Page Up and Page Down walks the history into the command line, which takes
  // the keyboard for the recalled line.
  if (const platform::Window line = command_line_control()) platform::set_focus(line);
  if (m.param == platform::key_page_up) recall_older_command();
  else recall_newer_command();
  return true;
}

void keep_command_line_focus() {
  const platform::Window line = command_line_control();
  const platform::Window focus = platform::focus_window();
  if (!line || focus == line) return;
  // Bringing a text window forward gives it the keyboard; typing goes on in the command
  // line. The editor and the graphics windows keep it.
  const int slot = slot_of_window(focus);
  if (!focus || (slot >= 0 && slot <= 3)) platform::set_focus(line);
}

int take_command_line_answer(std::string& answer) {
  const answer_state state = line_answer_state;
  line_answer_state = answer_state::none;
  if (state == answer_state::given) answer = line_answer;
  return state == answer_state::given ? 1 : state == answer_state::cancelled ? -1 : 0;
}

namespace {

// The list takes the one change: refilled whole, each typed line cost some 30 thousand
// instructions more than the one before until the history was full.
void history_changed(const history_change& change) {
  const platform::Window line = command_line_control();
  if (!line) return;
  // Changing the list must not lose what the user is typing.
  int start = 0;
  int end = 0;
  const std::string typed = command_line_text(&start, &end);
  switch (change.kind) {
    case history_change::added: platform::add_history_line(line, change.line, change.count); break;
    case history_change::replaced:
      platform::delete_list_item(line, change.place);
      platform::insert_list_item(line, change.place, change.line);
      break;
    case history_change::dropped: platform::delete_list_item(line, change.place); break;
    case history_change::cleared: platform::clear_list(line); break;
  }
  int start_now = 0;
  int end_now = 0;
  if (command_line_text(&start_now, &end_now) != typed || start_now != start || end_now != end)
    set_command_line_text(typed.c_str(), start, end);
}

}  // namespace

void install_command_area_hooks() {
  textout_hooks.command_edit_text = command_line_text;
  textout_hooks.set_command_edit = set_command_line_text;
  textout_hooks.show_prompt_text = show_prompt_line;
  textout_hooks.history_list_changed = history_changed;
}
