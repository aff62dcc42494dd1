#pragma once
// Spreadsheet levels: a stack of up to 16 levels shown one at a time in the spreadsheet
// area. A command opens a level by preparing its record and asking the main loop to open
// it after the command; from then on every event of the level's cells reaches the level's
// cell callback as a cell event record.

#include <array>
#include <cstdint>
#include <string>

#include "ccl/ccl.h"

// An event handed to a level's cell callback.
struct cell_event_record {
  int field_code = 0;  // the cell's code without its kind bits
  int row = 0;         // the cell's id
  int column = 0;      // the last row's id of a range, else equal to row
  int argument = -1;   // the argument index of an argument field, else -1
  int value_type = 3;  // 1 integer, 2 real, 3 text
  int sub_code = 0;
  int row_count = 0;  // line distance between the ends of a range
  int kind = 0;
  ccl_raw_value value{};  // integer, double, or a text of 160 characters
};

// Event kinds the shell and the levels share.
constexpr int cell_kind_entered = 3;
constexpr int cell_kind_activated = 4;
constexpr int cell_kind_value = 5;
constexpr int cell_kind_text = 6;
constexpr int cell_kind_close = 7;
constexpr int cell_kind_shown = 8;
constexpr int cell_kind_cancel = 22;

using cell_callback = int (*)(cell_event_record& event);

// A value event's number as an int: a real beyond the int is held at the int's nearer end
// (a NaN at 0), so that the level's range check refuses it where a cast would go wrong.
int cell_event_int(const cell_event_record& e);

struct sheet_level_record {
  int rows_shown = 0;
  int heading_lines = 0;
  int menu_item_count = 0;
  // Set by mark_next_level for a form-like level: every field of its rows is framed, and a
  // click beside a field does not select the field to its right.
  int flag_word = 0;
  // Set by keep_level_size for a table sheet: it opens again at the size its window last had.
  bool keeps_size = false;
  // Set by level_runs_cell_commands: the level runs its command on a number typed on an
  // integer cell, so a number the cell cannot hold reaches it to be refused in that
  // command's words.
  bool runs_cell_commands = false;
  int mode = 0;
  int cursor_code = 0;
  int cursor_id = 0;
  cell_callback callback = nullptr;
  std::array<int, 4> menu_codes{};
  std::array<int, 4> menu_messages{};
  std::string prompt;  // at most 47 characters
  std::string title;   // set when the level's sheet is drawn; the command window's caption
};

constexpr int sheet_level_limit = 16;
constexpr int sheet_heading_limit = 9;
constexpr int sheet_menu_item_limit = 4;
constexpr int sheet_prompt_length = 47;

// Slot n describes level n; slot 0 stands for no spreadsheet. The level being prepared is
// slot sheet_level + 1.
extern std::array<sheet_level_record, sheet_level_limit + 1> sheet_levels;
extern int sheet_level;
// The event record handed to callbacks, and the text its text kinds point at.
extern cell_event_record cell_event;
extern std::array<char, 160> entered_text;
// 1 while a cell callback runs: events meanwhile are dropped.
extern int cell_callback_running;

// The arguments of the command whose level was opened from its dialog form: copies that
// outlive the command's own argument records, which the level's cells then edit.
constexpr int saved_argument_limit = 24;
struct level_saved_arguments {
  std::array<ccl_value, saved_argument_limit> records{};
  std::array<ccl_value*, saved_argument_limit> pointers{};
  std::array<std::array<char, 256>, saved_argument_limit> texts{};
  int command = -1;
  int count = 0;
};
extern level_saved_arguments level_saved_args;
// The saved arguments become the run time's argument array; while a dialog form runs
// (ccl_dialog_mode below 0) also its command and argument count.
void recall_saved_arguments();

// What the levels need of the shell: queueing a pending action for the main loop.
struct sheet_shell_hooks {
  void (*request_pending_action)(int code) = nullptr;
  int (*pending_action)() = nullptr;
  // The dispatch to the current level's callback: 0 or a message number.
  int (*run_level_command)(cell_event_record& event) = nullptr;
  void (*clear_message_line)() = nullptr;
  void (*focus_command_line)() = nullptr;
  // A modal question waits for its answer.
  int (*interaction_active)() = nullptr;
  // The spreadsheet's pop-up menu at a client point of its window.
  void (*sheet_menu)(int x, int y) = nullptr;
  // The run-time dialog box of a command in dialog form: false when it has none.
  bool (*show_dialog_box)(cell_callback callback) = nullptr;
  // The spreadsheet window sized for a number of rows with a level's mode word.
  void (*size_window)(int rows, int mode) = nullptr;
  // The spreadsheet window as wide as the rows just printed into it ask.
  void (*fit_window_width)() = nullptr;
};
extern sheet_shell_hooks sheet_hooks;

constexpr int pending_cell_activation = 106;
constexpr int pending_cell_text = 107;
constexpr int pending_open_level = 108;
constexpr int pending_redraw_level = 109;
constexpr int pending_goto_field = 112;
constexpr int pending_close_levels = 116;  // + the number of levels

// Prepares the next level with its callback, window rows and mode and asks the main loop
// to open it after the command; a request beyond 16 levels is dropped. Called from a
// command's dialog form (ccl_dialog_mode -1), it first saves the command and its arguments
// for the level's cells and marks the dialog form as open (-2); a level pushed above such
// a level lowers the mode once more.
// A sheet asked for while it is the open level is not stacked: whoever chooses the sheet in
// front of them wants that sheet, not a copy over it that takes a second OK, and their
// cursor and the starting point Cancel goes back to stay as they were. The main loop prints
// the open level again after the command instead, as an opening would, so that what the
// command set (another element, catalog or table) shows and the sheet comes forward with
// the keyboard. Asked for while other levels stand over it, those close as their OKs would
// and it shows again below them. A command's dialog form is always a level of its own.
void push_sheet_level(cell_callback callback, int rows, int mode);
// Set by push_sheet_level when the level it was asked for is the open level: the main
// loop's opening prints that level again rather than a new one.
extern bool open_level_again;
// The menu items of the level being prepared: pairs of message number and field code.
void set_level_menu_items(int n, const int* pairs);
void set_heading_lines(int n);
void mark_next_level();
// The level being prepared is a table whose row count follows its rows: it opens at the size
// its window had when it last closed, or that the user last gave it, not at a few rows.
void keep_level_size();
// The level being prepared runs its command on the text typed on an integer cell.
void level_runs_cell_commands();
// The prompt of the level being prepared, cut to 47 characters.
void set_level_prompt(const char* text);
// Where the cursor of the level being prepared starts.
void set_level_start_field(int code, int id);
// Where the cursor of the open level goes when its sheet is printed again: the level's
// saved field becomes (code, id), looked up at the next paint as after an opening; with
// activate set a row-number field there is activated on arrival. Nothing without a level.
void set_level_fields(int code, int id, int activate);
void request_level_action_109();
// Asks the main loop to close the top `count` levels after the command.
void request_level_action(int count);
// The current level's rows (0 stands for 2), the spreadsheet window sized for them at once;
// 0, also with no level open (nothing changes then).
int set_level_rows(int rows);
// Everything back to no level (tests and start-up).
void reset_sheet_levels();
// Built-in slot 53: OK or Cancel with message -228.
void register_sheet_builtins();
