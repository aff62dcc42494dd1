// Lines typed while a cell is current: a value or formula for a numeric cell, a new text
// for a text cell, or a text the level itself interprets (usually a command).

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <variant>

#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/text_area.h"
#include "textout/textout.h"

namespace {

constexpr int kind_text_input = 3;
// "The text takes %d bytes and the cell holds %d: nothing is entered."
constexpr int msg_text_too_long = -3800;

void request(int code) {
  if (sheet_hooks.request_pending_action) sheet_hooks.request_pending_action(code);
}

int pending() { return sheet_hooks.pending_action ? sheet_hooks.pending_action() : 0; }

void hand_to_level(const char* text) {
  std::snprintf(entered_text.data(), entered_text.size(), "%s", text);
  request(pending_cell_text);
}

// Compiles without running: 0 when the text is valid. The error's subject (the word or
// number it names) goes to `subject` when given, and is never left behind for a later report.
int compile_only(const char* text, bool formula, std::string* subject = nullptr) {
  // Compiling a call sets the dialog mode the call will run in; nothing runs here, and the
  // mode decides afterwards whose the line is.
  const int dialog_mode = ccl_dialog_mode;
  ccl_reset_interpreter();
  ccl_begin_compile(text, 0, ccl_compile_area);
  int status = ccl_compile_text(formula);
  ccl_compiling = 0;
  ccl_dialog_mode = dialog_mode;
  if (status == 0 && ccl_code_overflow) status = status_no_room;
  ccl_error = 0;
  // Without a subject of its own the error names the token it stopped at, as a typed line's does.
  if (subject && status != 0) {
    *subject = !ccl_error_subject.empty()        ? ccl_error_subject
               : ccl_token_class == ccl_tok_name ? ccl_name_copy
                                                 : ccl_token;
  }
  ccl_error_subject.clear();
  return status;
}

// A value refused before it reached the level: the cell holds and shows its value again, and
// a command's dialog form runs with it.
void keep_cell_value() {
  settle_unchanged();
  request(0);
}

void new_cell_text(const char* typed) {
  char buffer[ccl_string_buffer_size];
  std::snprintf(buffer, sizeof buffer, "%s", typed);
  std::string text = strip_argument_text(buffer);
  std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
  if (ccl_resolve_str_pref(buffer) != 0) {
    msg_report_error(status_prepared);
    return;
  }
  text = buffer;
  // Cut, a text would enter as another (a glass name that names another glass); the user
  // retypes it shorter instead.
  const std::size_t width = static_cast<std::size_t>(std::max(current_cell.width, 0));
  if (text.size() > width) {
    sink::msg_format(msg_text_too_long, static_cast<int>(text.size()), static_cast<int>(width));
    msg_report_error(status_prepared);
    keep_cell_value();
    return;
  }
  std::snprintf(entered_text.data(), entered_text.size(), "%s", text.c_str());
  format_cell_value();
  current_cell.value_changed = 1;
  echo_pending = 0;
  request(pending_cell_activation);
}

// What an integer cell of this width says of a result it cannot hold, 0 when it holds it:
// the words of an integer argument, a whole real beyond the int being too big, not a real.
int integer_refusal(const ccl_number& result, int width) {
  const bool narrow = width < 5;
  const int low = narrow ? -99 : -9999, high = narrow ? 999 : 99999;
  if (const auto* whole = std::get_if<int32_t>(&result)) return refuse_outside(*whole, low, high);
  const double v = std::get<double>(result);
  if (!std::isfinite(v) || v != std::trunc(v) || (v >= INT32_MIN && v <= INT32_MAX)) return status_int_as_double;
  return refuse_outside(v > 0 ? high + 1 : low - 1, low, high);
}

void numeric_input(const char* text) {
  std::string subject;
  const int checked = compile_only(text, true, &subject);
  if (checked != 0) {
    if (ccl_dialog_mode >= 0 && checked != status_open_formula) {
      hand_to_level(text);
      return;
    }
    // Refused in a command's dialog form: named as the typed command would name it.
    ccl_error = checked;
    ccl_error_subject = subject;
    report_command_status();
    ccl_error_subject.clear();
    ccl_error = status_cancelled;
    keep_cell_value();
    return;
  }
  ccl_reset_interpreter();
  ccl_operand outcome;
  const int status = ccl_compile_and_run(2, text, outcome, 0);
  if (status != 0) {
    if (status != status_cancelled) msg_report_error(status);
    keep_cell_value();
    return;
  }
  // Only a value typed for the cell changes it; a run that leaves none leaves the cell as it was.
  const ccl_number result = outcome.number();
  const std::optional<double> real = ccl_real_of(result);
  if (!real) {
    keep_cell_value();
    return;
  }
  sheet_cell& c = current_cell;
  if (c.value_type == 2) {
    c.value.d = *real;
  } else if (const int refused = integer_refusal(result, c.width)) {
    // Dropped without a word the user would take the value as entered. A level whose
    // command stands behind the cell refuses it in that command's words.
    if (sheet_levels[static_cast<std::size_t>(sheet_level)].runs_cell_commands) {
      hand_to_level(text);
    } else {
      msg_report_error(refused);
      keep_cell_value();
    }
    return;
  } else {
    c.value.i = std::get<int32_t>(result);
  }
  format_cell_value();
  c.value_changed = 1;
  echo_pending = 0;
}

// The one judgement of a line typed at a text cell: a command line, which the level runs
// whole, or the cell's text. Nothing downstream reads the line again to judge it otherwise.
bool typed_command_line(const char* t) {
  if (!*t || *t == '"') return false;
  char word[48] = {};
  std::sscanf(t, " %47[A-Za-z0-9_]", word);
  const bool names_command = word[0] && !std::isdigit(static_cast<unsigned char>(word[0])) && ccl_find_command(word) >= 0;
  const bool fits = std::strlen(t) <= static_cast<std::size_t>(std::max(current_cell.width, 0));
  // A text field takes any text that fits it, unless, where lines come without keys, the
  // line is a command line of its own: that ends the field's question and runs (a part name,
  // an operand's definition or a table's text would take every later line of a script). A
  // line it cannot hold that begins with a command's name is that command.
  if (field_kind(current_cell.field_code) == kind_text_input)
    return ccl_line_ends_question(t) || (!fits && names_command);
  return names_command || ccl_typed_line_reading(t) != ccl_line_reading::none;
}

}  // namespace

bool sheet_cell_input(const char* text) {
  if (sheet_level == 0 || pending() != pending_cell_activation || !text || std::strchr(text, '?')) return false;
  if (ccl_dialog_mode > 0 || ccl_flag_test(flag_range_pick) || current_cell.value_type == 0) {
    if (!*text) return true;
    if (ccl_dialog_mode > 0) {
      char word[48] = {};
      std::sscanf(text, " %47[A-Za-z0-9_]", word);
      // Only a procedure keeps the request through the level, which then runs it: its call
      // opens the argument dialog. A built-in command ends no dialog form, so a kept request
      // would stay behind, and every later line typed at a cell would be read as a formula.
      const int id = word[0] ? ccl_find_command(word) : -1;
      ccl_dialog_mode = ccl_dialog_mode >= 2 && id >= 0 && (id & ccl_function_id) ? 10 : 0;
    }
    hand_to_level(text);
    return true;
  }
  if (current_cell.value_type == 3) {
    const char* t = text;
    while (*t == ' ' || *t == '\t') ++t;
    if (typed_command_line(t)) hand_to_level(t);
    else new_cell_text(t);
    return true;
  }
  if (*text) numeric_input(text);
  return true;
}

bool sheet_show_kept_value() {
  const bool number = current_cell.value_type == 1 || current_cell.value_type == 2;
  if (!sheet_has_keyboard() || current_cell.field_code == 0 || !number || ccl_flag_test(flag_range_pick)) return false;
  settle_unchanged();
  offer_cell_value();
  return true;
}

bool sheet_enter_typed_line(const char* text) {
  const bool picking = ccl_flag_test(flag_range_pick) != 0;
  if (!sheet_has_keyboard() || (current_cell.field_code == 0 && !picking)) return false;
  if (!*text && sheet_show_kept_value()) return true;
  if (cell_edit_active < 0) {
    if (std::strcmp(text, cell_command_text.data()) == 0) {
      cell_edit_state(0);
      return true;
    }
    // The line goes; the cell shows the emptied command line until the level answers.
    draw_cell_edit_text();
  } else if (cell_edit_active == 0) {
    // The line as the cell put it there: nothing new is entered, and the command line, which
    // Enter emptied, shows the kept value again.
    const bool number = current_cell.value_type == 1 || current_cell.value_type == 2;
    if (number && current_cell.field_code != 0) {
      sheet_show_kept_value();
      return true;
    }
    if (!*text) return true;
  } else {
    request(pending_cell_activation);
    return true;
  }
  request(pending_cell_activation);
  return false;
}

namespace {

// The offer stands in the command line as the cell put it there: no key has touched it since.
bool offer_untouched = false;

}  // namespace

void offer_cell_value() {
  set_command_line(cell_command_text.data());
  offer_untouched = true;
}

void sheet_key_on_offer(bool character) {
  const bool untouched = offer_untouched;
  offer_untouched = false;
  if (!character || !untouched || !sheet_has_keyboard() || current_cell.field_code == 0 ||
      !textout_hooks.command_edit_text || !textout_hooks.set_command_edit)
    return;
  const std::string line = textout_hooks.command_edit_text(nullptr, nullptr);
  if (cell_command_text[0] == '\0' || line != cell_command_text.data()) return;
  // Selected whole, the offer gives way to the character as the edit control takes it.
  textout_hooks.set_command_edit(line.c_str(), 0, static_cast<int>(line.size()));
}

void sheet_typed_line_begins() {
  if (sheet_has_keyboard() && current_cell.field_code != 0) cell_edit_cancel();
}
