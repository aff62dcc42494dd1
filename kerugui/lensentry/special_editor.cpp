// The protocol of the special-data editors: the undo copy, the redraw after an edit, typed
// commands and the close, shared by every editor; each editor only supplies its rows and
// what its fields do.

#include <cstdio>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/lens_sheet_events.h"
#include "lensentry/special_editor.h"
#include "lensentry/surface_sheet_context.h"
#include "textout/textout.h"

held_surface editor_surface;

namespace {

surface_sheet_context editor_context;

int draw(const special_editor& editor) {
  clear_text_area(3, 1);
  set_spreadsheet_title(editor.topic, editor.title);
  print_surface_heading(editor_surface.number());
  editor.rows(editor_surface.number());
  const int status = refresh_output_window();
  output_window = current_text_window;
  return status;
}

int display(special_editor& editor) {
  const bool first = editor.undo.take();
  // The records an editor makes are made by lens-entry commands, in the lens context.
  editor_context.enter();
  if (editor.prepare) {
    if (const int status = editor.prepare(editor_surface.number(), first); status != 0) return status;
  }
  return draw(editor);
}

// A failing set-up keeps the edit: its message is the result and the rows are redrawn.
int after_edit(special_editor& editor, int status) {
  return setup_and_redraw(status, [&editor] {
    if (editor.prepare) editor.prepare(editor_surface.number(), false);
    draw(editor);
  });
}

int close(special_editor& editor, int code) {
  editor_context.leave(code);
  // A deleted surface took what the editor made for it along.
  const int status = editor.cleanup && !editor_surface.deleted() ? editor.cleanup(editor_surface.number(), code) : 0;
  editor.undo.close(code);
  return status;
}

}  // namespace

int open_special_editor(int (*callback)(cell_event_record&), int rows, int prompt, bool mark_level, int start_code) {
  editor_surface.hold(current_surface);
  push_sheet_level(callback, rows, 0);
  msg_prompt(prompt);
  if (mark_level) mark_next_level();
  if (start_code != 0) set_level_start_field(start_code, current_surface);
  return 0;
}

int special_editor_event(special_editor& editor, cell_event_record& event) {
  // Commands the editor runs, and those typed while it is open, act on its surface, in the
  // lens context; those it makes itself are quiet.
  const lens_sheet_detail::generated_rows quiet;
  if (event.kind == cell_kind_close) {
    if (!editor_surface.deleted()) current_surface = editor_surface.number();
    return close(editor, event.sub_code);
  }
  editor_context.keep();
  if (editor_surface.close_if_deleted()) return 0;
  current_surface = editor_surface.number();
  switch (event.kind) {
    case cell_kind_shown: return display(editor);
    case cell_kind_cancel: return editor.undo.differs();
    case cell_kind_entered: {
      char* text = static_cast<char*>(event.value.p);
      if (!text) return 0;
      if (editor.entered && editor.entered(editor_surface.number(), event, text)) return 0;
      write_number_text(text, lens_cell_value(event.field_code & 0x7FF, editor_surface.number()));
      return 0;
    }
    case cell_kind_activated:
      return editor.activate ? after_edit(editor, editor.activate(editor_surface.number(), event)) : 0;
    case cell_kind_value: return editor.value ? after_edit(editor, editor.value(editor_surface.number(), event)) : 0;
    case cell_kind_text: {
      if (!event.value.p) return 0;
      // The line meets the lens as it is: a record the editor made only to show its rows (a
      // decentre of zeros, a perfect lens of no focal length) goes while it runs, and the
      // editor makes it again afterwards when the surface still has none.
      if (editor.cleanup) editor.cleanup(editor_surface.number(), 0);
      ccl_change_mask = 0;
      const int status = lens_sheet_detail::run_typed_line(static_cast<const char*>(event.value.p), 1);
      if (editor_surface.close_if_deleted()) return status;
      current_surface = editor_surface.number();
      if (editor.prepare) editor.prepare(editor_surface.number(), true);
      if (status != 0 || ccl_change_mask == 0) return status;
      return after_edit(editor, 0);
    }
    default: return 0;
  }
}

void print_editor_value(int field, double value) {
  begin_output_field(field, editor_surface.number());
  print_number(value);
}

void print_yes_no(int code, bool on) {
  begin_output_field(code, editor_surface.number());
  print_formatted(" %s ", on ? "Yes" : " No");
}

int run_entry_text(const std::string& text) {
  // Stacked for the row alone: the sheet's own context is kept by the sheet.
  const int depth = ccl_enter_context(lens_sheet_detail::lens_context) ? ccl_context_depth : 0;
  const int status = ccl_execute_string(text.c_str(), 0);
  if (depth > 0 && ccl_context_depth == depth) ccl_pop_context();
  return status;
}

double event_real(const cell_event_record& event) { return event.value_type == 1 ? event.value.i : event.value.d; }

void write_number_text(char* text, double value) {
  std::snprintf(text, entered_text.size(), "%s", format_number(value, 2, 0));
}
