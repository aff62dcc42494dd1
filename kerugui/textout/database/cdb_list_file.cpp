// Column command T: a column takes its choices from a list file, a ".cdb" file in the
// private folder's cdb/Lists whose every column carries a choice line. The user picks one
// of the file's columns of the same type as the column.

#include <algorithm>

#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/database/cdb_commands.h"
#include "textout/textout.h"

namespace {

constexpr int descriptor_list_column = 114;

// The first line of a list file: a table header whose formats all carry "t" (as many "t"
// as "%"). Anything else is no list file, and is never imported as plain text.
int check_header(const std::string& path) {
  std::string text;
  const int refused = read_user_file(path, text);
  if (refused != 0 || text.empty()) {
    msg_format(refused ? refused : msg_cannot_open_file, {message_arg(path)});
    return status_prepared;
  }
  const std::string line = text.substr(0, text.find('\n'));
  const auto percents = std::count(line.begin(), line.end(), '%');
  if (percents == 0 || line.find("cdb") != 8 || std::count(line.begin(), line.end(), 't') != percents) {
    return cdb_list_file_inconsistent;
  }
  return 0;
}

// The code part of the longest choice entry.
int longest_code(const cdb_table& t, const std::string& choices) {
  std::size_t longest = 0;
  for (const std::string& entry : cdb_split_line(choices, t.field_delimiter)) {
    longest = std::max(longest, entry.substr(0, entry.find(t.choice_separator)).size());
  }
  return static_cast<int>(longest);
}

// A column grown to fit its codes keeps the conversion of its type.
void widen(cdb_column& column, int width) {
  column.width = width;
  switch (column.type) {
    case cdb_text: column.shown_format = column.format = column.alt_format = cdb_text_format(width); break;
    case cdb_real: cdb_make_real_formats(column, width, column.precision); break;
    default:
      column.shown_format = cdb_text_format(width);
      column.format = column.alt_format = "%" + std::to_string(width) + "d";
  }
}

}  // namespace

std::vector<int> cdb_list_file_columns(int type) {
  std::vector<int> found;
  for (int j = 0; j < cdb.list_file.column_count(); ++j) {
    if (cdb.list_file.columns[j].type == type) found.push_back(j);
  }
  return found;
}

int cdb_choices_from_list_file(int c) {
  std::string path;
  if (const int status = cdb_choose_file(false, private_directory + "/cdb/Lists", {}, path); status != 0) {
    return status;
  }
  if (const int status = check_header(path); status != 0) return status;
  cdb_table list;
  if (const int status = cdb_read_table(path, list); status != 0) return status;
  cdb.list_file = std::move(list);
  cdb_table& t = cdb.table;
  cdb_column& column = t.columns[c];
  const std::vector<int> offered = cdb_list_file_columns(column.type);
  if (offered.empty()) return cdb_no_list_column;
  int j = 0;
  if (const int status = cdb_prompt_int(descriptor_list_column, j); status != 0) return status;
  if (std::find(offered.begin(), offered.end(), j) == offered.end()) return cdb_out_of_range;
  const std::string choices = std::string(1, t.field_delimiter) + cdb.list_file.columns[j].choices;
  column.choices = choices;
  if (const int w = longest_code(t, choices); w > column.width) widen(column, std::min(w, cdb_max_width));
  msg_box(msg_choices_set, {message_arg(column.name)});
  return 0;
}
