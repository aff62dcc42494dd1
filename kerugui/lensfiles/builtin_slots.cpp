// The file commands in their built-in slots, and the start-up lens.
#include "ccl/call_machinery.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "lensfiles/file_commands.h"
#include "lensfiles/file_paths.h"
#include "lensfiles/lens_files.h"

void register_lensfiles_builtins() {
  ccl_builtin_table[110] = &file_command;
  ccl_builtin_table[111] = &new_file_command;
  ccl_builtin_table[112] = &revert_lens_command;
}

int open_startup_lens(const std::string& path) {
  if (const int status = open_lens_from(path, false, false)) return status;
  set_pref_string(pref_current_directory, folder_part(path).c_str());
  return 0;
}
