// The stack of spreadsheet levels and the records a command prepares before the main loop
// opens its level.

#include "textout/sheets/sheet_levels.h"
#include "textout/sheets/sheet_mouse.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ccl/ccl.h"
#include "textout/browse_list.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/text_area.h"
#include "textout/textout.h"

std::array<sheet_level_record, sheet_level_limit + 1> sheet_levels;
int sheet_level = 0;
cell_event_record cell_event;
std::array<char, 160> entered_text{};
int cell_callback_running = 0;
sheet_shell_hooks sheet_hooks;
level_saved_arguments level_saved_args;
bool open_level_again = false;

namespace {

constexpr int msg_continue = -228;

sheet_level_record& prepared() { return sheet_levels[std::min(sheet_level + 1, sheet_level_limit)]; }

int confirm_228() { return msg_confirm(msg_continue); }

// The running command's arguments copied for a level of its dialog form: a text into its
// own buffer (cut to 255 characters), everything else as it stands.
void save_dialog_arguments() {
  level_saved_arguments& saved = level_saved_args;
  saved.records = {};
  const int count = std::clamp(ccl_nargs, 0, saved_argument_limit);
  for (int k = 0; k < count; ++k) {
    const ccl_value* v = ccl_args ? ccl_args[k] : nullptr;
    if (!v) continue;
    ccl_value& copy = saved.records[static_cast<std::size_t>(k)];
    copy = *v;
    if (v->type == ccl_type_char && v->dim1 != 0 && v->dim2 == 0) {
      auto& text = saved.texts[static_cast<std::size_t>(k)];
      std::snprintf(text.data(), text.size(), "%s", v->value.p ? static_cast<const char*>(v->value.p) : "");
      copy.value.p = text.data();
      copy.dim1 = static_cast<int16_t>(std::strlen(text.data()) + 1);
    }
  }
  saved.command = ccl_command;
  saved.count = count;
}

}  // namespace

void push_sheet_level(cell_callback callback, int rows, int mode) {
  // The browse list holds the top level only while nothing opens over it.
  if (browse_list_has_keyboard()) {
    cell_edit_active = 0;
    end_browse_list();
    --sheet_level;
    if (ccl_dialog_mode < -2) ++ccl_dialog_mode;
  }
  // A command's dialog form is a level of its own, whatever level below shares its callback.
  open_level_again = ccl_dialog_mode != -1 && sheet_level > 0 &&
                     sheet_levels[static_cast<std::size_t>(sheet_level)].callback == callback;
  if (open_level_again) {
    if (sheet_hooks.request_pending_action) sheet_hooks.request_pending_action(pending_open_level);
    return;
  }
  // Open under other sheets, it comes back as their OKs would bring it back: the levels
  // above it close, keeping their edits. Not over a dialog form, whose OK runs its command.
  if (ccl_dialog_mode == 0 && !browse_list_has_keyboard()) {
    for (int k = sheet_level - 1; k > 0; --k) {
      if (sheet_levels[static_cast<std::size_t>(k)].callback != callback) continue;
      request_level_action(sheet_level - k);
      return;
    }
  }
  if (sheet_level >= sheet_level_limit) {
    // The dialog form that asked for the level cannot open: the run time leaves its mode.
    if (ccl_dialog_mode == -1) ccl_dialog_mode = 0;
    return;
  }
  if (sheet_level == 0) {
    for (int k = 0; k < saved_argument_limit; ++k) {
      level_saved_args.pointers[static_cast<std::size_t>(k)] = &level_saved_args.records[static_cast<std::size_t>(k)];
    }
  }
  // The dialog form of a command is its level: the argument sheet edits the saved copies.
  if (ccl_dialog_mode == -1) {
    save_dialog_arguments();
    ccl_dialog_mode = -2;
    // A command whose record names a dialog shows it in place of the level.
    if (sheet_hooks.show_dialog_box && sheet_hooks.show_dialog_box(callback)) return;
  } else if (ccl_dialog_mode < -1) {
    --ccl_dialog_mode;
  }
  if (sheet_level > 0) {
    // The level below comes back as tall as it is now, whatever the user made of its window.
    sheet_level_record& open = sheet_levels[static_cast<std::size_t>(sheet_level)];
    open.rows_shown = text_areas[3].visible_rows + open.heading_lines - 1;
  }
  sheet_level_record& next = sheet_levels[sheet_level + 1];
  // The menu arrays keep what they held; only their count starts again.
  next.rows_shown = rows;
  next.heading_lines = 0;
  next.menu_item_count = 0;
  next.flag_word = 0;
  next.keeps_size = false;
  next.runs_cell_commands = false;
  next.mode = mode;
  next.cursor_code = 0;
  next.cursor_id = 0;
  next.callback = callback;
  next.prompt = " ";
  next.title.clear();
  // The new level titles the spreadsheet and names its help once more.
  sheet_help_topic = -1;
  if (sheet_hooks.request_pending_action) sheet_hooks.request_pending_action(pending_open_level);
}

void set_level_menu_items(int n, const int* pairs) {
  sheet_level_record& level = prepared();
  level.menu_item_count = std::clamp(n, 0, sheet_menu_item_limit);
  for (int k = 0; k < level.menu_item_count; ++k) {
    level.menu_messages[k] = pairs[2 * k];
    level.menu_codes[k] = pairs[2 * k + 1];
  }
}

void set_heading_lines(int n) {
  sheet_levels[sheet_level].heading_lines = std::clamp(n, 0, sheet_heading_limit);
  show_heading_lines(sheet_levels[sheet_level].heading_lines);
}

void mark_next_level() { prepared().flag_word = 1; }

void keep_level_size() { prepared().keeps_size = true; }

void level_runs_cell_commands() { prepared().runs_cell_commands = true; }

void set_level_prompt(const char* text) {
  prepared().prompt = std::string(text ? text : "").substr(0, sheet_prompt_length);
}

void set_level_start_field(int code, int id) {
  prepared().cursor_code = code;
  prepared().cursor_id = id;
}

void set_level_fields(int code, int id, int activate) {
  if (sheet_level == 0) return;
  sheet_level_record& level = sheet_levels[static_cast<std::size_t>(sheet_level)];
  level.cursor_code = code;
  level.cursor_id = id;
  activate_on_arrival = activate;
  // The sheet printed next is laid out anew: the cursor is placed from the level's field,
  // not kept where it stood.
  sheet_refresh_state = 1;
}

void request_level_action_109() {
  if (sheet_hooks.request_pending_action) sheet_hooks.request_pending_action(pending_redraw_level);
}

void request_level_action(int count) {
  if (sheet_hooks.request_pending_action) sheet_hooks.request_pending_action(pending_close_levels + count);
}

int set_level_rows(int rows) {
  if (sheet_level == 0) return 0;
  sheet_level_record& level = sheet_levels[static_cast<std::size_t>(sheet_level)];
  level.rows_shown = rows;
  // The browse list's level shows in the preview window, not in the spreadsheet's.
  if (!browse_active && sheet_hooks.size_window) sheet_hooks.size_window(rows, level.mode);
  return 0;
}

void recall_saved_arguments() {
  ccl_args = level_saved_args.pointers.data();
  if (ccl_dialog_mode >= 0) return;
  ccl_command = level_saved_args.command;
  ccl_nargs = level_saved_args.count;
}

void reset_sheet_levels() {
  level_saved_args = {};
  open_level_again = false;
  sheet_levels = {};
  sheet_level = 0;
  cell_event = {};
  entered_text = {};
  cell_callback_running = 0;
  sheet_hooks = {};
  forget_sheet_cells();
}

void register_sheet_builtins() { ccl_builtin_table[53] = confirm_228; }
