#include "lensentry/row_check.h"

#include <algorithm>
#include <iterator>

#include "ccl/ccl.h"
#include "lensentry/surface_commands.h"

namespace {

// Built-in slots of the commands a lens file may hold: lens entry and its conditions
// (134-177 less the sheets, the catalogs and the cell choices, which open sheets, ask
// questions and compose commands of their own), operands and variables (186-195).
bool lens_row_slot(int slot) {
  if (slot >= 134 && slot <= 177)
    return slot != 146 && slot != 152 && (slot < 153 || slot > 157) && (slot < 165 || slot > 167);
  return slot == 186 || slot == 187 || slot == 188 || slot == 191 || slot == 192 || slot == 195;
}

// What a row of each kind does, by the built-in that serves its command: the kinds of the
// command table's lens rows. A brought row (of another lens's surfaces) runs on the surface
// being brought in unless its kind is listed here.
// Data of the whole lens: system data, wavelengths, operating, lens-drawing, optimization
// and spot-diagram conditions, the element-drawing defaults.
constexpr int lens_wide_slots[] = {139, 141, 143, 148, 149, 150, 161};
// Optimization data: operand and variable lines, which name surfaces by their numbers in the
// lens.
constexpr int optimization_slots[] = {186, 187, 192, 195};
// Rows that run a surface command at a surface named by its number (RD 1 77), insert,
// delete, go to, reverse, flip or group surfaces by their numbers.
constexpr int numbered_surface_slots[] = {134, 135, 136, 137, 138, 140, 144, 145, 147};
// The tolerance wavelength, whose built-in serves the surfaces' tolerances too.
constexpr int cmd_tolerance_wavelength = 498;

template <std::size_t n>
bool listed(const int (&list)[n], int value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// The compiler would read a row holding a NUL only up to there.
bool holds_nul(const std::string& row) { return row.find('\0') != std::string::npos; }

// A row is one line: a comment that /* opens and no */ closes on it would take in the rows
// below it, which the compiler reports only as a statement ending too early.
bool comment_left_open(const std::string& row) {
  bool quoted = false;
  for (std::size_t i = 0; i + 1 < row.size(); ++i) {
    if (row[i] == '"') {
      quoted = !quoted;
    } else if (!quoted && row.compare(i, 2, "/*") == 0) {
      const std::size_t close = row.find("*/", i + 2);
      if (close == std::string::npos) return true;
      i = close + 1;
    }
  }
  return false;
}

constexpr int msg_comment_left_open = -3986, msg_row_holds_nul = -3607;

int slot_of(const ccl_constant_call& call) { return ccl_command_rows[std::size_t(call.command)].builtin_slot; }

// Operand and variable blocks: their commands change the compiler's context, the block's
// END row takes it back.
bool block_row(const ccl_constant_call& call) { return slot_of(call) == 188 || slot_of(call) == 191; }
int context_of(const ccl_constant_call& call) { return ccl_command_rows[std::size_t(call.command)].context; }

// Styles of a descriptor whose value, left out, is taken without a question (or, the rule
// deciding, only at the run: a rule is no part of the row).
constexpr int style_silent = 2, style_unless_rule = 4, style_if_empty = 8;

bool asks_for_value(const ccl_constant_call& call) {
  const ccl_command_row& row = ccl_command_rows[std::size_t(call.command)];
  for (std::size_t i = 0; i < call.arguments.size(); ++i) {
    if (call.arguments[i].kind != ccl_constant_argument::left_out) continue;
    const int index = ccl_descriptor_word(row.first_descriptor, row.arg_count, int(i)) & 0x3FFF;
    if (index < 2 || index >= int(ccl_arg_descriptors.size())) return true;
    const int style = ccl_arg_descriptors[std::size_t(index)].prompt_style;
    if (style != style_silent && style != style_unless_rule && style != style_if_empty) return true;
  }
  return false;
}

}  // namespace

bool stop_row(const ccl_constant_call& call) { return call.command == cmd_stop; }

bool lens_row_command(int id) {
  if (id < 0 || id >= int(ccl_command_rows.size())) return false;
  return lens_row_slot(ccl_command_rows[id].builtin_slot);
}

bool lens_row_reading::refused() const { return status == ccl_status_refused; }

bool next_surface_row(const ccl_constant_call& call) { return slot_of(call) == 158; }
bool lens_start_row(const ccl_constant_call& call) { return slot_of(call) == 151; }
bool lens_end_row(const ccl_constant_call& call) { return slot_of(call) == 159; }

bool block_start_row(const ccl_constant_call& call) {
  return block_row(call) && context_of(call) != 0 && context_of(call) != '!';
}
bool block_end_row(const ccl_constant_call& call) { return block_row(call) && context_of(call) == '!'; }

bool lens_frame_row(const ccl_constant_call& call) {
  return lens_start_row(call) || lens_end_row(call) || block_start_row(call) || block_end_row(call);
}

bool lens_wide_row(const ccl_constant_call& call) {
  return listed(lens_wide_slots, slot_of(call)) || call.command == cmd_tolerance_wavelength;
}

brought_row brought_row_kind(const ccl_constant_call& call) {
  // The stop, AST bare or with a number, is the lens's own, whose surface data serve it.
  if (lens_wide_row(call) || listed(optimization_slots, slot_of(call)) || stop_row(call))
    return brought_row::other_lens;
  if (listed(numbered_surface_slots, slot_of(call))) return brought_row::outside;
  return brought_row::surface;
}

void read_lens_row(const std::string& row, lens_row_reading& reading) {
  reading.status = 0;
  reading.reason.clear();
  reading.lacks_value = false;
  // Compiled, an empty text would be the command line's empty command.
  if (row.empty() || holds_nul(row)) {
    reading.calls.clear();
    if (!row.empty()) {
      reading.status = status_prepared;
      reading.reason = msg_text(msg_row_holds_nul);
    }
    return;
  }
  std::string subject;
  reading.status = ccl_compile_only(row.c_str(), reading.code, &subject);
  if (reading.status != 0) {
    reading.calls.clear();
    // A refusal the scanner words itself (a byte no text may hold) is prepared, not numbered.
    if (comment_left_open(row)) reading.reason = msg_text(msg_comment_left_open);
    else if (reading.status == status_prepared) reading.reason = msg_buffer.substr(std::size_t(msg_prefix_length));
    else reading.reason = msg_format_text(msg_text(reading.status), subject);
    return;
  }
  if (!ccl_constant_calls(reading.code.data(), reading.code.data() + reading.code.size(), reading.calls) ||
      !std::all_of(reading.calls.begin(), reading.calls.end(),
                   [](const ccl_constant_call& c) { return lens_row_command(c.command); })) {
    reading.calls.clear();
    reading.status = ccl_status_refused;
    return;
  }
  reading.lacks_value = std::any_of(reading.calls.begin(), reading.calls.end(), asks_for_value);
}

lens_row_reading read_lens_row(const std::string& row) {
  lens_row_reading reading;
  read_lens_row(row, reading);
  return reading;
}

lens_rows_reading read_lens_rows(const std::string& text, bool (*refused)(const ccl_constant_call& call)) {
  lens_rows_reading rows;
  std::size_t from = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  while (from < text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    std::string line = text.substr(from, end - from);
    from = end + 1;
    // Text written with carriage returns before its line feeds (on another system) is read as
    // a file's lines are: the line ends before its carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lens_row_reading row = read_lens_row(line);
    const bool refused_call = std::any_of(row.calls.begin(), row.calls.end(), refused);
    if (row.status != 0 || row.lacks_value || refused_call) {
      row.calls.clear();
      return {std::move(row), std::move(line), refused_call, {}};
    }
    rows.call_rows.insert(rows.call_rows.end(), row.calls.size(), line);
    std::move(row.calls.begin(), row.calls.end(), std::back_inserter(rows.reading.calls));
  }
  return rows;
}

// The call's code is one statement that read_lens_row found to be a lens-row call: no gate
// reads it a second time.
int run_lens_call(const ccl_constant_call& call) { return ccl_execute_code(call.code, 0); }
