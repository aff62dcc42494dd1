// Editing a cell in place: its value read from its printed text, the digit under the caret
// stepped up and down, the value written back in the sheet's own formats, and the edit
// states between entering, spinning, typing and committing.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "Platform/Timers.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/text_area.h"
#include "textout/textout.h"

int spin_int_step = 1;
double spin_real_step = 0;
int spin_exponent = 0;
int spin_snap = 0;
int caret_placement = 0;
int key_busy = 0;
char held_key = 0;

namespace {

constexpr int kind_spin = 2;
constexpr int number_width = 11;
constexpr double smallest_magnitude = 1e-64;
constexpr double largest_magnitude = 1e64;
constexpr double fixed_limit = 999.999999;

std::uintptr_t held_timer = 0;

bool blank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool digit(char c) { return c >= '0' && c <= '9'; }

bool is_number(const sheet_cell& c) { return c.value_type == 1 || c.value_type == 2; }

// The text a formatter gives a value that is no finite number: nan, inf, signed or not.
bool not_finite_text(const char* text, int width) {
  const std::string_view t(text, static_cast<std::size_t>(std::max(0, width)));
  const std::string_view unsigned_text = !t.empty() && (t[0] == '+' || t[0] == '-') ? t.substr(1) : t;
  return unsigned_text.starts_with("nan") || unsigned_text.starts_with("inf");
}

// Writes text into the cell, cut or padded to its width; nothing beyond the cell.
void write_cell_text(const std::string& text) {
  sheet_cell& c = current_cell;
  if (!c.text || c.width <= 0) return;
  for (int k = 0; k < c.width; ++k)
    c.text[k] = k < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(k)] : ' ';
}

std::string formatted_real(const sheet_cell& c) {
  if (c.width == number_width) return format_number(c.value.d, 0, c.number_style);
  const char conversion = c.number_style == 2 ? 'f' : 'e';
  const auto print = [&](int decimals) {
    char format[32];
    std::snprintf(format, sizeof format, "%%%d.%d%c", c.width, decimals, conversion);
    char out[128];
    std::snprintf(out, sizeof out, format, c.value.d);
    return std::string(out);
  };
  std::string text = print(c.decimals);
  const int excess = static_cast<int>(text.size()) - c.width;
  if (excess > 0 && c.decimals - excess >= 0) text = print(c.decimals - excess);
  return text;
}

void spin_step(bool up) {
  sheet_cell& c = current_cell;
  if (!is_number(c)) return;
  const bool snapped = spin_snap != 0;
  spin_snap = 0;
  const ccl_raw_value before = c.value;
  c.value_type = 0;
  classify_cell_value();
  if (c.value_type == 1) {
    const int next = c.value.i + (up ? spin_int_step : -spin_int_step);
    const bool narrow = c.width < 5;
    if (next < (narrow ? -99 : -9999) || next > (narrow ? 999 : 99999)) return;
    c.value.i = next;
  } else if (c.value_type == 2) {
    double v = c.value.d;
    if (spin_exponent) {
      v *= up ? 10.0 : 0.1;
    } else {
      if (spin_real_step == 0) return;
      const bool against = up ? before.d < 0 : before.d > 0;
      if (snapped && against && before.d != v) {
        // The first step after the caret moved lands on the value the text shows.
      } else {
        v += up ? spin_real_step : -spin_real_step;
      }
    }
    if (std::fabs(v) < smallest_magnitude) v = 0;
    if (std::fabs(v) > largest_magnitude) v = std::copysign(largest_magnitude, v);
    if (c.number_style == 2 && std::fabs(v) > fixed_limit) {
      c.number_style = 1;
      caret_placement = 1;
    }
    c.value.d = v;
  } else {
    return;
  }
  format_cell_value();
  c.value_changed = 1;
}

bool point_or_exponent(char ch) { return ch == '.' || ch == 'e'; }

void caret_left() {
  sheet_cell& c = current_cell;
  if (c.caret_column > c.start_column) {
    --c.caret_column;
    if (c.value_type == 2 && c.caret_column > c.start_column &&
        point_or_exponent(c.text[c.caret_column - c.start_column])) {
      --c.caret_column;
    }
  }
  spin_snap = 1;
}

void caret_right() {
  sheet_cell& c = current_cell;
  if (c.caret_column < c.end_column - 1) {
    ++c.caret_column;
    if (c.value_type == 2 && c.caret_column < c.end_column - 1 &&
        point_or_exponent(c.text[c.caret_column - c.start_column])) {
      ++c.caret_column;
    }
  }
}

void held_timer_proc(platform::Window, std::uint32_t, std::uintptr_t, std::uint32_t) { cell_hold_repeat(true); }

}  // namespace

void classify_cell_value() {
  sheet_cell& c = current_cell;
  if (c.value_type == 3) return;
  const int kind = field_kind(c.field_code);
  if (kind == 4 || kind == 6 || kind == 10 || kind == 12 || kind == 13 || kind == 14) {
    c.value_type = 0;
    return;
  }
  if (kind == 1 || kind == 3 || kind == 9 || c.width < 1 || !c.text) {
    c.value_type = 3;
    return;
  }
  char work[160];
  int n = 0, first_digit = -1, exponent = -1, type = 0, counted = 0;
  bool after_point = false;
  int i = 0;
  const int width = std::min(c.width, 150);
  while (i < width && blank(c.text[i])) work[n++] = c.text[i++];
  if (i < width && (c.text[i] == '*' || not_finite_text(c.text + i, width - i))) {
    // Stars stand for a number no form of the cell fits, and nan or inf for a value beyond
    // the numbers: still a number cell, so a value typed over them is taken or refused in
    // words, not run as a command; nothing to step from.
    c.value_type = 2;
    c.value.d = std::numeric_limits<double>::quiet_NaN();
    spin_real_step = 0;
    spin_exponent = 0;
    return;
  }
  if (i < width && (c.text[i] == '+' || c.text[i] == '-')) work[n++] = c.text[i++];
  for (; i < width; ++i) {
    const char ch = c.text[i];
    if (digit(ch)) {
      if (type == 0) {
        type = 1;
        first_digit = n;
      }
      if (after_point && exponent < 0) ++counted;
      work[n++] = ch;
    } else if (type == 0) {
      c.value_type = 3;
      return;
    } else if (ch == '.' && !after_point && exponent < 0) {
      type = 2;
      after_point = true;
      work[n++] = ch;
    } else if ((ch == 'E' || ch == 'e') && exponent < 0) {
      type = 2;
      exponent = n;
      work[n++] = ch;
    } else if ((ch == '+' || ch == '-') && exponent >= 0 && exponent == n - 1) {
      work[n++] = ch;
    } else if (blank(ch) && type == 2 && exponent < 0) {
      // Printed reals may show trailing zeros as blanks.
      work[n++] = '0';
      ++counted;
    } else {
      break;
    }
  }
  work[n] = '\0';
  if (type == 0) {
    c.value_type = 3;
    return;
  }
  c.value_type = type;
  int caret = std::clamp(c.caret_column - c.start_column, 0, n - 1);
  const char under = work[caret];
  if (type == 1) {
    c.value.i = std::atoi(work);
    if (blank(under) || under == '+' || under == '-') caret = first_digit;
    spin_int_step = 1;
    for (int k = caret + 1; k < n; ++k) spin_int_step *= 10;
    return;
  }
  spin_real_step = 0;
  if (c.decimals == 0) c.decimals = counted;
  c.number_style = exponent >= 0 ? 1 : 2;
  c.value.d = std::strtod(work, nullptr);
  if (exponent >= 0 && caret >= exponent) {
    spin_exponent = 1;
    return;
  }
  spin_exponent = 0;
  char step[160];
  std::memcpy(step, work, static_cast<std::size_t>(n) + 1);
  for (int k = 0; k < (exponent >= 0 ? exponent : n); ++k) {
    if (step[k] >= '1' && step[k] <= '9') step[k] = '0';
  }
  if (blank(under) || under == '+' || under == '-') caret = first_digit;
  else if (under == '.') caret = std::min(caret + 1, n - 1);
  step[caret] = '1';
  spin_real_step = std::fabs(std::strtod(step, nullptr));
}

void format_cell_value() {
  sheet_cell& c = current_cell;
  if (c.value_type == 1) {
    // A cell narrower than three (a two-digit group) is filled to its own width: "%3d" cut
    // to it showed only blanks.
    const int digits = c.width > 0 && c.width < 3 ? c.width : c.width < 5 ? 3 : c.width <= 6 ? 5 : 7;
    char out[32];
    std::snprintf(out, sizeof out, "%*d", digits, c.value.i);
    if (caret_placement >= 1) c.caret_column = c.start_column + (c.width < 5 ? 2 : c.width <= 6 ? 4 : 6);
    write_cell_text(out);
  } else if (c.value_type == 2) {
    const std::string text = formatted_real(c);
    if (caret_placement >= 1) {
      const std::size_t point = text.find('.');
      if (point != std::string::npos) c.caret_column = c.start_column + static_cast<int>(point) + 2;
    }
    write_cell_text(text);
    if (caret_placement < 0 && c.text) {
      const int at = c.caret_column - c.start_column;
      if (at >= 0 && at < c.width && point_or_exponent(c.text[at])) ++c.caret_column;
    }
  } else if (c.value_type == 3) {
    write_cell_text(entered_text.data());
  } else {
    return;
  }
  c.caret_column = std::clamp(c.caret_column, c.start_column, std::max(c.start_column, c.end_column - 1));
  draw_current_cell(0);
}

void draw_current_cell(int) {
  const sheet_cell& c = current_cell;
  text_area* a = area_record(c.in_heading ? heading_area_number : active_area);
  if (!a || a->window == platform::no_window || c.screen_row < 0 || c.screen_row >= a->visible_rows) return;
  owe_sheet_row(*a, c.screen_row);
}

platform::Point cell_client_point(const sheet_cell& c) {
  const text_area* a = area_record(c.in_heading ? heading_area_number : level_area());
  if (!a) return {};
  return {a->left_margin + (c.start_column - a->first_column) * a->char_width,
          a->top_margin + c.screen_row * a->row_height};
}

void restore_entry_value() {
  sheet_cell& c = current_cell;
  if (c.value_type == 2 && c.width == number_width) c.number_style = 0;
  if (is_number(c)) {
    c.value = c.entry_value;
  } else {
    std::snprintf(entered_text.data(), entered_text.size(), "%s", cell_saved_text.data());
  }
  c.value_changed = 0;
}

void show_entry_value() {
  if (is_number(current_cell) && current_cell.entry_text[0] != '\0') write_cell_text(current_cell.entry_text.data());
  else format_cell_value();
}

void cell_edit_state(int n) {
  if (current_cell.field_code == 0) {
    cancel_range_pick();
    return;
  }
  const int old = cell_edit_active;
  restore_entry_value();
  if (n <= 0) {
    spin_snap = 0;
    cell_edit_active = n;
    if (old != 0 && n == 0) offer_cell_value();
  } else {
    if (caret_placement == 0) caret_placement = 1;
    const bool spins = field_kind(current_cell.field_code) == kind_spin;
    if (old == 0 && current_cell.value_type != 3 && current_cell.value_type != 0) {
      spin_snap = 1;
      cell_edit_active = 1;
      clear_command_line();
    } else if (old == 0 || old == 1) {
      spin_snap = 0;
      if (spins) {
        if (old == 0) clear_command_line();
        cell_edit_active = 2;
      } else {
        caret_placement = 0;
        cell_edit_active = 0;
        if (old == 1) offer_cell_value();
      }
    } else {
      spin_snap = 0;
      caret_placement = 0;
      cell_edit_active = 0;
      offer_cell_value();
    }
  }
  if (cell_edit_active != 2) format_cell_value();
  caret_placement = 0;
  draw_current_cell(-1);
  if (n > 0 && cell_edit_active == 2) sheet_key_event_2(sheet_code_spin_start);
}

void cell_edit_cancel() {
  if (cell_edit_active < 0) return;
  stop_held_key();
  if (current_cell.field_code == 0) {
    cancel_range_pick();
    return;
  }
  restore_entry_value();
  spin_snap = 0;
  cell_edit_active = -1;
  show_entry_value();
  caret_placement = 0;
  draw_current_cell(-1);
}

void settle_unchanged() {
  const bool was_editing = cell_edit_active != 0;
  restore_entry_value();
  spin_snap = 0;
  cell_edit_active = 0;
  if (was_editing) offer_cell_value();
  show_entry_value();
  draw_current_cell(-1);
}

void commit_cell_edit(int shift) {
  if (ccl_flag_test(flag_range_pick)) {
    if (shift) {
      requested_cell_action = 1;
      requested_cell_sub_code = 0;
      if (sheet_hooks.request_pending_action) sheet_hooks.request_pending_action(pending_goto_field);
    }
    return;
  }
  stop_cell_timers();
  if (cell_edit_active == 0) {
    current_cell.activation_flag = shift;
    cursor_cell = current_cell;
    if (sheet_hooks.request_pending_action) sheet_hooks.request_pending_action(pending_cell_activation);
    return;
  }
  if (current_cell.field_code == 0) {
    cancel_range_pick();
    return;
  }
  cell_edit_state(0);
}

void cell_edit_key(int key) {
  if (key_busy) return;
  if ((key == vk_up || key == vk_down) && cell_edit_active == 2) {
    if (arg_dialog_open || cell_callback_running) return;
    key_busy = 1;
    sheet_key_event(key == vk_up ? sheet_code_spin_up : sheet_code_spin_down);
    key_busy = 0;
    return;
  }
  if (cell_edit_active != 1) return;
  key_busy = 1;
  if (key == vk_up || key == vk_down) spin_step(key == vk_up);
  else if (key == vk_left) caret_left();
  else if (key == vk_right) caret_right();
  key_busy = 0;
}

void cell_hold_repeat(bool from_timer) {
  if (held_timer) platform::kill_thread_timer(held_timer);
  held_timer = 0;
  if (held_key == 0) return;
  const unsigned interval = from_timer ? held_key_repeat_ms : held_key_first_ms;
  if (cell_edit_active <= 0 || (sheet_hooks.interaction_active && sheet_hooks.interaction_active())) {
    held_key = 0;
    return;
  }
  if (!key_busy) {
    const int key = held_key == held_up     ? vk_up
                    : held_key == held_down ? vk_down
                    : held_key == held_left ? vk_left
                                            : vk_right;
    cell_edit_key(key);
  }
  held_timer = platform::set_thread_timer(interval, held_timer_proc);
}

void stop_held_key() {
  stop_held_key_timer();
  held_key = 0;
}

void stop_held_key_timer() {
  if (held_timer) platform::kill_thread_timer(held_timer);
  held_timer = 0;
}

void start_held_key_timer(unsigned milliseconds, platform::TimerCallback procedure) {
  stop_held_key_timer();
  held_timer = platform::set_thread_timer(milliseconds, procedure);
}

bool held_key_timer_running() { return held_timer != 0; }
