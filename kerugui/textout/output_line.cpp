// The one output line of the program: assembled character by character with a map of the
// clickable fields on it, and handed to a text area when it ends.

#include <cctype>
#include <cstring>

#include "ccl/ccl.h"
#include "textout/text_area.h"
#include "textout/textout.h"
#include "textout/textout_state.h"

int output_window = 1;
int current_text_window = 1;
int echo_pending = 0;

namespace {

constexpr int max_line_width = output_line_size - 1;
constexpr int text_window_map_bytes = 60;
constexpr int sheet_map_bytes = 240;
constexpr int before_main_loop_width = 128;
constexpr int link_code = 0x4000;
constexpr int unknown_link_code = 0x4001;
constexpr int argument_id_base = 0x4000;
constexpr int argument_id_step = 0x400;

char output_line[output_line_size];
unsigned char output_line_fields[256];
int output_line_window = 1;
int output_column = 0;
int line_width = before_main_loop_width;
int field_open = 0;
int field_map_length = 0;

int map_capacity(int window) {
  if (window == 1 || window == 2) return text_window_map_bytes;
  if (window == 3 || window == 4) return sheet_map_bytes;
  return 0;
}

int width_of(int window) {
  if (window == 5) return 0;
  if (!main_loop_running()) return before_main_loop_width;
  const text_area* a = area_record(window);
  const int width = a && a->line_length > 0 ? a->line_length : before_main_loop_width;
  return width < max_line_width ? width : max_line_width;
}

void open_field(int code, int id) {
  output_line_fields[field_map_length] = static_cast<unsigned char>(code >> 8);
  output_line_fields[field_map_length + 1] = static_cast<unsigned char>(code);
  output_line_fields[field_map_length + 2] = static_cast<unsigned char>(id >> 8);
  output_line_fields[field_map_length + 3] = static_cast<unsigned char>(id);
  output_line_fields[field_map_length + 4] = static_cast<unsigned char>(output_column);
  field_map_length += 5;
  field_open = 1;
}

void close_field() {
  if (!field_open) return;
  output_line_fields[field_map_length++] = static_cast<unsigned char>(output_column);
  field_open = 0;
}

bool map_has_room() { return field_map_length + 6 <= map_capacity(output_line_window); }

void put_char(char c) {
  if (output_column >= line_width) end_output_line();
  output_line[output_column++] = c;
}

void put_blanks(int n) {
  for (int k = 0; k < n; ++k) output_line[output_column++] = ' ';
}

// The command number of the name of an @(name) escape, or -1: leading blanks skipped, then
// an identifier of at most 47 characters and nothing else.
int link_target(std::string_view name) {
  std::size_t k = 0;
  while (k < name.size() && static_cast<unsigned char>(name[k]) <= 32) ++k;
  name.remove_prefix(k);
  if (name.empty() || name.size() > ccl_max_name_length) return -1;
  if (name[0] != '_' && !std::isalpha(static_cast<unsigned char>(name[0]))) return -1;
  char lowered[ccl_max_name_length + 1];
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c != '_' && !std::isalnum(c)) return -1;
    lowered[i] = static_cast<char>(std::tolower(c));
  }
  lowered[name.size()] = '\0';
  return find_name_id(ccl_name_index, lowered);
}

// The number of blanks of a "\n" escape at text[k] (the backslash), with the length of the
// digits; 0 when the backslash is an ordinary character.
int blank_escape(std::string_view text, std::size_t k, std::size_t& digits) {
  digits = 0;
  int n = 0;
  while (k + 1 + digits < text.size() && std::isdigit(static_cast<unsigned char>(text[k + 1 + digits]))) {
    n = n * 10 + (text[k + 1 + digits] - '0');
    ++digits;
    if (n > line_width) return 0;
  }
  return n >= 1 && n <= line_width ? n : 0;
}

}  // namespace

void claim_output_line() {
  if (output_window == output_line_window) return;
  if (output_column > 0) end_output_line();
  field_open = 0;
  field_map_length = 0;
  output_line_window = output_window;
  line_width = width_of(output_window);
}

void output_text(std::string_view text, int interpret) {
  claim_output_line();
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (interpret && c == '\\') {
      std::size_t digits = 0;
      const int n = blank_escape(text, k, digits);
      if (n > 0) {
        if (output_column + n - 1 >= line_width) end_output_line();
        put_blanks(n);
        k += digits;
        continue;
      }
    } else if (interpret && c == '@' && output_window != 3 && output_window != 4) {
      if (field_open) {
        close_field();
        if (output_column >= line_width) end_output_line();
        continue;
      }
      const std::size_t close =
          k + 1 < text.size() && text[k + 1] == '(' ? text.find(')', k + 2) : std::string_view::npos;
      if (close != std::string_view::npos && map_has_room()) {
        const int id = link_target(text.substr(k + 2, close - k - 2));
        if (id >= 0) {
          open_field(link_code, id);
        } else {
          open_field(unknown_link_code, 1);
        }
        k = close;
        continue;
      }
    }
    if (c == '\t') {
      if (output_column + 3 >= line_width) end_output_line();
      put_blanks(4);
    } else if (c == '\n') {
      end_output_line();
    } else if (static_cast<unsigned char>(c) >= 32 && c != 127) {
      put_char(c);
    }
  }
  close_field();
}

void end_output_line() {
  const int o = output_line_window;
  output_line[output_column] = '\0';
  close_field();
  const bool text_window = o == 1 || o == 2;
  const bool shown = output_text_on() && output_enabled_on() && !redraw_running();
  if (main_loop_running() && (o > 2 || o == 0 || shown))
    add_area_line(o, field_map_length, output_line, output_line_fields);
  if (text_window && shown && textout_hooks.console_output) textout_hooks.console_output(output_line);
  output_column = 0;
  field_map_length = 0;
  if (o != current_text_window) return;
  if (output_log_on() && output_enabled_on() && !redraw_running()) write_output_file_line(output_line);
  end_value_row();
}

void flush_output_line() {
  if (output_column > 0) end_output_line();
}

void begin_output_field(int code, int id) {
  // The field belongs to the command's output, below the echo of its line.
  apply_echo_rule();
  claim_output_line();
  if (field_open || !map_has_room()) return;
  open_field(code, id);
}

void begin_argument_field(int code, int item, int argument) {
  begin_output_field(code, argument_id_base + argument * argument_id_step + item);
}

void discard_output_line() {
  output_column = 0;
  field_open = 0;
  field_map_length = 0;
}

bool field_is_open() { return field_open != 0; }
bool line_map_has_room() { return map_has_room(); }

void reset_output_line() {
  output_window = 1;
  current_text_window = 1;
  echo_pending = 0;
  output_line_window = 1;
  output_column = 0;
  line_width = before_main_loop_width;
  field_open = 0;
  field_map_length = 0;
}
