// The one table and its state: loading flags, the shown-column bookkeeping, releasing, and
// the questions the database asks the user.

#include "Platform/MessageBox.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/database/cdb_sheet.h"
#include "textout/database/cdb_table.h"
#include "textout/textout.h"

cdb_state cdb;
cdb_questions cdb_ask;

namespace {

constexpr int sheet_width = 74;

const char* msg_text_or_empty(int n) {
  const char* text = msg_lookup(n, nullptr);
  return text ? text : "";
}

int run_time_prompt_int(int descriptor, int& answer) {
  ccl_value v;
  if (const int status = ccl_prompt_argument(descriptor, v); status != 0) return status;
  answer = v.type == ccl_type_double ? static_cast<int>(v.value.d) : v.value.i;
  return 0;
}

int run_time_prompt_text(int descriptor, std::string& answer) {
  ccl_value v;
  if (const int status = ccl_prompt_argument(descriptor, v); status != 0) return status;
  answer = text_of(&v);
  return 0;
}

int platform_yes_no_cancel(const std::string& text) {
  // Its yes saves over the table's file and its No drops the table's changes: with no one
  // there to answer, Cancel keeps both.
  platform::BoxStyle style{platform::Buttons::yes_no_cancel, platform::Icon::question, 0};
  style.loses_data = true;
  style.yes_writes_file = true;
  const int answer = platform::message_box(platform::no_window, text, ccl_host.program_title, style);
  if (answer == platform::answer_yes) return 1;
  if (answer == platform::answer_no) return 0;
  return status_cancelled;
}

}  // namespace

int cdb_prompt_int(int descriptor, int& answer) {
  return (cdb_ask.prompt_int ? cdb_ask.prompt_int : run_time_prompt_int)(descriptor, answer);
}

int cdb_prompt_text(int descriptor, std::string& answer) {
  return (cdb_ask.prompt_text ? cdb_ask.prompt_text : run_time_prompt_text)(descriptor, answer);
}

int cdb_question(int message, const std::string& argument) {
  const std::string text = format_message(msg_text_or_empty(message), {message_arg(argument)});
  return (cdb_ask.yes_no_cancel ? cdb_ask.yes_no_cancel : platform_yes_no_cancel)(text);
}

bool cdb_callback_callable(const std::string& name) {
  if (name.size() > ccl_max_name_length || !ccl_is_name(name)) return false;
  const int id = ccl_find_command(name.c_str());
  return id >= 0 && (id & ccl_function_id) != 0;
}

bool cdb_loaded() { return (cdb.status & cdb_status_loaded) != 0; }

void cdb_refresh_shown_columns(cdb_table& t, bool set_current) {
  int k = 0;
  for (int i = 0; i < t.column_count(); ++i) {
    if (t.columns[i].hidden) continue;
    t.columns[k].show_shift = i - k;
    t.columns[i].hide_shift = i - k;
    ++k;
  }
  int sum = 0;
  t.scroll_last_column = 0;
  for (int i = t.column_count() - 1; i >= 0; --i) {
    if (t.columns[i].hidden) continue;
    sum += t.columns[i].width + 1;
    if (sum > sheet_width) {
      t.scroll_last_column = i + 1;
      break;
    }
  }
  int leading_hidden = 0;
  while (leading_hidden < t.column_count() && t.columns[leading_hidden].hidden) ++leading_hidden;
  t.first_visible_column = leading_hidden;
  if (set_current) cdb.leftmost_column = leading_hidden;
}

void cdb_release_table() {
  cdb.table = cdb_table{};
  cdb.saved_text = std::string();
  cdb.saved_text_is_file = false;
  cdb_clear_row_clipboard();
  cdb_clear_column_clipboard();
  cdb.status &= ~cdb_status_loaded;
  ccl_flag_clear(flag_database_loaded);
}

void cdb_reset() {
  cdb_release_table();
  cdb = cdb_state{};
  cdb_ask = cdb_questions{};
  cdb_sort_case_sensitive = false;
  cdb_reset_sheet_events();
}
