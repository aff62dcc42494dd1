// Writing a table as a ".cdb" file, and the CRC of that text by which a changed table is
// told from the one read or saved.

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "ccl/ccl_values.h"
#include "textout/database/cdb_table.h"
#include "textout/textout.h"

namespace {

constexpr int msg_cannot_write = -92;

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

// Writes the text to a new file beside the target and renames it over the target, so that
// a failed write leaves the old file whole.
bool write_atomically(const std::string& path, const std::string& text) {
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    std::remove(temporary.c_str());
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0 &&
                       fsync(fileno(file)) == 0;
  const bool closed = std::fclose(file) == 0;
  std::error_code error;
  if (written && closed) {
    std::filesystem::permissions(temporary, std::filesystem::perms(0644), error);
    std::filesystem::rename(temporary, path, error);
    if (!error) return true;
  }
  std::remove(temporary.c_str());
  return false;
}

}  // namespace

std::string cdb_file_text(const cdb_table& t) {
  std::string text = header_line(t) + '\n';
  const char d = t.field_delimiter;
  for (const cdb_column& column : t.columns) {
    if (column.choices.empty()) continue;
    text += column.choices[0] == d ? column.choices.substr(1) : column.choices;
    text += '\n';
  }
  text += t.callback_name;
  text += d;
  for (const std::string& label : t.button_labels) text += label + d;
  text += t.end_text + '\n';
  if (!t.columns.empty()) {
    for (int c = 0; c < t.column_count(); ++c) {
      if (c > 0) text += d;
      text += t.columns[c].name;
    }
    text += '\n';
  }
  for (int r = 0; r < t.row_count(); ++r) text += cdb_row_line(t, r) + '\n';
  return text;
}

uint16_t cdb_compute_crc() {
  cdb.crc = cdb_crc16(cdb_file_text(cdb.table));
  return cdb.crc;
}

bool cdb_table_changed() { return cdb_loaded() && cdb_compute_crc() != cdb.crc_at_load; }

int cdb_write_file() {
  const std::string text = cdb_file_text(cdb.table);
  cdb.crc = cdb_crc16(text);
  if (write_atomically(cdb.file_name, text)) return 0;
  msg_format(msg_cannot_write, {message_arg(cdb.file_name)});
  return ccl_status_prepared;
}
