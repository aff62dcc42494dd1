// The special-data menu's choice for the current surface: the editor of that kind of data,
// or, for the kinds entered by commands, the help page of the command that enters them; a
// kind no command enters says so rather than offering a page that does not exist.

#include <algorithm>
#include <array>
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
constexpr int msg_open_help_topic = -296;
constexpr int msg_no_command_enters = -968;
constexpr int list_special_data = 1277;

// The command whose help page tells how to enter the kind at a menu position; null for the
// kinds no command enters, which have no page to offer.
const char* entering_command(int index) {
  if (index >= 11 && index <= 23) return "asp";
  if (index == 25) return "spl";
  if (index == 29 || index == 37) return "hor";
  if (index >= 30 && index <= 33) return "doe";
  if (index == 34 || index == 35) return "zoe";
  if (index == 39 || (index >= 41 && index <= 51)) return "gdt";
  return nullptr;
}

// The kinds without an editor of their own; positions 50 and 55 stand for no kind.
bool offers_help(int index) {
  static constexpr std::array<std::array<int, 2>, 8> ranges{
      {{3, 4}, {11, 23}, {25, 26}, {29, 37}, {39, 39}, {41, 49}, {51, 54}, {57, 59}}};
  return std::any_of(ranges.begin(), ranges.end(), [index](const auto& r) { return index >= r[0] && index <= r[1]; });
}

// The kind as its menu row shows it, which is the name the user chose, not the command's.
std::string row_name(int index) {
  ccl_load_list(list_special_data);
  return list_item_text(index);
}

// A kind entered by a command offers that command's page under the row's own name.
int offer_help(int index) {
  const std::string name = row_name(index);
  const char* command = entering_command(index);
  if (!command) {
    print_message_line(msg_no_command_enters, {name.c_str()});
    return 0;
  }
  if (msg_confirm(msg_open_help_topic, {name.c_str()}) != 0) return 0;
  if (const int status = ccl_show_help_topic(3, ccl_find_command(command)); status != 0) msg_report_error(status);
  return 0;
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
  return offers_help(index) ? offer_help(index) : 0;
}
