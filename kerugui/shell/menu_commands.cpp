#include <cstring>
#include <string>

#include "Platform/MessageBox.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "Platform/Window.h"
#include "shell/command_dialog.h"
#include "shell/dialog_box.h"
#include "shell/main_loop.h"
#include "shell/menu_bar.h"
#include "shell/pending_actions.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

namespace {

// The dialog request a preset leaves when the command is to run as given, without its
// dialog.
constexpr int dialog_request_used = 3;

struct byte_restorer {
  unsigned char& byte;
  const unsigned char saved = byte;
  ~byte_restorer() { byte = saved; }
};

}  // namespace

int run_preset_part(const char* text) {
  const std::string part = ccl_preset_part(text);
  if (part.empty()) return no_preset_part;
  const byte_restorer show_suppressed{ccl_show_suppressed};
  const byte_restorer dialog_once{ccl_dialog_once};
  ccl_show_suppressed = 1;
  ccl_execute_string(part.c_str(), 0);
  return ccl_dialog_once;
}

int needs_cell_commit(const char* text) {
  if (current_cell.field_code == 0 && !ccl_flag_test(flag_range_pick)) return 0;
  const int command = ccl_find_command(text);
  if (command < 0 || (command & ccl_function_id)) return 1;
  if (command >= static_cast<int>(ccl_command_rows.size())) return 1;
  return ccl_command_rows[command].dialog_slot < 0 ? 1 : 0;
}

bool menu_commands_held() {
  // A modal question is waiting for its answer: the command would run inside it. A
  // command's argument sheet is open: the line would be read as the value of its current
  // cell, and a sheet the command opened would end the form when it closed.
  return interaction_active || ccl_dialog_mode < 0;
}

bool run_menu_command(const char* text, int preset_left, const char* item_name) {
  if (!text || !*text) return false;
  const char* help = msg_text(message_help_keyword);
  if (*help && std::strncmp(text, help, std::strlen(help)) == 0) {
    ccl_execute_string(text, 0);
    return true;
  }
  if (menu_commands_held()) {
    platform::beep();
    // The dialog that holds the menus comes forward, where the user can finish it (an item
    // chosen again finds its own dialog so).
    for (const platform::Window dialog : {command_dialog_window, dialog_box_window})
      if (dialog && platform::is_window_visible(dialog)) platform::bring_to_front(dialog);
    return false;
  }
  // The cell being edited keeps what it had: the menu's command is not its value.
  if (current_cell.field_code != 0 && cell_edit_active != 0) cell_edit_state(0);
  // The menu asks the command for its dialog. The preset runs without that request, so that
  // a procedure it calls runs instead of opening its own dialog in the command's place.
  ccl_dialog_mode = 0;
  const int left = preset_left == preset_not_run ? run_preset_part(text) : preset_left;
  if (ccl_dialog_mode >= 0) ccl_dialog_mode = left == dialog_request_used ? 0 : 2;
  if (needs_cell_commit(text)) pending_action = action_sheet_event;
  else if (ccl_flag_test(flag_range_pick)) cell_edit_state(0);
  submit_command_line(text);
  pending_command = text;
  pending_menu_item = item_name ? item_name : "";
  if (textout_hooks.set_command_edit) textout_hooks.set_command_edit("", 0, 0);
  return true;
}
