#include "shell/sheet_level_actions.h"

#include "ccl/ccl_runtime.h"
#include "shell/pending_actions.h"
#include "textout/textout.h"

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

// Shows level record n: the area cleared, the level counted, its callback told to draw.
void prepare_level_display() {
  clear_text_area(3, 0);
  ++sheet_level;
  pending_action = 0;
  if (sheet_level < sheet_level_limit) sheet_levels[sheet_level + 1].prompt.clear();
  send_sheet_event(cell_kind_shown);
}

void request(int code) { pending_action = code; }
int current_pending_action() { return pending_action; }
int current_level() { return sheet_level; }
void sheet_event_of_pending_action(int code) {
  if (code == 0x1002) send_sheet_event(code);
}

}  // namespace

void send_sheet_event(int code) {
  if (sheet_level == 0) return;
  cell_event = {};
  if (code == cell_kind_shown) {
    cell_event.kind = cell_kind_shown;
  } else {
    cell_event.kind = cell_kind_close;
    cell_event.sub_code = (code & 3) - 1;
  }
  if (const int status = run_spreadsheet_level_command(cell_event); status != 0) msg_report_error(status);
}

void open_pending_sheet_level() {
  if (sheet_level >= sheet_level_limit || !sheet_levels[sheet_level + 1].callback) {
    pending_action = 0;
    return;
  }
  prepare_level_display();
}

void close_sheet_level() {
  if (sheet_level == 0) return;
  clear_command_line();
  send_sheet_event(pending_action == action_cancel_level ? close_code : close_code + 1);
  if (pending_action == action_open_level) {
    prepare_level_display();
    return;
  }
  if (sheet_level == 0) {
    clear_text_area(3, 0);
    if (textout_hooks.set_window_slot_title) textout_hooks.set_window_slot_title(3, " ");
    refresh_output_window();
    return;
  }
  --sheet_level;
  prepare_level_display();
}

int cancel_sheet_level() {
  if (sheet_level == 0) return -9999;
  cancel_cell_event = {};
  cancel_cell_event.kind = cell_kind_cancel;
  return run_spreadsheet_level_command(cancel_cell_event);
}

int run_spreadsheet_level_command(cell_event_record& event) {
  ccl_reset_interpreter_state();
  if (event.kind == cell_kind_close && event.sub_code != 1) {
    // The close event goes to the level that closes.
    const cell_callback callback = sheet_levels[sheet_level].callback;
    --sheet_level;
    return call_callback(callback, event);
  }
  return call_callback(sheet_levels[sheet_level].callback, event);
}

void install_sheet_level_actions() {
  sheet_hooks.request_pending_action = request;
  sheet_hooks.pending_action = current_pending_action;
  pending_handlers.open_pending_sheet_level = open_pending_sheet_level;
  pending_handlers.close_sheet_level = close_sheet_level;
  pending_handlers.cancel_sheet_level = cancel_sheet_level;
  pending_handlers.current_sheet_level = current_level;
  pending_handlers.sheet_event = sheet_event_of_pending_action;
}
