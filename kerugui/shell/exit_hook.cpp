#include "shell/exit_hook.h"

#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "shell/program_folders.h"

int app_exit_hook() {
  // A lens that is not worth reopening is not named for the next start.
  if (image_surface < 2) set_pref_string(pref_lens_file, "");
  lens_open = 0;
  set_pref_int(pref_max_surfaces, pending_max_counts[0]);
  set_pref_int(pref_max_wavelengths, pending_max_counts[1]);
  set_pref_int(pref_max_spd_rays, pending_max_counts[2]);
  write_preferences(ini_file_path.c_str());
  return 0;
}
