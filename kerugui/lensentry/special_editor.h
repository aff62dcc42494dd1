// What every special-data editor of a surface shares: its level over the lens spreadsheet,
// an undo copy of the lens in its own slot file taken at the first display (a reopen keeps
// it), the set-up and redraw after each edit, commands typed while it is open, and a close
// that keeps, undoes or suspends the edits.
#pragma once

#include <string>

#include "lensentry/held_surface.h"
#include "lensentry/sheet_undo.h"

struct cell_event_record;

struct special_editor {
  sheet_undo_copy undo;  // in the editor's own slot file (message number)
  int title;             // title message
  int topic;             // help topic message
  int prompt;            // prompt message
  // Before each display and after each edit: the record the editor shows, made anew when
  // an edit removed it (first only at the display that took the undo copy). A non-zero
  // status is returned and nothing is drawn.
  int (*prepare)(int s, bool first);
  // The editor's rows after the surface heading.
  void (*rows)(int s);
  // Event 3: true when the editor wrote the text itself (or wants none written).
  bool (*entered)(int s, const cell_event_record& event, char* text);
  int (*activate)(int s, cell_event_record& event);  // event 4
  int (*value)(int s, cell_event_record& event);     // event 5
  // Event 7, before the slot file is kept, restored or deleted; also when another level
  // covers the editor (code 1), where a record made only to show the rows goes, to be made
  // again by prepare when the editor shows again: what runs meanwhile meets the lens as it is.
  int (*cleanup)(int s, int close_code);
};

// The surface the open editor edits: it follows surfaces inserted and deleted before it, and
// the editor closes when its surface is deleted.
extern held_surface editor_surface;

// Opens the editor's level on the current surface: rows high, its prompt, the next level
// marked or its cursor on start_code (0: neither).
int open_special_editor(int (*callback)(cell_event_record&), int rows, int prompt, bool mark_level, int start_code = 0);
// The events common to all editors; the hooks do the rest.
int special_editor_event(special_editor& editor, cell_event_record& event);

// Row helpers: a value cell (field, id the editor's surface) with a real; a switch or item
// field showing "Yes" or " No".
void print_editor_value(int field, double value);
void print_yes_no(int code, bool on);
// A lens-entry command line run at the current surface, in the lens context (a prompt
// answered on the way may have left it).
int run_entry_text(const std::string& text);
// The value of a value event as a real.
double event_real(const cell_event_record& event);
// The entered-text answer for a real: the standard number style.
void write_number_text(char* text, double value);

// The editors, opened by the special-data command.
int open_note_editor();
int open_coordinate_editor();
int open_conic_editor();
int open_deformation_editor();
int open_options_editor();
int open_grating_editor();
int open_pfl_editor();
int open_gradient_editor();
