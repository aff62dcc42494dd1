#include "shell/shell_services.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

#include "Platform/Application.h"
#include "Platform/MessageBox.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "shell/command_dialog.h"
#include "SysUtilities/PathUtil.h"
#include "SysUtilities/StringUtil.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "shell/busy_cursor.h"
#include "shell/button_bar.h"
#include "shell/dialog_box.h"
#include "shell/help_topics.h"
#include "shell/main_loop.h"
#include "shell/menu_bar.h"
#include "shell/modal_interaction.h"
#include "shell/program_folders.h"
#include "shell/program_hooks.h"
#include "shell/sheet_level_actions.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/switch_preferences.h"
#include "shell/tip_window.h"
#include "textout/textout.h"

namespace {

std::deque<int> box_answers;

// An answer naming none of the box's buttons is meant for a later question: it stays.
int next_box_answer(std::uint32_t, const std::vector<int>& buttons) {
  if (box_answers.empty() || std::find(buttons.begin(), buttons.end(), box_answers.front()) == buttons.end()) return 0;
  const int answer = box_answers.front();
  box_answers.pop_front();
  return answer;
}

bool loop_running() { return main_loop_running != 0; }

// Every question a command asks goes through the one question loop, which puts it where
// the situation wants it.
int console_prompt(const char* prompt, const char* shown, std::string& answer, int flags) {
  // An empty answer stays an answer (the empty default of a choice): the contents' argument
  // flags do not yet say which questions need a non-empty one.
  const int asked = question_empty_allowed | (flags & ccl_prompt_whole_line ? question_whole_line : 0);
  return modal_interaction_loop(prompt ? prompt : "", &answer, shown, asked) == 0 ? 0 : status_cancelled;
}

}  // namespace

std::vector<std::string> queue_box_answers(const std::string& setting) {
  std::vector<std::string> unknown;
  std::size_t start = 0;
  while (start <= setting.size()) {
    const std::size_t end = std::min(setting.find(';', start), setting.size());
    const std::string word = setting.substr(start, end - start);
    if (const std::optional<int> answer = platform::button_answer(word)) box_answers.push_back(*answer);
    else if (!word.empty()) unknown.push_back(word);
    start = end + 1;
  }
  platform::set_scripted_answer_source(next_box_answer);
  return unknown;
}

void install_shell_services() {
  ccl_host.program_title = program_hooks.program_title;
  ccl_host.app_prefix = program_hooks.app_prefix;
  ccl_host.main_loop_running = loop_running;
  ccl_host.answers_without_keys = platform::is_headless;
  ccl_host.answer_as_typed = last_answer_as_typed;
  ccl_host.run_answer_after_command = run_answer_after_command;
  ccl_host.show_message_line = show_message_line;
  ccl_host.close_splash = close_splash;
  ccl_host.interaction_active = &interaction_active;
  ccl_host.rebuild_menu_bar = rebuild_menu_bar;
  ccl_host.debug_mode = [] { return pref_bool(pref_debug_mode) != 0; };
  ccl_host.sheet_open = [] { return sheet_level != 0; };
  ccl_host.clear_question_lines = [] {
    clear_prompt_line();
    clear_message_line(0);
  };
  ccl_host.text_folder = [] { return current_folder(folder_kind::text); };
  ccl_host.open_command_dialog = open_command_dialog;
  command_dialog_frame = [] { return main_window; };
  ccl_host.dialog_shown = [] {
    return command_dialog_window || (dialog_box_window && platform::is_window_visible(dialog_box_window));
  };
  ccl_host.claim_pending_history_line = claim_pending_history_line;
  ccl_host.replace_history_line = replace_history_line;
  ccl_host.set_cursor_busy = set_cursor_busy;
  ccl_host.drop_history_line = drop_history_line;
  ccl_host.load_stroke_font = gfx_load_stroke_font;
  ccl_prompt_function = console_prompt;
  ccl_tool_folder = ConvertToMultibyte(GetModuleDirectory());

  preference_effects.apply_switch_preference = apply_switch_preference;
  preference_effects.update_recent_file_menu = update_recent_file_menu;
  default_log_file_name = std::string(program_hooks.app_prefix) + "log.txt";
  set_report_sink(text_output_sink());
  connect_text_output();
  install_window_hooks();
  install_sheet_level_actions();
  gfx_install_services();
  install_raytrace_services();
  install_help();
  install_button_bar();
}

void close_splash() {}

void startup_error_box(const std::string& text) {
  platform::message_box(platform::no_window, text, program_hooks.program_title,
                        {platform::Buttons::ok, platform::Icon::none, 0});
}
