// Built-in slot 112: the lens back as its file holds it (316), the editor's file reloaded (311).
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensfiles/file_commands.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_files.h"
#include "lensfiles/lens_reader.h"
#include "lensfiles/lens_state.h"
#include "textout/textout.h"

namespace {
constexpr int msg_no_file = -1492;
constexpr int msg_no_editor_file = -3840;
}

int revert_lens_command() {
  if (ccl_command == 311) {
    const std::string edit_file = pref_string(pref_edit_file);
    // An editor that never held a file has none to read again; an empty name is no file.
    if (edit_file.empty()) {
      sink::msg_format(msg_no_editor_file);
      return status_prepared;
    }
    const int status = print_text_file(edit_file.c_str(), 1);
    return status == 0 ? 0 : text_file_refused(status, edit_file);
  }
  if (ccl_command != 316) return 0;
  // A lens never saved has no file to go back to; asking to save it first would be for nothing.
  if (has_default_name(pref_string(pref_lens_file))) {
    sink::msg_format(msg_no_file);
    return status_prepared;
  }
  // Revert undoes the changes: it asks whether to discard them and never saves over the file
  // it is about to read again (a save there would leave nothing to go back to).
  if (!changes_discarded()) return 0;
  const std::string lens_file = pref_string(pref_lens_file);
  if (const int status = open_lens_input(lens_file)) return status;
  ccl_flag_set(flag_slot_restore);
  const int status = read_lens_file();
  ccl_flag_clear(flag_slot_restore);
  if (status != 0) return status;
  set_pref_string(pref_lens_file, lens_file.c_str());
  record_saved_checksums();
  return 0;
}
