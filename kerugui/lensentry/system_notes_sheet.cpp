// The system-notes sheet: the lens's first five note lines as text cells of 80 characters,
// kept in an undo slot while it is open; and the built-in that opens the lens-level sheets
// by number.

#include <cstdio>
#include <string>

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_links.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_sub_sheets.h"
#include "lensentry/sheet_undo.h"
#include "textout/textout.h"

namespace {

sheet_undo_copy undo{-1522};
constexpr int msg_prompt_sheet = -747, msg_title = -983, topic = -1040, msg_line_length = -748;
constexpr int field_note = 493, note_cell_code = 0x09ED;
constexpr int notes_shown = 5, note_width = 80;
bool note_row(int id) { return id >= 1 && id <= notes_shown; }

void render() {
  clear_text_area(3, 1);
  set_spreadsheet_title(topic, msg_title);
  msg_print(msg_line_length, {note_width});
  print_text("@\n");
  for (int n = 1; n <= notes_shown; ++n) {
    begin_output_field(note_cell_code, n);
    print_padded(system_notes[n - 1], note_width, 0);
    print_text("@\n");
  }
  refresh_output_window();
  output_window = current_text_window;
}

int system_notes_sheet_callback(cell_event_record& event) {
  int status = 0;
  switch (event.kind) {
    case cell_kind_shown:
      undo.take();
      render();
      return 0;
    case cell_kind_close: undo.close(event.sub_code); return 0;
    case cell_kind_cancel: return undo.differs();
    case cell_kind_entered: {
      char* text = static_cast<char*>(event.value.p);
      if (text && event.field_code == field_note && note_row(event.row))
        std::snprintf(text, entered_text.size(), "%s", system_notes[event.row - 1]);
      return 0;
    }
    case cell_kind_value: {
      if (event.field_code != field_note || !note_row(event.row) || event.value_type != 3) return 0;
      std::string note(entered_text.data());
      note.resize(note_width, ' ');
      copy_field(system_notes[event.row - 1], system_note_capacity, note);
      break;
    }
    case cell_kind_text:
      if (!event.value.p) return 0;
      status = ccl_execute_string(static_cast<const char*>(event.value.p), 0);
      break;
    default: return 0;
  }
  return setup_and_redraw(status, render);
}

}  // namespace

int open_system_notes_sheet() {
  push_sheet_level(&system_notes_sheet_callback, 6, 0);
  msg_prompt(msg_prompt_sheet);
  return 0;
}

int open_lens_sheet_command() {
  switch (argument_int(0)) {
    case 0: return entry_links().open_drawing_conditions_sheet ? entry_links().open_drawing_conditions_sheet() : 0;
    case 3:
      return entry_links().open_optimization_conditions_sheet ? entry_links().open_optimization_conditions_sheet() : 0;
    case 4: return ccl_execute_string("spot_settings", 0);
    case 6: return open_system_data_sheet();
    case 7: return open_system_notes_sheet();
    default: return 0;
  }
}
