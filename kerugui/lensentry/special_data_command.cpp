// The special-data menu's choice for the current surface: the editor of that kind of data,
// or, for the kinds entered by commands, the help page of the command that enters them.

#include <string>

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "base/base.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_links.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/special_editor.h"
#include "lensentry/surface_release.h"
#include "textout/textout.h"

namespace {

constexpr int msg_remove_table = -949;

// The help page of the command named, after the user agreed to open it.
int help_topic(const char* name) {
  ccl_execute_string(("help_topic " + ccl_quoted_text(name)).c_str(), 0);
  return 0;
}

const char* help_name(int index) {
  if (index == 3 || index == 4) return "ary_l";
  if ((index >= 11 && index <= 18) || (index >= 20 && index <= 23)) return "asp";
  if (index == 25) return "spl";
  if (index == 26) return "abc";
  if (index == 29 || index == 37) return "hor";
  if ((index >= 30 && index <= 33) || index == 36) return "doe";
  if (index == 34 || index == 35) return "zoe";
  if (index == 39 || (index >= 41 && index <= 51)) return "gdt";
  static const char* const rest[] = {"mse", "jaa", "eik", "grp", "usr", "usr", "uds", "itf"};
  if (index >= 52 && index <= 59) return rest[index - 52];
  return nullptr;
}

// Deformation coefficients replace a profile table, which the user is asked to give up.
int open_deformation_after_table() {
  const int s = current_surface;
  if (surface_at(s).table_data) {
    if (msg_confirm_loss(msg_remove_table, {s}) != 0) return 0;
    free_surface_table_data(surface_at(s));
  }
  return open_deformation_editor();
}

}  // namespace

// Slot 167: the menu index as the first argument.
int open_special_data_sheet_command() {
  const int index = arg_present(0) ? argument_int(0) : -1;
  switch (index) {
    case 0: return open_note_editor();
    case 2: return open_options_editor();
    case 5: return entry_links().edit_element_drawing ? entry_links().edit_element_drawing(current_surface) : 0;
    case 6: return open_coordinate_editor();
    case 7: return open_pfl_editor();
    case 9: return open_conic_editor();
    case 10: return open_deformation_after_table();
    case 28: return open_grating_editor();
    case 40: return open_gradient_editor();
    default: break;
  }
  if (const char* name = help_name(index)) return help_topic(name);
  return 0;
}
