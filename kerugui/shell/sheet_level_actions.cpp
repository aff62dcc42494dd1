#include "shell/sheet_level_actions.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "Platform/Application.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "shell/command_dialog.h"
#include "shell/dialog_box.h"
#include "shell/kept_sheet_sizes.h"
#include "shell/level_dialog_form.h"
#include "shell/pending_actions.h"
#include "shell/slot_windows.h"
#include "shell/spreadsheet_window.h"
#include "shell/main_loop.h"
#include "shell/shell_windows.h"
#include "shell/window_table.h"
#include "shell/window_popup_menus.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

int text_event_running = 0;

namespace {

constexpr int close_code = 0x1000;

cell_event_record cancel_cell_event;

int call_callback(cell_callback callback, cell_event_record& event) {
  if (!callback) return 0;
  cell_callback_running = 1;
  const int result = callback(event);
  cell_callback_running = 0;
  return result;
}

// Shows the next level record: the area cleared, the level counted, its callback told to
// draw; then the cursor goes to the level's saved field. The level of the browse list draws
// in the preview window's sheet pane, and the spreadsheet keeps the level below it. A level
// printed again keeps its window and view as the user left them.
void prepare_level_display(bool again = false) {
  forget_sheet_cells();
  active_area = browse_active ? 4 : 3;
  if (active_area == command_slot && !again)
    show_spreadsheet_level_window(sheet_levels[sheet_level + 1].rows_shown, sheet_levels[sheet_level + 1].mode);
  clear_text_area(active_area, again ? 1 : 0);
  ++sheet_level;
  if (active_area == command_slot) show_heading_lines(sheet_levels[sheet_level].heading_lines);
  pending_action = 0;
  if (sheet_level < sheet_level_limit) sheet_levels[sheet_level + 1].prompt.clear();
  sheet_refresh_state = 1;
  // The level shown titles the spreadsheet and names its help, whatever the level below
  // printed while the new one was being prepared.
  sheet_help_topic = -1;
  send_sheet_event(cell_kind_shown);
  refresh_output_window();
}

// The cursor of the level being left is where it opens again.
void save_level_cursor() {
  if (sheet_level == 0) return;
  const sheet_cell& c = current_cell.field_code != 0 ? current_cell : cursor_cell;
  if (c.field_code == 0) return;
  sheet_levels[sheet_level].cursor_code = c.field_code;
  sheet_levels[sheet_level].cursor_id = c.id;
}

void request(int code) { pending_action = code; }
int current_pending_action() { return pending_action; }
int current_level() { return sheet_level; }
void sheet_event_of_pending_action(int code) {
  if (code == 0x1002) {
    save_level_cursor();
    send_sheet_event(code);
    return;
  }
  pending_action = 0;
  sheet_key_event_2(code);
}

void perform_cell_action() { request_cell_action(0, 0); }
void clear_message() { clear_message_line(0); }
int interaction_running() { return interaction_active; }
void focus_command_line() {
  if (const platform::Window line = command_line_control()) platform::set_focus(line);
}

// The dialogs that stay open while levels come and go follow them: a level that one of
// their extra buttons opened shows in the spreadsheet window, which they must not hide. The
// spreadsheet is then the window to work in, with the typing in the command line.
void dialogs_follow_level(bool opened) {
  const std::optional<platform::Rect> sheet = spreadsheet_rect_in_frame();
  const platform::Rect* shown = sheet ? &*sheet : nullptr;
  dialog_box_level_changed(opened, shown);
  if (command_dialog_level_changed(opened, shown)) {
    activate_window_slot(command_slot);
    focus_command_line();
  }
}

}  // namespace

std::optional<platform::Rect> spreadsheet_rect_in_frame() {
  const platform::Window sheet = window_table[command_slot].window;
  if (!sheet) return std::nullopt;
  const platform::Point origin = platform::mdi_client_origin(main_window);
  const platform::Rect r = platform::window_rect(sheet);
  return platform::rect_of_size(r.left + origin.x, r.top + origin.y, r.width(), r.height());
}

void send_sheet_event(int code) {
  if (sheet_level == 0) return;
  cell_event = {};
  sheet_key_event(code);
}

// Headless, a level opened again says so in the transcript with the rows it printed, as a
// table's procedure hears the sheet shown: a session tells that printing from none.
void report_level_shown_again() {
  if (!platform::is_headless()) return;
  // The sheet's fixed heading lines count with its rows, as the sheet shows them.
  const int rows = text_areas[active_area].line_count + (active_area == 3 ? heading_area.line_count : 0);
  std::fprintf(stderr, "Sheet shown again: \"%s\", %d rows\n",
               platform::window_title(window_table[command_slot].window).c_str(), rows);
  std::fflush(stderr);
}

void open_pending_sheet_level() {
  if (std::exchange(open_level_again, false)) {
    // Told it is covered as for any opening, the open level shows again in its window as
    // the user sized it, in front.
    if (sheet_level == 0) {
      pending_action = 0;
      return;
    }
    bring_spreadsheet_forward();
    --sheet_level;
    prepare_level_display(true);
    report_level_shown_again();
    return;
  }
  if (sheet_level >= sheet_level_limit || !sheet_levels[sheet_level + 1].callback) {
    pending_action = 0;
    return;
  }
  size_opening_sheet();
  prepare_level_display();
  dialogs_follow_level(true);
}

void close_sheet_level() {
  if (sheet_level == 0) return;
  keep_closing_sheet_size();
  clear_command_line();
  ccl_flag_clear(flag_range_pick);
  send_sheet_event(pending_action == action_cancel_level ? close_code : close_code + 1);
  // The level closing asked for the one below it, which shows again as the close leaves it.
  if (pending_action == action_open_level && !std::exchange(open_level_again, false)) {
    size_opening_sheet();
    prepare_level_display();
    return;
  }
  if (sheet_level == 0) {
    forget_sheet_cells();
    show_heading_lines(0);
    active_area = 0;
    close_spreadsheet_window();
    sheet_refresh_state = 0;
    set_window_slot_title(command_slot, 0);
    refresh_output_window();
    dialogs_follow_level(false);
    return;
  }
  --sheet_level;
  set_window_slot_title(command_slot, 0);
  prepare_level_display();
  dialogs_follow_level(false);
}

void print_level_again() {
  if (sheet_level == 0) return;
  save_level_cursor();
  // Told as when a level opens over it, but the message line keeps what the command said.
  cell_event = {};
  cell_event.kind = cell_kind_close;
  cell_event.sub_code = 1;
  if (const int status = run_spreadsheet_level_command(cell_event); status != 0) msg_report_error(status);
  --sheet_level;
  prepare_level_display(true);
}

int cancel_sheet_level() {
  if (sheet_level == 0) return status_cancelled;
  cancel_cell_event = {};
  cancel_cell_event.kind = cell_kind_cancel;
  return run_spreadsheet_level_command(cancel_cell_event);
}

int run_spreadsheet_level_command(cell_event_record& event) {
  ccl_reset_interpreter_state();
  recall_saved_arguments();
  if (ccl_dialog_mode < 0 && event.kind == cell_kind_value && event.argument >= 0) {
    if (const int status = store_saved_argument(event); status != 0) return status;
  }
  if (event.kind == cell_kind_close && event.sub_code != 1) {
    // The close event goes to the level that closes.
    const cell_callback callback = sheet_levels[sheet_level].callback;
    --sheet_level;
    if (ccl_dialog_mode < -2) {
      ++ccl_dialog_mode;
    } else if (ccl_dialog_mode < 0) {
      // The level of a command's dialog form: OK runs the command.
      if (event.sub_code == 0) run_dialog_form_command();
      ccl_dialog_mode = 0;
    }
    const int result = call_callback(callback, event);
    // The browse list was the level that closed: the preview window goes with it.
    end_browse_list();
    return result;
  }
  // An event a callback sends on to the level while it handles an activation does not end
  // the activation's questions at the cell.
  const int outer = text_event_running;
  text_event_running = event.kind == cell_kind_activated ? 1 : 0;
  const int result = call_callback(sheet_levels[sheet_level].callback, event);
  text_event_running = outer;
  return result;
}

void install_sheet_level_actions() {
  sheet_hooks.request_pending_action = request;
  sheet_hooks.pending_action = current_pending_action;
  sheet_hooks.run_level_command = run_spreadsheet_level_command;
  sheet_hooks.clear_message_line = clear_message;
  sheet_hooks.focus_command_line = focus_command_line;
  sheet_hooks.interaction_active = interaction_running;
  sheet_hooks.sheet_menu = [](int x, int y) { do_sheet_menu_choice(3, x, y); };
  sheet_hooks.show_dialog_box = show_dialog_box;
  sheet_hooks.size_window = size_spreadsheet_window;
  sheet_hooks.fit_window_width = fit_spreadsheet_window_width;
  pending_handlers.open_pending_sheet_level = open_pending_sheet_level;
  pending_handlers.close_sheet_level = close_sheet_level;
  pending_handlers.cancel_sheet_level = cancel_sheet_level;
  pending_handlers.current_sheet_level = current_level;
  pending_handlers.sheet_event = sheet_event_of_pending_action;
  pending_handlers.goto_sheet_field = perform_cell_action;
}
