// A command that replaces the whole lens while the lens spreadsheet is open: the sheet
// steps aside with the old lens kept in a slot of its own, and afterwards either takes the
// new lens (resized for its surfaces, the new lens its undo copy) or gets the old one back.

#include <cmath>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "graphics/graphics.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/lens_sheet_cursor.h"
#include "lensentry/lens_sheet_events.h"
#include "textout/textout.h"

namespace {

constexpr int undo_slot = -1506, whole_lens_slot = -1566;
constexpr int field_entrance_beam = 480, field_object_na = 481;
constexpr double distant_object = 9.9e7;

}  // namespace

using namespace lens_sheet_detail;

int lens_sheet_rows() { return image_surface < 3 ? 9 : image_surface + 5; }

int lens_sheet_first_field() {
  return std::fabs(surface_at(0).TH) > distant_object ? field_entrance_beam : field_object_na;
}

bool lens_sheet_cursor_on_aperture() {
  // The cell of the sheet's last event: the one a line was typed at, or the cursor's.
  return !lens_sheet_active || cell_event.field_code == lens_sheet_first_field();
}

void lens_sheet_step_aside() {
  save_lens_slot(whole_lens_slot);
  sheet_selection_first = sheet_selection_last = 0;
  leave_sheet_context();
  gfx_window_close(lens_drawing_window);
  element_drawing_prune(0);
  end_group_entry();
}

void lens_sheet_take_new_lens(int cursor_code, int cursor_id) {
  restore_lens_slot(whole_lens_slot, 0);
  save_lens_slot(undo_slot);
  // A level laid over the sheet keeps its own rows and cursor; the sheet's come with the
  // next opening.
  if (lens_sheet_active) {
    set_level_rows(lens_sheet_rows());
    if (cursor_code != 0) set_level_fields(cursor_code, cursor_id, 0);
  }
  enter_sheet_context();
}

void lens_sheet_restore_old_lens() {
  restore_lens_slot(whole_lens_slot, 1);
  enter_sheet_context();
}
