#include "shell/pending_actions.h"

#include "base/base.h"
#include "shell/busy_cursor.h"

int pending_action = 0;
int level_action_count = 0;
pending_action_handlers pending_handlers;

namespace {

template <typename... Args>
void call(void (*f)(Args...), Args... args) {
  if (f) f(args...);
}

int current_level() { return pending_handlers.current_sheet_level ? pending_handlers.current_sheet_level() : 0; }

void open_level() {
  if (current_level() > 0) call(pending_handlers.sheet_event, 0x1002);
  call(pending_handlers.open_pending_sheet_level);
}

void cancel_level() {
  const int answer = pending_handlers.cancel_sheet_level ? pending_handlers.cancel_sheet_level() : 0;
  if (answer == 1) {
    pending_action = action_close_level;
    call(pending_handlers.close_sheet_level);
  } else if (answer == 0) {
    call(pending_handlers.close_sheet_level);
  } else if (answer == status_cancelled) {
    pending_action = 0;
  }
}

// 108, 109 and 111 run alone; the first that the code names.
void level_or_editor_action() {
  if (pending_action == action_open_level) {
    open_level();
    if (pending_action == action_open_level) open_level();
  } else if (pending_action == action_close_level) {
    call(pending_handlers.close_sheet_level);
  } else if (pending_action == action_show_editor) {
    call(pending_handlers.show_editor);
  }
}

void count_down() {
  if (level_action_count > 0) {
    --level_action_count;
    pending_action = level_action_count != 0 ? action_close_level : 0;
  } else if (level_action_count < 0) {
    ++level_action_count;
    if (level_action_count == -1) pending_action = action_cancel_level;
    else pending_action = level_action_count < -1 ? action_close_level : 0;
  } else {
    pending_action = 0;
  }
}

}  // namespace

void perform_pending_action() {
  if (pending_action == 0) return;
  const int code = pending_action;
  if (code == action_sheet_event || code == action_sheet_input || code == action_goto_field) {
    if (pending_action == action_sheet_input) {
      set_busy_cursor();
      call(pending_handlers.sheet_event, static_cast<int>(action_sheet_input));
    }
    if (pending_action == action_goto_field) call(pending_handlers.goto_sheet_field);
    if (pending_action == action_sheet_event) call(pending_handlers.sheet_event, static_cast<int>(action_sheet_event));
    level_or_editor_action();
  } else if (code == action_cancel_level) {
    cancel_level();
  } else {
    level_or_editor_action();
  }
  if (pending_action == action_quit) call(pending_handlers.queue_quit_line);
  if (pending_action == action_close_all_levels) {
    level_action_count = current_level();
    pending_action = action_close_level;
  } else if (pending_action == action_cancel_all_levels) {
    level_action_count = -current_level();
    pending_action = level_action_count == -1 ? action_cancel_level : action_close_level;
  } else if (pending_action >= action_close_levels) {
    level_action_count = pending_action - action_close_levels;
    pending_action = action_close_level;
  } else {
    count_down();
  }
  call(pending_handlers.end_of_action_pass);
}

void reset_pending_actions() {
  pending_action = 0;
  level_action_count = 0;
  pending_handlers = {};
}
