// The database sheet's events: the row and column the last event concerned, and the
// commands that open the sheet and move its cursor.

#include "ccl/call_machinery.h"
#include "ccl/ccl_flags.h"
#include "textout/database/cdb_commands.h"
#include "textout/database/cdb_sheet.h"
#include "textout/textout.h"

namespace {

int current_row = 0;
// -1 until the first cell event after start.
int previous_row = -1;

}  // namespace

bool cdb_sheet_open() { return ccl_flag_test(cdb_flag_sheet_open) != 0; }

void cdb_redraw_sheet() {
  if (!cdb_sheet_open()) return;
  clear_text_area(3, 1);
  cdb_sheet_display();
  refresh_output_window();
}

void cdb_sheet_reset_rows() {
  if (previous_row != -1) previous_row = current_row = 0;
}

int cdb_sheet_command(int) { return not_available_cmd(); }
