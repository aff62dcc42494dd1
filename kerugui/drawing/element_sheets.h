// The element-drawing editor's spreadsheet levels: the element sheet, the sheet of its left
// or right surface and the lens-wide defaults sheet. Each guards its edits with a lens slot
// file, so that Cancel gives back the lens as it was when the sheet opened.
#pragma once

#include <string>

#include "lensentry/lensentry.h"
#include "textout/textout.h"

struct element_drawing_record;
struct element_surface_part;

// Which element and side the open sheets edit, and per level whether its undo slot is
// already saved (a nested level closed with the slot kept).
struct element_sheet_state {
  held_surface surface;  // the element's first surface
  int side = 0;          // 0 left, 1 right: the part the surface sheet edits
  int element_slot_kept = 0, surface_slot_kept = 0, defaults_slot_kept = 0;
};
extern element_sheet_state element_edit_state;

// Field codes of the sheets: kind bits 11-14, bit 15 a skip field.
constexpr int element_field_skip = 0x8000;
constexpr int element_field(int number, int kind) { return number | kind << 11; }

// The text of a field: the record's fields with a record, the part's with a part, the
// lens-wide defaults with neither.
std::string element_field_text(int code, const element_drawing_record* r, const element_surface_part* p);
// Stores an entered value into the field of its code: 0, -923 for a negative number, -930
// for a count beyond its field.
int store_element_field(const cell_event_record& event, element_drawing_record* r, element_surface_part* p);
// The value of a grade choice (descriptor 1162) and the choice of a grade, -1 when none fits.
double grade_of_choice(int choice);
int choice_of_grade(double grade);

void print_element_sheet();
void print_surface_sheet();
void print_defaults_sheet();

int element_sheet_callback(cell_event_record& event);
int surface_sheet_callback(cell_event_record& event);
int defaults_sheet_callback(cell_event_record& event);

// Opens the element sheet of surface n's element (level 12) with its undo slot: 0 or the
// message of a surface without an element or of missing memory.
int open_element_sheet(int n);
// Opens the defaults sheet (level 13).
void open_defaults_sheet();
