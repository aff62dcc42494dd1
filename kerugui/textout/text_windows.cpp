// The two text windows as output targets: choosing the current one, clearing areas and
// windows.

#include <string>

#include "base/base.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/text_area.h"
#include "textout/textout.h"
#include "textout/textout_state.h"

// Selecting a text window makes it current and carries the output along only if it was going to
// the window left behind. Clearing works on any area number: it wipes what is painted, then
// empties the ring of lines and makes that area the output target. Both paths meet in
// output_window and current_text_window, which the print layer shares.
int last_text_window = 1;
int detached_cell_code = 0;

namespace {

constexpr int message_text = -66;
constexpr int message_editor = -157;

void set_window_flags(const text_area& a) {
  if (a.line_count > 0) ccl_flag_set(flag_text_has_lines);
  else ccl_flag_clear(flag_text_has_lines);
  if (a.sel_anchor >= 0 && a.sel_end >= 0) ccl_flag_set(flag_text_has_selection);
  else ccl_flag_clear(flag_text_has_selection);
}

// The buffers stay allocated and only slot 0 is blanked, so after this line_count alone says which
// slots hold lines.
void empty_ring(text_area& a) {
  if (!a.texts.empty()) a.line(0)[0] = '\0';
  if (!a.field_maps.empty()) a.field_map(0)[0] = 0;
  a.line_count = 0;
  a.first_line = 0;
}

}  // namespace

// With n = 0 the choice alternates: after window 1 it takes 2, otherwise 1. Numbers other than 1
// and 2 come back unchanged with nothing selected.
int select_text_window(int n, int rows, int columns) {
  if (n == 0) n = last_text_window == 1 ? 2 : 1;
  if (n != 1 && n != 2) return n;
  int result = n;
  if (n != current_text_window) {
    const int old = current_text_window;
    current_text_window = n;
    if (textout_hooks.set_window_slot_title) {
      // A null title redraws the caption with its current-window mark, so current_text_window has
      // to change before these two calls.
      textout_hooks.set_window_slot_title(old, nullptr);
      textout_hooks.set_window_slot_title(n, nullptr);
    }
    if (output_window == old) {
      output_window = n;
      claim_output_line();
    }
    text_window_switched = true;
  }
  text_area& a = text_areas[n];
  if ((rows != 0 || columns != 0) && textout_hooks.window_size_for_text)
    textout_hooks.window_size_for_text(n, columns, rows);
  if (textout_hooks.window_shown && !textout_hooks.window_shown(n)) {
    if (textout_hooks.show_window_slot) textout_hooks.show_window_slot(n);
    text_advance_lines(-1, -1, 0.0);
    result = 0;
  }
  set_window_flags(a);
  last_text_window = n;
  return result;
}

void set_text_window_title(const char* text) {
  if (!text || !textout_hooks.set_window_slot_title) return;
  textout_hooks.set_window_slot_title(current_text_window, std::string(text).substr(0, 48).c_str());
}

int sheet_area_prints = 0;

void clear_text_area(int n, int mode) {
  text_area* a = area_record(n);
  if (!a) return;
  select_text_area(n);
  // Tested before empty_ring sets line_count to 0.
  if (a->window != platform::no_window && a->line_count > 0) clear_area_window(*a);
  if (n == active_area) {
    ccl_flag_clear(flag_range_pick);
    detached_cell_code = 0;
  }
  // A negative mode ends here: lines, selection and output target stay as they were.
  if (mode < 0) return;
  if (n == 3 || n == 4) ++sheet_area_prints;
  // The cursor's field is looked up again in what is printed next.
  if ((n == 3 || n == 4) && sheet_refresh_state == 0) sheet_refresh_state = 2;
  empty_ring(*a);
  // drop_mouse_over_changed_lines compares this count to discard clicks aimed at the old lines.
  ++a->lines_revision;
  if (n == 3) empty_ring(heading_area);
  if (mode == 0) {
    a->top_line = 0;
    if (n == 3) sheet_wide_line = false;
  }
  // A sheet printed again keeps its sideways view, where its cursor stands, and the width
  // that view was taken in; a new one starts at its left edge.
  if (mode == 0 || n != 3) {
    a->first_column = 0;
    a->widest_line = 0;
  }
  // Headings keep the same sideways offset as the sheet's columns, whether it was just reset or
  // kept.
  if (n == 3) heading_area.first_column = a->first_column;
  a->sel_anchor = -1;
  a->sel_end = -1;
  output_window = n;
  if (n != 3 && n != 4) reset_line_colours(*a);
}

void clear_text_window() {
  // Output to the browse-list rows (0) clears nothing; from any other target, even the sheet,
  // output moves to the current text window.
  if (output_window == 0) return;
  clear_text_area(current_text_window, 0);
  text_advance_lines(-1, -1, 0.0);
  ccl_flag_clear(flag_text_has_lines);
  ccl_flag_clear(flag_text_has_selection);
}

std::string text_window_name(int n) {
  if (n == print_editor) return msg_text(message_editor);
  return std::string(msg_text(message_text)) + " " + std::to_string(n);
}
