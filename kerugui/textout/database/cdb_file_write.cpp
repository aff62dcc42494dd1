// Writing a table as a ".cdb" file, and the change test against the text last read or
// saved.

#include <cerrno>

#include "Platform/SaveFile.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/database/cdb_table.h"
#include "textout/file_dialog.h"
#include "textout/textout.h"

namespace {

std::string header_line(const cdb_table& t) {
  std::string line{t.field_delimiter, t.choice_separator};
  line += t.show_bars ? 'l' : '.';
  line += t.show_row_numbers ? 'b' : '.';
  line += t.callback_on ? 'c' : '.';
  line += t.locked ? 'k' : '.';
  line += t.keep_changes ? 'v' : '.';
  line += t.list_column != 0 ? static_cast<char>('0' + t.list_column) : '.';
  line += "cdb" + std::to_string(t.shown_rows);
  for (const cdb_column& column : t.columns) line += cdb_column_spec(column);
  return line;
}

}  // namespace

std::string cdb_file_text(const cdb_table& t) {
  std::string text = header_line(t) + '\n';
  const char d = t.field_delimiter;
  for (const cdb_column& column : t.columns) {
    if (column.choices.empty()) continue;
    text.append(column.choices, column.choices[0] == d ? 1 : 0);
    text += '\n';
  }
  text += t.callback_name;
  text += d;
  for (const std::string& label : t.button_labels) {
    text += label;
    text += d;
  }
  text += t.end_text;
  text += '\n';
  if (!t.columns.empty()) {
    for (int c = 0; c < t.column_count(); ++c) {
      if (c > 0) text += d;
      text += t.columns[c].name;
    }
    text += '\n';
  }
  // The rows into room made once for all of them.
  std::size_t bound = 0;
  for (int r = 0; r < t.row_count(); ++r) bound += cdb_row_size_bound(t, r) + 1;
  const std::size_t start = text.size();
  text.resize(start + bound);
  char* at = text.data() + start;
  for (int r = 0; r < t.row_count(); ++r) {
    at = cdb_write_row_line(at, t, r);
    *at++ = '\n';
  }
  text.resize(static_cast<std::size_t>(at - text.data()));
  return text;
}

bool cdb_table_changed() {
  if (!cdb_loaded()) return false;
  const std::string text = cdb_file_text(cdb.table);
  // Writing the very bytes the file was read from would save nothing, whatever form they
  // were in. Otherwise a file not in the writer's form (other number texts, blanks, CRLF)
  // is judged by what the table read from it writes, found once.
  if (text == cdb.saved_text) return false;
  if (!cdb.saved_text_is_file) return true;
  cdb.saved_text = cdb_text_as_read(std::move(cdb.saved_text));
  cdb.saved_text_is_file = false;
  return text != cdb.saved_text;
}

int cdb_write_file(std::string* failure) {
  if (shipped_file_kept(cdb.file_name)) return status_cancelled;
  std::string text = cdb_file_text(cdb.table);
  if (platform::save_file(cdb.file_name, text)) {
    cdb.saved_text = std::move(text);
    cdb.saved_text_is_file = false;
    return 0;
  }
  const std::string reason = write_failure_reason(cdb.file_name, errno);
  if (failure) *failure = reason;
  msg_format(msg_cannot_write_file, {message_arg(cdb.file_name), message_arg(reason)});
  return status_prepared;
}
