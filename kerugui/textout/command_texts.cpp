// Texts that the definitions attach to a command, the button line of an open spreadsheet
// level, the spreadsheet's title with its help topic, and the names of database files.

#include <string>
#include <string_view>

#include "ccl/ccl.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/textout.h"
#include "base/base.h"

int sheet_help_topic = -1;

namespace {

constexpr int link_bit = 0x80;
constexpr int label_field_code = 0x8000;
constexpr int push_button_bits = 0x6000;
constexpr int no_help_topic = 8191;

void print_piece(std::string_view text) { print_text(std::string(text).c_str()); }

// A line of a linked text: the part before a run of trailing "#" is a field, the run is not.
void print_linked_line(std::string_view line) {
  const std::size_t last = line.find_last_not_of('#');
  const std::string_view body = last == std::string_view::npos ? std::string_view{} : line.substr(0, last + 1);
  if (!body.empty()) {
    begin_output_field(label_field_code, 0);
    print_piece(body);
  }
  if (body.size() < line.size()) print_piece(line.substr(body.size()));
}

}  // namespace

int print_command_text(char key1, char key2, int linked) {
  if (ctable_command < 0) return 0;
  const int bit = ctable_record[0] & link_bit;
  if (linked != 0 && bit == 0) return 0;
  const char* text = command_text_by_key(key1, key2);
  if (!text || !*text) return bit;
  if (linked == 0) {
    print_text(text);
    return bit;
  }
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    print_linked_line(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    print_newline();
    rest.remove_prefix(end + 1);
  }
  return bit;
}

int print_level_menu_bar() {
  if (sheet_level <= 0 || sheet_level > sheet_level_limit) return 0;
  const sheet_level_record& level = sheet_levels[static_cast<std::size_t>(sheet_level)];
  if (level.menu_item_count <= 0) return 0;
  print_command_text(']', '\\', 0);
  for (int i = 0; i < level.menu_item_count && i < sheet_menu_item_limit; ++i) {
    claim_output_line();
    begin_output_field(level.menu_codes[static_cast<std::size_t>(i)] | push_button_bits, i);
    msg_print(level.menu_messages[static_cast<std::size_t>(i)]);
    print_text(" ");
    print_command_text(']', static_cast<char>(i), 0);
  }
  flush_output_line();
  return 0;
}

void set_spreadsheet_title(int topic, int title) {
  if (sheet_help_topic >= 0) return;
  const char* text = msg_lookup(title, nullptr);
  set_spreadsheet_title_text(topic, text ? text : "");
}

void set_spreadsheet_title_text(int topic, const std::string& title) {
  if (sheet_help_topic >= 0) return;
  set_level_title(title);
  sheet_help_topic = topic < 0 ? -topic : topic == 0 ? no_help_topic : 0;
}

void set_level_title(const std::string& title) {
  sheet_levels[static_cast<std::size_t>(sheet_level)].title = title;
  if (textout_hooks.set_window_slot_title) textout_hooks.set_window_slot_title(3, title.c_str());
}

std::string sheet_level_titles() {
  std::string caption;
  for (int k = sheet_level; k >= 1; --k) {
    const std::string& title = sheet_levels[static_cast<std::size_t>(k)].title;
    if (title.empty()) continue;
    caption += (caption.empty() ? "" : " < ") + title;
  }
  return caption;
}

int cdb_path(std::string& name, std::string& out) {
  for (char& c : name) c = c == '\\' ? '/' : c;
  if (!name.empty() && name[0] == '/') {
    out = name;
    return 1;
  }
  out = private_directory + "/cdb/" + name;
  return 0;
}
