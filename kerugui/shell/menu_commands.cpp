#include <cstring>

#include "ccl/ccl_flags.h"
#include "ccl/ccl_values.h"
#include "ccl/definitions.h"
#include "ccl/execute_string.h"
#include "ccl/messages.h"
#include "ccl/name_lookup.h"
#include "shell/main_loop.h"
#include "shell/menu_bar.h"
#include "shell/pending_actions.h"
#include "textout/textout.h"

namespace {

constexpr int message_help_keyword = -68;
constexpr int flag_row_range_shown = 3;

}  // namespace

int needs_cell_commit(const char* text) {
  if (!ccl_flag_test(flag_row_range_shown)) return 0;
  const int command = ccl_find_command(text);
  if (command < 0 || (command & ccl_function_id)) return 1;
  if (command >= static_cast<int>(ccl_command_rows.size())) return 1;
  return ccl_command_rows[command].dialog_slot < 0 ? 1 : 0;
}

void run_menu_command(const char* text) {
  if (!text || !*text) return;
  const char* help = msg_text(message_help_keyword);
  if (*help && std::strncmp(text, help, std::strlen(help)) == 0) {
    ccl_execute_string(text, 0);
    return;
  }
  // A modal question is waiting for its answer: the command would run inside it.
  if (interaction_active) return;
  if (ccl_dialog_mode >= 0) ccl_dialog_mode = 2;
  if (needs_cell_commit(text)) pending_action = action_sheet_event;
  submit_command_line(text);
  pending_command = text;
  if (textout_hooks.set_command_edit) textout_hooks.set_command_edit("", 0, 0);
}
