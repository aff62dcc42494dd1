#include "shell/levels_follow_lens.h"

#include <cstring>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lensentry/lensentry.h"
#include "lensfiles/lensfiles.h"
#include "shell/pending_actions.h"
#include "shell/sheet_level_actions.h"
#include "shell/slot_windows.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

namespace {

bool noted = false;
int prints_before = 0;

// What the user is in the middle of is not thrown away for a printing: a value edited in
// place or spun, a text typed in the command line for the cell (not the cell's own proposal
// put there), a row range being picked.
bool user_at_work() {
  if (cell_edit_active > 0 || ccl_flag_test(flag_range_pick)) return true;
  const std::string typed = command_line_text(nullptr, nullptr);
  return !typed.empty() && std::strcmp(typed.c_str(), cell_command_text.data()) != 0;
}

// A command's argument sheet (its dialog form), the browse list and a database table show no
// lens: an unrelated command leaves them as the user set them, and a table's own procedure
// is not told of a close and an open that did not happen.
bool level_shows_lens() {
  return ccl_dialog_mode != -2 && !browse_active && !ccl_flag_test(flag_database_sheet_open);
}

}  // namespace

void note_levels_before_command() {
  noted = sheet_level > 0;
  if (!noted) return;
  note_lens_before_command();
  prints_before = sheet_area_prints;
}

void show_levels_after_command() {
  if (!noted) return;
  noted = false;
  // An action still waiting (a level to open or close, a cell's input) prints what it
  // shows; a level printed meanwhile (by the command, opened, come back) shows the lens.
  if (sheet_level == 0 || pending_action != 0 || sheet_area_prints != prints_before) return;
  if (!level_shows_lens() || user_at_work() || !lens_changed_since_noted()) return;
  // The lens sheet has a printing of its own, which also tells its drawing and the user's
  // callback.
  if (lens_sheet_active) refresh_lens_views(0);
  else print_level_again();
}
