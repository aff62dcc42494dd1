// The text output's place in the program: the report sink it implements, its entries in the
// run time's host record, its built-ins, and its reset.

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "Platform/Application.h"
#include "Platform/MessageBox.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/database/cdb_table.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/text_area.h"
#include "textout/browse_list.h"
#include "textout/textout.h"
#include "textout/textout_state.h"

textout_shell_hooks textout_hooks;

namespace {

constexpr int slot_text_value = 12;
constexpr int slot_text_lines = 13;
constexpr int slot_history = 29;
constexpr int slot_output_file_reset = 30;
constexpr int cmd_text_value_at = 10;
constexpr int cmd_text_value_rows = 11;
constexpr int cmd_text_value_rows_used = 12;
constexpr int cmd_history_list = 96;
constexpr int cmd_output_file_reset = 98;
constexpr int cmd_history_clear = 107;

int text_value_builtin() {
  const int slot = ccl_command == cmd_text_value_at ? argument_int(1) - 1 : ccl_command;
  ccl_return_double(text_value(argument_int(0), slot));
  return 0;
}

int text_lines_builtin() {
  if (ccl_command == cmd_text_value_rows) ccl_return_int(text_value_rows());
  else if (ccl_command == cmd_text_value_rows_used) ccl_return_int(text_value_rows_used());
  else ccl_return_int(text_window_capacity);
  return 0;
}

int history_builtin() {
  if (ccl_command == cmd_history_clear) clear_command_history();
  else if (ccl_command == cmd_history_list) list_command_history();
  return 0;
}

int output_file_reset_builtin() {
  if (ccl_command != cmd_output_file_reset || log_file_name.empty()) return 0;
  if (output_file_open()) {
    if (open_output_file(log_opening::emptied)) return 0;
    // The log stops without a file: say so rather than report success.
    ccl_error_subject = log_file_name;
    return msg_cannot_open_file;
  }
  std::error_code error;
  if (std::filesystem::exists(log_file_name, error) && !std::filesystem::remove(log_file_name, error)) {
    return status_cannot_delete;
  }
  return 0;
}

const char* message_text(int n) { return msg_lookup(n, nullptr); }
void recorded_number(double x, int kind) {
  if (kind == 1) print_number_exp(x);
  else print_number(x);
}
std::string number_text(double x, int style, int kind) { return format_number(x, style, kind); }

int auto_confirm_mode = 0;

bool ok_cancel_box(const char* text, bool loses_data) {
  const platform::BoxStyle style{platform::Buttons::ok_cancel, platform::Icon::question, 0, loses_data};
  return platform::message_box(platform::no_window, text, program_name, style) == platform::answer_ok;
}

// Headless the box takes the next scripted box answer, else its default button (OK), so a
// batch run never waits.
bool question(const char* text) {
  if (auto_confirm_mode != 0) {
    print_formatted("%s: Auto complete confirm(%d)\n\n", text, auto_confirm_mode);
    return auto_confirm_mode == 1;
  }
  return ok_cancel_box(text, false);
}

// The auto-confirm mode answers only plain questions: this one always asks, and headless
// with nothing scripted it takes Cancel.
bool loss_question(const char* text) { return ok_cancel_box(text, true); }

int text_box(const char* text) {
  return platform::message_box(platform::no_window, text, ccl_host.program_title,
                               {platform::Buttons::ok, platform::Icon::error, 0});
}

constexpr report_sink text_sink = {
    print_vformatted, msg_print,           msg_format,  msg_box,  msg_confirm, message_text, print_number_styled,
    recorded_number,  record_number_field, number_text, text_box, question,    loss_question};
std::string format_number_full(double x) { return format_number(x, 2, 0); }
void console_line(const char* line) { platform::console_output(line); }

}  // namespace

const report_sink& text_output_sink() { return text_sink; }

void set_auto_confirm_mode(int mode) {
  if (mode >= 0 && mode <= 3) auto_confirm_mode = mode;
}

void connect_text_output() {
  ccl_host.report_command_status = report_command_status;
  ccl_host.prepared_message = prepared_message;
  ccl_host.submit_current_command = submit_current_command;
  ccl_keep_prompted_answer = append_prompted_arguments;
  ccl_host.format_number_full = format_number_full;
  if (platform::is_headless()) textout_hooks.console_output = console_line;
}

void register_textout_builtins() {
  ccl_builtin_table[slot_text_value] = &text_value_builtin;
  ccl_builtin_table[slot_text_lines] = &text_lines_builtin;
  ccl_builtin_table[slot_history] = &history_builtin;
  ccl_builtin_table[slot_output_file_reset] = &output_file_reset_builtin;
  register_database_builtins();
  register_sheet_builtins();
}

void reset_text_output() {
  textout_hooks = {};
  reset_output_line();
  reset_print_entries();
  reset_value_table();
  reset_message_prints();
  reset_command_history();
  reset_text_areas();
  reset_text_window_mouse();
  menu_text_window = 0;
  cdb_reset();
  reset_sheet_levels();
  reset_browse_list();
  sheet_help_topic = -1;
}
