// The operands spreadsheet: one row per operand (error term or constraint, weight or
// target, name, definition) with row insertion, deletion, copying, pasting and reversal.
// Operand references follow every move of the rows they name; the lens saved when the sheet
// opens comes back when it is cancelled.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lensfiles/lensfiles.h"
#include "optimize/finite_value.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "optimize/sheet_rows.h"
#include "textout/textout.h"

namespace {

// Lets the user edit the operand store in place, one sheet row per operand.
// open_operands_spreadsheet prepares the store and pushes the sheet with operands_sheet_callback,
// which hands each event on with a table of shown, closing, put_cell_text and edited. edited sends
// typed values to entered_value and row actions to row_event, then redraws. There is no working
// copy: edits reach operands and operand_nodes at once, which is why shown saves the lens first.
// Rows whose active field is not 1 stay visible until closing removes them.
constexpr int undo_slot = -1531;
// The help context of the sheet's page.
constexpr int help_topic = 1035;
constexpr int kind_labels_list = 1012;
// The heading and four operands.
constexpr int fewest_rows = 5;
// These bits do not overlap the field codes below, the largest of which is 31 (0x1f), so a cell's
// code is the two joined: text_cell | field_definition is 0x1809. The edit functions compare
// against the bare field code.
constexpr int read_only = 0x8000, button = 0x2000, row_selector = 0x6800, text_cell = 0x1800;
constexpr int field_kind = 3, field_weight = 7, field_definition = 9, field_name = 10, field_target = 31;
constexpr int msg_sheet_prompt = -2978, msg_headings = -2979, msg_title = -3031, msg_negative_weight = -3092;
constexpr int msg_reverse_bracket = -3042, msg_reverse_reference = -3043, msg_reverse_referred = -3044;

// Each cell with the rule after it: "%5d" with the row, "%3s" with the kind's label, the
// weight or target in eleven characters, "%-10s" with the name, "%-46s" with the definition.
const column_layout operand_sheet_rows{"operands spreadsheet",
                                       {{0, msg_headings}},
                                       " *\\d+\\|",
                                       {{"N", 6}, {"M/C", 4}, {"WT/TARGET", 12}, {"NAME", 11}, {"DEFINITION", 46}}};

// Holds a row by value, so what was copied can still be pasted after its source row is changed or
// deleted.
struct buffered_row {
  operand_record record;
  operand_node first, second;
};

std::vector<buffered_row> operand_row_buffer;
// While this is nonzero, shown() does not save the lens again, so the state saved earlier is not
// overwritten by one that already holds edits.
int operand_sheet_slot_kept = 0;

// Rows count from 0 here and k is 0 or 1. The displayed number is row + 1.
operand_node& node(int row, int k) { return operand_nodes[std::size_t(2 * row + k)]; }
bool is_bracket(int row) { return node(row, 0).kind == 9 || node(row, 0).kind == 11; }
bool refers_to(int row, int target) {
  return (node(row, 0).kind == 10 && node(row, 0).code == target) ||
         (node(row, 1).kind == 10 && node(row, 1).code == target);
}
bool refers_anywhere(int row) { return node(row, 0).kind == 10 || node(row, 1).kind == 10; }

void make_blank(int row) {
  operands[std::size_t(row)] = blank_operand_record();
  node(row, 0) = node(row, 1) = blank_operand_node();
}

std::string kind_label(int kind) {
  ccl_load_argument_list(kind_labels_list);
  const int k = kind == 1 ? 1 : 0;
  // When the loaded list is too short to hold the label, the plain letter stands in, so the cell
  // is not left empty.
  if (k >= ccl_list_count) return kind == 1 ? "C" : "M";
  return skip_item_key(ccl_list[k].name);
}

void print_row(int i) {
  const operand_record& r = operands[std::size_t(i)];
  begin_output_field(row_selector, i);
  print_formatted("%5d", i + 1);
  print_text("|");
  begin_output_field(button | field_kind, i);
  print_formatted("%3s", kind_label(r.kind).c_str());
  print_text("|");
  // A constraint's target cell stays open at 0 too: it is where its first target is typed.
  if (r.kind != 1) {
    // A bracket's weight is held at 0, so its cell is drawn read-only. The weight and target share
    // one column but have different field codes, which is how entered_value knows which of the two
    // was typed.
    begin_output_field((is_bracket(i) ? read_only : 0) | field_weight, i);
    print_number(r.weight);
  } else {
    begin_output_field(field_target, i);
    print_number(r.target);
  }
  print_text("|");
  begin_output_field(text_cell | field_name, i);
  print_formatted("%-10s", r.name);
  print_text("|");
  begin_output_field(text_cell | field_definition, i);
  // An inactive row shows an empty definition, whatever its nodes hold.
  print_formatted("%-46s", r.active == 1 ? operand_definition_text(i).c_str() : "");
  print_text("@\n");
}

void draw(bool clear) {
  if (clear) clear_text_area(3, 1);
  // The headings stay above the rows however far they scroll.
  set_heading_lines(1);
  print_column_headings(operand_sheet_rows);
  print_text("@\n");
  for (int i = 0; i < operand_count; ++i) print_row(i);
  refresh_output_window();
  output_window = current_text_window;
}

// Stores one typed cell and returns 0, or a status or message number when the entry is refused.
// Each check comes before its assignment, so a refused name, definition or target leaves the old
// one. Integer and real entries both end up in x, and an entry of another type reads as 0 or as
// empty text. A row outside the set is ignored.
int entered_value(const cell_event_record& e) {
  if (e.row < 0 || e.row >= operand_count) return 0;
  operand_record& r = operands[std::size_t(e.row)];
  const char* text = e.value_type == 3 && e.value.p ? static_cast<const char*>(e.value.p) : "";
  const double x = e.value_type == 1 ? e.value.i : e.value_type == 2 ? e.value.d : 0.0;
  switch (e.field_code) {
    case field_name:
      if (std::strlen(text) > operand_name_limit || std::strchr(text, '"')) {
        msg_format(opt_name_too_long, {static_cast<int>(operand_name_limit)});
        return status_prepared;
      }
      std::snprintf(r.name, sizeof r.name, "%s", text);
      return 0;
    case field_definition: {
      if (*text == '\0') {
        // Clearing the text blanks the row but does not take it out, so the rows below keep their
        // numbers while the sheet is open. remove_inactive_rows drops it on closing.
        node(e.row, 0) = node(e.row, 1) = blank_operand_node();
        r.active = 0;
        return 0;
      }
      if (std::strlen(text) > operand_text_limit) {
        msg_format(opt_definition_too_long, {static_cast<int>(operand_text_limit)});
        return status_prepared;
      }
      operand_node a{}, b{};
      if (const int status = compile_operand_definition(a, b, text); status != 0) return status;
      // Only earlier operands can be evaluated before this one.
      for (const operand_node* n : {&a, &b})
        if (n->kind == 10 && n->code >= e.row) return opt_bad_definition;
      if (a.kind == 9 || a.kind == 11) {
        a.op = b.op = 0;
        b.kind = 0;
        r.weight = 0;
      }
      // The freshly compiled nodes do not have the row's work pointers, so these are carried over
      // before the nodes are replaced; otherwise the assignment below would lose them.
      a.work = node(e.row, 0).work;
      b.work = node(e.row, 1).work;
      node(e.row, 0) = a;
      node(e.row, 1) = b;
      r.active = 1;
      operands_ordered = false;
      return 0;
    }
    case field_weight:
      if (const int refused = refuse_operand_weight(x)) return refused;
      // The weight of a bracket is put back to 0 whatever was typed, and a negative entry is still
      // reported.
      if (is_bracket(e.row)) {
        r.weight = 0;
        return x < 0 ? msg_negative_weight : 0;
      }
      if (x < 0) return msg_negative_weight;
      r.weight = x;
      return 0;
    case field_target:
      if (const int refused = refuse_not_finite("The target", x)) return refused;
      r.target = x;
      return 0;
    default: return 0;
  }
}

// A definition typed on a row's number or kind, where no text cell takes the line, is the
// operand the user means to add: the blank row's own, or a new row after a defined one.
// Anything that is no definition stays a command line.
bool definition_typed_on_row(const cell_event_record& e) {
  const char* text = e.value.p ? static_cast<const char*>(e.value.p) : "";
  if (e.row < 0 || e.row >= operand_count || *text == '\0' || std::strlen(text) > operand_text_limit) return false;
  operand_node a{}, b{};
  // This is a trial: the compiled nodes are thrown away, and add_typed_definition compiles the
  // text again through entered_value. A text that fails here goes on to edited, which runs it as a
  // command.
  if (compile_operand_definition(a, b, text) != 0) return false;
  for (const operand_node* n : {&a, &b})
    if (n->kind == 10 && n->code >= e.row) return false;
  return true;
}

int add_typed_definition(const cell_event_record& e) {
  int row = e.row;
  // On a defined row the new one goes directly below: typed on index 1, it lands at index 2. An
  // inactive row takes the definition itself.
  if (operands[std::size_t(row)].active == 1) {
    if (const int status = insert_blank_operand(++row); status != 0) return status;
  }
  // Works on a copy so that the caller's event keeps its own row and field. Value type 3 makes
  // entered_value read the pointer as text.
  cell_event_record definition = e;
  definition.row = row;
  definition.field_code = field_definition;
  definition.value_type = 3;
  return entered_value(definition);
}

void put_cell_text(cell_event_record& e) {
  if (!e.value.p) return;
  char* out = static_cast<char*>(e.value.p);
  // Emptied before the row check, so a row outside the set gives an empty cell. The caller's
  // buffer must hold 160 characters, the closing zero included.
  out[0] = '\0';
  if (e.row < 0 || e.row >= operand_count) return;
  const operand_record& r = operands[std::size_t(e.row)];
  switch (e.field_code) {
    case field_name: std::snprintf(out, 160, "%s", r.name); break;
    case field_definition:
      std::snprintf(out, 160, "%s", r.active == 1 ? operand_definition_text(e.row).c_str() : "");
      break;
    case field_weight: std::snprintf(out, 160, "%s", format_number(r.weight, 2, 0)); break;
    case field_target: std::snprintf(out, 160, "%s", format_number(r.target, 2, 0)); break;
    default: break;
  }
}

int delete_rows(cell_event_record& e, sheet_row_range range) {
  // Goes from the last row up, so removals do not shift the rows still to be deleted. It also lets
  // a range hold its own references: if index 2 refers to index 1 and both are selected, 2 is gone
  // before 1 is checked.
  for (int row = range.last; row >= range.first; --row) {
    // The final row is blanked instead of removed, so the sheet keeps one row to type in.
    if (operand_count == 1) {
      make_blank(0);
      continue;
    }
    if (row >= operand_count) return opt_no_operand;
    for (int k = row + 1; k < operand_count; ++k)
      if (refers_to(k, row)) return opt_referenced;
    remove_operand_at(row);
  }
  e.row_count = -1;
  return 0;
}

int copy_rows(sheet_row_range range) {
  operand_row_buffer.clear();
  try {
    for (int row = range.first; row <= range.last && row < operand_count; ++row) {
      buffered_row b{operands[std::size_t(row)], node(row, 0), node(row, 1)};
      // The buffered copy drops the work pointers, so a pasted row does not share them with the
      // row it came from.
      b.first.work = b.second.work = nullptr;
      operand_row_buffer.push_back(b);
    }
  } catch (const std::bad_alloc&) {
    // A half-filled buffer is emptied, so a later paste cannot bring in only part of the range.
    operand_row_buffer.clear();
    return status_no_room;
  }
  if (!operand_row_buffer.empty()) ccl_flag_set(flag_rows_in_clipboard);
  return 0;
}

int paste_rows(int at) {
  at = std::clamp(at, 0, operand_count);
  for (std::size_t k = 0; k < operand_row_buffer.size(); ++k) {
    // Each buffered row goes one place further down, which keeps the copied order: two rows pasted
    // at index 1 become 1 and 2. The blank is inserted first, so references in later rows are
    // moved before the row is filled.
    const int row = at + static_cast<int>(k);
    if (const int status = insert_blank_operand(row); status != 0) return status;
    operands[std::size_t(row)] = operand_row_buffer[k].record;
    node(row, 0) = operand_row_buffer[k].first;
    node(row, 1) = operand_row_buffer[k].second;
  }
  return 0;
}

int reverse_rows(sheet_row_range range) {
  const int last = std::min(range.last, operand_count - 1);
  // The three checks run before the first swap, so a refusal leaves the order untouched. Swapping
  // does not renumber references, so neither a row that refers to another nor a row that is
  // referred to may move. Brackets are refused because reversal would put a group's end before its
  // start.
  for (int row = range.first; row <= last; ++row)
    if (refers_anywhere(row)) return msg_reverse_reference;
  for (int row = range.first; row <= last; ++row)
    if (is_bracket(row)) return msg_reverse_bracket;
  for (int k = 0; k < operand_count; ++k)
    for (int row = range.first; row <= last; ++row)
      if (refers_to(k, row)) return msg_reverse_referred;
  // Swaps inward from both ends: for indexes 2 to 5 it exchanges 2 with 5 and 3 with 4. With an
  // odd number of rows the middle one stays.
  for (int a = range.first, b = last; a < b; ++a, --b) {
    std::swap(operands[std::size_t(a)], operands[std::size_t(b)]);
    std::swap(node(a, 0), node(b, 0));
    std::swap(node(a, 1), node(b, 1));
  }
  operands_ordered = false;
  return 0;
}

int row_event(cell_event_record& e) {
  const sheet_row_range range = event_rows(e);
  switch (e.kind) {
    case row_insert:
      // Sub code 0 inserts above the selected range and other codes below it. The limit turns a
      // position past the end into an append.
      return insert_blank_operand(std::min(e.sub_code == 0 ? range.first : range.last + 1, operand_count));
    case row_delete: return delete_rows(e, range);
    case row_cut:
    case row_copy:
      // A cut deletes only after the copy has succeeded, so running out of memory does not lose
      // the rows.
      if (const int status = copy_rows(range); status != 0 || e.kind == row_copy) return status;
      return delete_rows(e, range);
    case row_paste: return operand_row_buffer.empty() ? 0 : paste_rows(e.row);
    case row_reverse: return reverse_rows(range);
    default: return 0;
  }
}

// Rows without a usable definition go, and with them every later row that names them.
void remove_inactive_rows() {
  // The index does not advance after a removal, because the next row has moved into its place.
  // Marking dependents inactive makes the effect spread: if row 1 is empty, row 2 refers to it and
  // row 3 refers to row 2, all three go in one pass.
  for (int i = 0; i < operand_count;) {
    if (operands[std::size_t(i)].active == 1) {
      ++i;
      continue;
    }
    for (int k = i + 1; k < operand_count; ++k) {
      for (int n = 0; n < 2; ++n) {
        if (node(k, n).kind == 10 && node(k, n).code == i) {
          // The reference must be blanked before the row is removed, or it would end up naming
          // whichever row moves into index i.
          node(k, n) = blank_operand_node();
          operands[std::size_t(k)].active = 0;
        }
      }
    }
    remove_operand_at(i);
  }
}

int shown() {
  // Saved before the placeholder row is added below, so that row is not part of the saved lens.
  if (!operand_sheet_slot_kept) save_lens_slot(undo_slot);
  if (operand_count == 0) {
    operand_count = 1;
    next_operand_number = 2;
    make_blank(0);
  }
  mark_optimization_sheet_shown(flag_operands_sheet_open, flag_operand_block_open, !operand_row_buffer.empty(), 'O');
  operand_list_all = 1;
  operand_list_values = 0;
  last_step_valid = 0;
  operands_ordered = false;
  set_spreadsheet_title(-help_topic, msg_title);
  draw(false);
  return 0;
}

int closing(int sub_code) {
  // Has to come before the shared closing step, so that blank rows are gone from the store by
  // then.
  remove_inactive_rows();
  return close_optimization_sheet(759, sub_code, undo_slot, flag_operands_sheet_open, operand_sheet_slot_kept);
}

int edited(cell_event_record& e) {
  int status = 0;
  switch (e.kind) {
    case cell_kind_text:
      if (definition_typed_on_row(e)) {
        status = add_typed_definition(e);
        break;
      }
      status = e.value.p ? ccl_execute_string(static_cast<const char*>(e.value.p), 0) : 0;
      // A command that succeeds returns without the redraw below; a failed one leaves the switch
      // and is followed by a redraw.
      if (status == 0) return 0;
      break;
    case cell_kind_activated:
      if (e.row >= 0 && e.row < operand_count) {
        operand_record& r = operands[std::size_t(e.row)];
        // Only the kind changes. Weight and target are separate fields, so switching to a
        // constraint and back brings the old weight back.
        r.kind = r.kind == 1 ? 0 : 1;
      }
      break;
    case cell_kind_value: status = entered_value(e); break;
    default: status = row_event(e); break;
  }
  draw(true);
  return status;
}

}  // namespace

int operands_sheet_callback(cell_event_record& e) {
  static constexpr optimization_sheet sheet{undo_slot, shown, closing, put_cell_text, edited};
  return answer_optimization_sheet(sheet, e);
}

int open_operands_spreadsheet() {
  if (const int status = allocate_operands(); status != 0) return status;
  if (argument_int(0) == 1 || operand_count == 0) {
    // Starting a new set only resets the counters; shown() then supplies the first blank row.
    operand_count = 0;
    next_operand_number = 1;
  } else {
    // Without this mark, an operand whose active field was not 1 would show an empty definition
    // and be removed on closing.
    for (int i = 0; i < operand_count; ++i) operands[std::size_t(i)].active = 1;
  }
  // The heading, every operand and the empty row where the next is typed, but never fewer
  // rows than a new set shows: a sheet of one operand would otherwise open two rows tall.
  push_sheet_level(&operands_sheet_callback, std::max(operand_count + 2, fewest_rows), 1);
  keep_level_size();
  set_level_start_field(text_cell | field_definition, 0);
  msg_prompt(msg_sheet_prompt);
  return 0;
}
