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
int prints_before = 0, shows_before = 0;

// What the user is in the middle of is not thrown away for a printing: a value edited in
// place or spun, a text typed in the command line for the cell (not the cell's own proposal
// put there), a row range being picked.
bool user_at_work() {
  if (cell_edit_active > 0 || ccl_flag_test(flag_range_pick)) return true;
  const std::string typed = command_line_text(nullptr, nullptr);
  return !typed.empty() && std::strcmp(typed.c_str(), cell_command_text.data()) != 0;
}

// A command's argument sheet (its dialog form) and the browse list show no lens: an unrelated
// command leaves them as the user set them.
bool level_shows_lens() { return ccl_dialog_mode != -2 && !browse_active; }

}  // namespace

void note_levels_before_command() {
  noted = sheet_level > 0;
  if (!noted) return;
  note_lens_before_command();
  prints_before = sheet_area_prints;
  shows_before = sheet_levels_shown;
}

void show_levels_after_command() {
  if (!noted) return;
  noted = false;
  // An action still waiting (a level to open or close, a cell's input) or a level shown
  // meanwhile prints what the lens now is.
  if (sheet_level == 0 || pending_action != 0 || sheet_levels_shown != shows_before) return;
  if (!level_shows_lens() || user_at_work() || !lens_changed_since_noted()) return;
  // The lens sheet prints the lens itself and has a printing of its own, which keeps its undo
  // copy and view and tells its drawing. Other levels print what they hold of the lens
  // (the variables' values, the beam), which is read anew as they come back.
  if (lens_sheet_active) {
    if (sheet_area_prints == prints_before) refresh_lens_views(0);
  } else {
    print_level_again();
  }
}
