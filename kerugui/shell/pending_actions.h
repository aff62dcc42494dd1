#pragma once
// Interface work that must wait until the current command and message are done: the main
// loop performs at most one pending action per pass.

#include <string>

enum pending_action_code {
  action_quit = 104,
  action_sheet_event = 106,
  action_sheet_input = 107,
  action_open_level = 108,
  action_close_level = 109,
  action_cancel_level = 110,
  action_show_editor = 111,
  action_goto_field = 112,
  action_close_all_levels = 114,
  action_cancel_all_levels = 115,
  action_close_levels = 116,  // + the number of levels
};

extern int pending_action;
extern int level_action_count;

// What the actions do, filled by the subsystems that own spreadsheet levels and the
// editor; an empty entry does nothing.
struct pending_action_handlers {
  void (*sheet_event)(int kind) = nullptr;
  void (*open_pending_sheet_level)() = nullptr;
  void (*close_sheet_level)() = nullptr;
  // The current level's answer to the cancel event: 1 close, 0 close as cancelled,
  // status_cancelled stay.
  int (*cancel_sheet_level)() = nullptr;
  int (*current_sheet_level)() = nullptr;
  void (*show_editor)() = nullptr;
  void (*goto_sheet_field)() = nullptr;
  // Places the quit command line for the next pass.
  void (*queue_quit_line)() = nullptr;
  // Cleared at the end of every pass that found an action.
  void (*end_of_action_pass)() = nullptr;
};
extern pending_action_handlers pending_handlers;

void perform_pending_action();
void reset_pending_actions();
