// Creating, opening, saving and closing the table, the sheet's menu actions, and the
// choice of a ".cdb" file as a source of choice lists. A save never loses the file on
// disk: the new text goes to a temporary file beside it that replaces it whole.

#include <filesystem>

#include "Platform/CommonDialogs.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/database/cdb_commands.h"
#include "textout/database/cdb_sheet.h"
#include "textout/file_dialog.h"
#include "textout/textout.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* template_name = "_dbtemplate.cdb";
constexpr const char* default_callback = "dbcb_default";
constexpr int database_kind = 4;
constexpr int descriptor_open_types = 124;
constexpr int descriptor_save_types = 125;
constexpr int descriptor_open_filters = 126;
constexpr int descriptor_save_filters = 127;
constexpr int msg_open_title = -263;
constexpr int msg_save_title = -264;
constexpr int msg_table_summary = -266;
constexpr int msg_save_changes = -282;
constexpr int msg_not_found = -285;
constexpr int descriptor_move_to_column = 115;
constexpr int descriptor_select_columns = 121;

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string with_extension(std::string path) {
  if (base_name(path).find('.') == std::string::npos) path += ".cdb";
  return path;
}

const std::string& database_folder() {
  if (cdb.folder.empty()) cdb.folder = private_directory + "/cdb";
  return cdb.folder;
}

std::string message_text(int n) {
  const char* text = msg_lookup(n, nullptr);
  return text ? text : "";
}

void set_sheet_title() { set_level_title(cdb_sheet_title()); }

int choose_file(platform::FileDialogRequest::Mode mode, std::string& path) {
  return cdb_choose_file(mode == platform::FileDialogRequest::Mode::save, database_folder(), base_name(cdb.file_name),
                         path);
}

// The change question before another table replaces this one: 0 to go on, else a status.
int settle_changes() {
  if (!cdb_table_changed()) return 0;
  const int answer = cdb_question(msg_save_changes, base_name(cdb.file_name));
  if (answer == 1) return cdb_save_command();
  return answer == 0 ? 0 : status_cancelled;
}

void show_new_table() {
  const std::string& callback = cdb.table.callback_name;
  if (!callback.empty() && !cdb_callback_callable(callback))
    msg_box(cdb_callback_not_callable, {message_arg(callback)});
  if (!cdb_sheet_open()) return;
  cdb.status |= cdb_status_sheet_open;
  set_sheet_title();
  cdb_redraw_sheet();
}

// Reads another table; a file that fails leaves the table and its name as they were.
int read_and_show(const std::string& path) {
  const std::string previous = cdb.file_name;
  cdb.file_name = path;
  if (const int status = cdb_read_file(); status != 0) {
    cdb.file_name = previous;
    return status;
  }
  show_new_table();
  return 0;
}

int switch_option(bool& option, int status_bit) {
  option = !option;
  if (status_bit) cdb.status = option ? cdb.status | status_bit : cdb.status & ~status_bit;
  return 0;
}

int move_to_column() {
  int c = 0;
  if (cdb_prompt_int(descriptor_move_to_column, c) != 0 || c < 0 || c >= cdb.table.column_count()) {
    cdb.leftmost_column = cdb.table.first_visible_column;
  } else {
    cdb.leftmost_column = std::min(c + cdb.table.columns[c].show_shift, cdb.table.column_count() - 1);
  }
  return 0;
}

int select_columns() {
  for (;;) {
    int answer = 0;
    if (cdb_prompt_int(descriptor_select_columns, answer) != 0 || answer == -1) break;
    if (answer == -2 || answer == -3) {
      for (cdb_column& column : cdb.table.columns) column.hidden = answer == -3;
    } else if (answer >= 0 && answer < cdb.table.column_count()) {
      cdb.table.columns[answer].hidden = !cdb.table.columns[answer].hidden;
    }
  }
  cdb_refresh_shown_columns(cdb.table, false);
  return 0;
}

int run_user_procedure(int action) {
  static const std::pair<int, const char*> procedures[] = {{51, "dbnew"}, {52, "dbope"}, {53, "dbsav"}, {54, "dbsva"},
                                                           {62, "dbcbn"}, {63, "dbcbf"}, {64, "dbtit"}, {66, "dbsid"}};
  for (const auto& [number, name] : procedures) {
    if (number == action) return ccl_execute_string(name, 0);
  }
  return 0;
}

}  // namespace

std::string cdb_sheet_title() {
  return format_message(message_text(msg_database_sheet_title), {message_arg(base_name(cdb.file_name))});
}

int cdb_choose_file(bool save, const std::string& folder, const std::string& file_name, std::string& path) {
  file_prompt prompt{database_kind,
                     save ? file_dialog_save : file_dialog_open,
                     save ? descriptor_save_types : descriptor_open_types,
                     save ? descriptor_save_filters : descriptor_open_filters,
                     message_text(save ? msg_save_title : msg_open_title),
                     folder,
                     file_name,
                     false};
  const int status = file_dialog(prompt);
  if (status == file_dialog_cancelled) return status_cancelled;
  if (status == msg_template_refused) ccl_error_subject = template_name;
  if (status != 0) return status;
  path = prompt.file;
  return 0;
}

int cdb_new_or_open(const std::string& name) {
  if (cdb_loaded()) {
    if (const int status = settle_changes(); status != 0) return status;
  }
  std::string path;
  if (!name.empty()) {
    std::string given = name;
    cdb_path(given, path);
    path = with_extension(path);
  } else if (const int status = choose_file(platform::FileDialogRequest::Mode::open, path); status != 0) {
    return status;
  }
  return read_and_show(path);
}

int cdb_open_file(const char* path) {
  if (cdb_loaded()) {
    if (const int status = settle_changes(); status != 0) return status;
  }
  std::error_code error;
  if (!path || !fs::exists(path, error)) {
    msg_format(msg_cannot_open_file, {message_arg(path ? path : "")});
    return status_prepared;
  }
  return read_and_show(path);
}

int cdb_save_command() {
  if (!cdb_loaded()) return 0;
  if (base_name(cdb.file_name) == template_name) return cdb_save_as_command();
  return cdb_write_file();
}

int cdb_save_as_command() {
  if (!cdb_loaded()) return 0;
  std::string path;
  if (const int status = choose_file(platform::FileDialogRequest::Mode::save, path); status != 0) return status;
  // The table's own file is the one a save replaces; any other is not lost unasked.
  if (path != cdb.file_name && replace_declined(path)) return status_cancelled;
  const std::string previous = cdb.file_name;
  cdb.file_name = path;
  if (const int status = cdb_write_file(); status != 0) {
    cdb.file_name = previous;
    return status;
  }
  database_folder();
  set_sheet_title();
  return 0;
}

namespace {

// The change question before the table goes, closed or with the program: 0 to go on, else a
// status that keeps the table. Ask before anything is written: No leaves the file exactly as
// it was. The table's own keep-changes option is part of what it writes, so whether it
// answers unasked is passed in and never switched on the table: switching it would itself
// make a table opened and left alone count as changed.
int settle_before_release(bool save_unasked) {
  if (!cdb_table_changed()) return 0;
  const int answer = save_unasked ? 1 : cdb_question(msg_save_changes, base_name(cdb.file_name));
  if (answer == status_cancelled) return status_cancelled;
  if (answer == 1) {
    std::string failure;
    int status = cdb_write_file(&failure);
    // A shipped file the user keeps, like one that cannot be written, leaves the table to be
    // saved under another name.
    if (status != 0 && status != status_cancelled)
      msg_box(msg_cannot_write_file, {message_arg(cdb.file_name), message_arg(failure)});
    if (status != 0) status = cdb_save_as_command();
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace

int cdb_close_command(int keep_changes) {
  if (!cdb_loaded()) return 0;
  // The argument is written with a changed table only: on its own it is no edit.
  if (cdb_table_changed()) cdb.table.keep_changes = keep_changes != 0;
  if (const int status = settle_before_release(keep_changes != 0); status != 0) return status;
  cdb_release_table();
  return 0;
}

int cdb_changes_settled_at_exit() {
  if (!cdb_loaded()) return 0;
  // An earlier db_close that kept its changes unasked does not decide for the exit.
  return settle_before_release(false);
}

int cdb_menu_action_command(int action) {
  cdb.menu_action = action;
  cdb_table& t = cdb.table;
  int status = 0;
  switch (action) {
    case 55: status = move_to_column(); break;
    case 56:
      for (cdb_column& column : t.columns) column.hidden = false;
      cdb_sheet_reset_rows();
      cdb_refresh_shown_columns(t, true);
      break;
    case 57: t.shown_rows = t.row_count(); break;
    case 58:
      switch_option(t.callback_on, cdb_status_callback);
      if (t.callback_on && t.callback_name.empty()) t.callback_name = default_callback;
      break;
    case 59: switch_option(t.show_bars, 0); break;
    case 60: switch_option(t.show_row_numbers, 0); break;
    case 61: switch_option(t.locked, cdb_status_locked); break;
    case 65: status = select_columns(); break;
    case 67:
      msg_box(msg_table_summary, {t.shown_rows, t.row_count(), t.list_column + 1, t.column_count(),
                                  message_arg(t.callback_name), message_arg(cdb.file_name)});
      break;
    default: status = run_user_procedure(action);
  }
  if (status == 0) cdb_redraw_sheet();
  return status;
}

int cdb_resolve_path(const std::string& given, int column) {
  std::string name = given;
  std::string path;
  const bool absolute = cdb_path(name, path) != 0;
  path = with_extension(path);
  std::error_code error;
  if (!fs::exists(path, error) && !absolute) path = with_extension(public_directory + "/cdb/" + name);
  if (!fs::exists(path, error)) {
    msg_format(msg_not_found, {message_arg(name)});
    return status_prepared;
  }
  cdb.list_source_path = path;
  cdb.list_source_column = std::max(column, 0);
  return 0;
}
