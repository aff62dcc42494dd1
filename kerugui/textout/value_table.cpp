// Numbers printed in the text windows are remembered by value row and slot, so that a click
// can reuse one and procedures can read printed results back (slots 12 and 13).

#include <array>
#include <cstring>

#include "ccl/ccl.h"
#include "textout/text_area.h"
#include "textout/textout.h"
#include "textout/textout_state.h"

namespace {

constexpr int rows = text_window_capacity;
constexpr int slots = 10;
constexpr char zero_mark[] = "\\5--\\4";
constexpr char zero_mark_five[] = "\\6--\\3";
constexpr char zero_text[] = "   0.0\\5";
constexpr char zero_text_five[] = "    0.0\\4";
constexpr int msg_advance_beyond_rows = -3820;

struct value_rows {
  int current_value_row = 0;
  int value_rows_used = 0;
  int value_row_base = 0;
  int line_value_slot = -1;
  int saved_value_row = 0;
  int saved_value_base = 0;
};

// Zeros from the start without a write: the pages of the 640 KB are touched only as numbers
// are stored, not at every start.
std::array<double, 2 * rows * slots> text_values{};
value_rows windows[2];

value_rows& current_rows() { return windows[current_text_window == 2 ? 1 : 0]; }

double& value_at(int row, int slot) {
  const int w = current_text_window == 2 ? 1 : 0;
  return text_values[(static_cast<std::size_t>(w) * rows + static_cast<std::size_t>(row)) * slots +
                     static_cast<std::size_t>(slot)];
}

// Stores x in the next slot of the current line; true when it was stored.
bool store_value(double x) {
  value_rows& r = current_rows();
  if (output_window != current_text_window || !output_enabled_on() || r.line_value_slot >= slots - 1) return false;
  ++r.line_value_slot;
  value_at(r.current_value_row, r.line_value_slot) = x;
  return true;
}

void record_with_field(double x) {
  claim_output_line();
  if (field_is_open() || !line_map_has_room()) return;
  value_rows& r = current_rows();
  if (store_value(x)) begin_output_field(r.current_value_row + 1, r.line_value_slot);
}

// The text of x as the number prints show it: zeros in the current text window as a mark.
const char* number_text_for(double x, int style, int kind) {
  if (output_window == current_text_window && x == 0 && style == 0) {
    const bool five = pref_bool(pref_five_place_numeric_output) != 0;
    if (pref_bool(pref_print_zero)) return five ? zero_text_five : zero_text;
    return five ? zero_mark_five : zero_mark;
  }
  return format_number(x, style, kind);
}

bool olg_log() { return output_log_on() && !output_text_on() && log_file_name.find(".olg") != std::string::npos; }

}  // namespace

void print_number_styled(double x, int style, int kind, int record) {
  if (olg_log()) style = 2;
  if (output_window == 5) {
    append_editor_text(format_number(x, style, kind), 0);
    return;
  }
  print_entry_to_line(nullptr);
  if (record == 1) record_with_field(x);
  output_text(number_text_for(x, style, kind), 1);
}

void record_number_field(double x) {
  print_entry_to_line(nullptr);
  record_with_field(x);
}

namespace {

void print_recorded(double x, int kind) {
  if (output_text_on() || output_window != current_text_window) {
    print_number_styled(x, 0, kind, 1);
    return;
  }
  claim_output_line();
  store_value(x);
  if (output_log_on()) print_number_styled(x, 0, kind, 0);
}

}  // namespace

void print_number(double x) { print_recorded(x, 0); }
void print_number_exp(double x) { print_recorded(x, 1); }

void end_value_row() {
  value_rows& r = current_rows();
  if (r.line_value_slot >= 0) {
    ++r.value_rows_used;
    r.current_value_row = (r.current_value_row + 1) % rows;
  }
  r.line_value_slot = -1;
}

int text_advance_lines(int n, int m, double fill) {
  // The base moves within one ring of rows: a count beyond it would put the base outside
  // the table, and every later fill and read there would miss it.
  if (n < -rows || n > rows) {
    msg_format(msg_advance_beyond_rows, {rows, n});
    return status_prepared;
  }
  if (!main_loop_running()) {
    current_text_window = 1;
    output_window = 1;
    discard_output_line();
    claim_output_line();
  }
  value_rows& r = current_rows();
  r.value_rows_used = 0;
  if (n < 0) ++n;
  if (n > 0) {
    r.value_row_base = (r.value_row_base + n - 1) % rows;
    r.current_value_row = r.value_row_base;
  } else {
    r.current_value_row = r.value_row_base;
    r.value_row_base += n;
    if (r.value_row_base < 0) r.value_row_base += rows;
  }
  if (m == 0) return 0;
  const int count = m < 0 || m > rows ? rows : m;
  const int start = n > 0 ? r.value_row_base : r.current_value_row;
  for (int k = 0; k < count; ++k) {
    for (int s = 0; s < slots; ++s) value_at((start + k) % rows, s) = fill;
  }
  return 0;
}

void text_window_mark(int restore) {
  value_rows& r = current_rows();
  if (restore) {
    r.current_value_row = r.saved_value_row;
    r.value_row_base = r.saved_value_base;
  } else {
    r.saved_value_row = r.current_value_row;
    r.saved_value_base = r.value_row_base;
  }
}

double text_value(int line, int slot) {
  if (line < 1 || line > rows || slot < 0 || slot >= slots) return 0.0;
  return value_at((line + current_rows().value_row_base - 1) % rows, slot);
}

int text_value_rows() {
  const value_rows& r = current_rows();
  return ((r.current_value_row - r.value_row_base) % rows + rows) % rows + 1;
}

double text_window_value(int n, int row, int slot) {
  if ((n != 1 && n != 2) || row < 0 || row >= rows || slot < 0 || slot >= slots) return 0.0;
  return text_values[(static_cast<std::size_t>(n - 1) * rows + static_cast<std::size_t>(row)) * slots +
                     static_cast<std::size_t>(slot)];
}

int first_value_row(int n) { return windows[n == 2 ? 1 : 0].value_row_base; }

int text_value_rows_used() { return current_rows().value_rows_used; }

void reset_value_table() {
  std::fill(text_values.begin(), text_values.end(), 0.0);
  windows[0] = {};
  windows[1] = {};
}
