#include "shell/exit_hook.h"

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "lensfiles/lensfiles.h"
#include "shell/program_approval.h"
#include "shell/program_folders.h"
#include "shell/window_table.h"
#include "textout/textout.h"

namespace {

// The lens question's answer of the exit under way: No (1) drops the lens's changes.
int lens_answer = 0;
// The status that refused the exit under way, 0 while none did.
int refusal = 0;

int refused(int status) {
  refusal = status;
  return status;
}

}  // namespace

bool exit_cancelled() { return refusal == status_cancelled; }

void write_exit_settings() {
  // A lens that is not worth reopening, or whose changes were not kept, is not named for
  // the next start.
  if (image_surface < 2 || lens_answer == 1) set_pref_string(pref_lens_file, "");
  lens_open = 0;
  set_pref_int(pref_max_surfaces, pending_max_counts[0]);
  set_pref_int(pref_max_wavelengths, pending_max_counts[1]);
  set_pref_int(pref_max_spd_rays, pending_max_counts[2]);
  save_window_placements();
  write_preferences(ini_file_path.c_str());
  remember_program_settings_set();
}

int app_exit_hook() {
  lens_answer = refusal = 0;
  // The lens question's Yes ends a lens entry so that the lens is saved as its END makes it.
  // When the program then does not end (the save did not happen, or a later question was
  // cancelled) the user's entry goes on where it was.
  const lens_entry_state entry = current_entry_state();
  const auto refused_keeping_entry = [&entry](int status) {
    restore_entry_state(entry);
    return refused(status);
  };
  // A cancel or a save that failed keeps the program running with the lens.
  const int saved = check_lens_saved(save_question::at_exit);
  if (saved == status_cancelled || saved == status_prepared) return refused_keeping_entry(saved);
  lens_answer = saved;
  // A changed table and the editor's text are kept nowhere else: each asks as the lens does.
  if (const int kept = cdb_changes_settled_at_exit(); kept != 0) return refused_keeping_entry(kept);
  if (const int kept = editor_text_settled(); kept != 0) return refused_keeping_entry(kept);
  write_exit_settings();
  return 0;
}
