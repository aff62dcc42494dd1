// The surface-note editor: one text field of 80 characters and a delete item. A note left
// empty at the close is removed, so that accepting the editor without typing adds nothing.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/base.h"
#include "lensentry/entry_support.h"
#include "lensentry/special_editor.h"
#include "textout/textout.h"

namespace {

constexpr int note_length = 80;
constexpr int field_note = 649, code_note = 2697, field_delete = 2031, code_delete = 26607;
constexpr int msg_note = -641;

void drop_note(surface_record& r) {
  std::free(r.note);
  r.note = nullptr;
}

void note_rows(int s) {
  const surface_record& r = surface_at(s);
  msg_print(msg_note);
  print_text("@\n");
  begin_output_field(code_note, s);
  char shown[note_length + 1];
  std::snprintf(shown, sizeof shown, "%-*.*s", note_length, note_length, r.note ? r.note : "");
  print_formatted("%s", shown);
  print_text("@\n");
  begin_output_field(code_delete, s);
  msg_print(msg_delete_item);
  print_newline();
}

bool note_entered(int s, const cell_event_record& event, char* text) {
  if ((event.field_code & 0x7FF) == field_note && surface_at(s).note)
    std::snprintf(text, entered_text.size(), "%s", surface_at(s).note);
  return true;
}

int note_value(int s, cell_event_record& event) {
  if ((event.field_code & 0x7FF) != field_note || event.value_type != 3) return 0;
  surface_record& r = surface_at(s);
  if (!r.note) {
    r.note = static_cast<char*>(std::calloc(note_length + 1, 1));
    if (!r.note) {
      sink::msg_format(msg_special_data_no_memory, {});
      return status_prepared;
    }
  }
  copy_field(r.note, note_length + 1, entered_text.data());
  return 0;
}

int note_activate(int s, cell_event_record& event) {
  if ((event.field_code & 0x7FF) == field_delete) drop_note(surface_at(s));
  return 0;
}

int note_cleanup(int s, int) {
  surface_record& r = surface_at(s);
  if (r.note && r.note[0] == '\0') drop_note(r);
  return 0;
}

special_editor note_editor{sheet_undo_copy{-1545}, -867,          -1001,      -1323,       nullptr, note_rows,
                           note_entered,           note_activate, note_value, note_cleanup};

int note_callback(cell_event_record& event) { return special_editor_event(note_editor, event); }

}  // namespace

int open_note_editor() { return open_special_editor(&note_callback, 4, note_editor.prompt, false, code_note); }
