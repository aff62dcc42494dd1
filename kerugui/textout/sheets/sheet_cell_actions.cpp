// Cell actions that a key, the mouse or a menu asks for while a command or a message is
// still being handled: recorded here, performed by the main loop between commands, and
// delivered to the level as an event of the requested kind on the cell or the picked range.

#include "base/base.h"
#include "ccl/ccl.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/text_area.h"
#include "textout/textout.h"

namespace {

constexpr int mode_silent = 4;

void perform_requested_action() {
  if (requested_cell_action == 0 || sheet_level == 0 || !area_record(active_area)) return;
  select_text_area(active_area);
  const bool picking = ccl_flag_test(flag_range_pick) != 0;
  if (picking) {
    show_range_frame(1);
    ccl_flag_clear(flag_range_pick);
  } else {
    range_extent = range_extra_rows = 0;
  }
  cursor_cell = current_cell;
  if (picking) cursor_cell.field_code = range_field_code;
  if (range_extent < 0) {
    // A range picked upwards is reported from its top row down.
    const int bottom_id = current_cell.id;
    cursor_cell.field_code = range_field_code;
    cursor_cell.id = range_anchor;
    if (find_field()) {
      range_extent = -range_extent;
      range_anchor = bottom_id;
    } else {
      cursor_cell = current_cell;
      cursor_cell.field_code = range_field_code;
    }
  }
  if (cursor_cell.field_code == 0) {
    requested_cell_action = requested_cell_sub_code = 0;
    return;
  }
  enter_cursor_cell(mode_silent);
  current_cell.activation_flag = 1;
  if (!cell_callback_running && !arg_dialog_open) sheet_key_event(sheet_code_activate);
}

}  // namespace

void request_cell_action(int kind, int sub_code) {
  if (kind != 0) {
    requested_cell_action = kind;
    requested_cell_sub_code = sub_code;
    if (sheet_hooks.request_pending_action) sheet_hooks.request_pending_action(pending_goto_field);
    return;
  }
  perform_requested_action();
  // A request lives until this run only. A cell with a value takes none but the menu kinds,
  // and a request it left must not act on the next row number activated instead.
  requested_cell_action = requested_cell_sub_code = 0;
}
