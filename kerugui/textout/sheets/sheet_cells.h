#pragma once
// The cells of the spreadsheet area: the cell the user is on and the one the cursor moves
// to, the events their keys, typed values and timers raise for the current level, and the
// in-place editing of a cell's printed value.

#include <array>

#include "Platform/Geometry.h"
#include "Platform/Timers.h"
#include "ccl/ccl.h"

struct text_area;

// One field of a sheet line taken as a cell. Integer values live in value.i, reals in
// value.d.
struct sheet_cell {
  ccl_raw_value entry_value{};  // the value when the cell was entered
  ccl_raw_value value{};        // the live value
  char* text = nullptr;         // the cell's characters in the area's line buffer
  int field_code = 0;           // bits 0-10 number, 11-14 kind, 15 skip
  int id = 0;
  int line = 0;        // ring slot of its line
  int screen_row = 0;  // row from the first shown line; outside the window when not shown
  int start_column = 0;
  int end_column = 0;
  int caret_column = 0;
  int value_changed = 0;  // 1 spun or typed, 2 changed by the callback
  int width = 0;
  int decimals = 0;         // 0: not yet counted
  int value_type = 0;       // 0 none, 1 integer, 2 real, 3 text
  int number_style = 0;     // format_number kind of a real: 0 automatic, 1 exponential, 2 fixed
  int activation_flag = 0;  // Shift with an activation
  int in_heading = 0;
  // A number cell's characters when it was entered (empty when not kept): a value refused
  // there is shown again as the sheet drew it, not in the cell's own layout, which shifted
  // it within the cell.
  std::array<char, 40> entry_text{};
};

constexpr int field_kind(int code) { return (code >> 11) & 15; }
constexpr int argument_id_first = 0x4000;

// Virtual keys of the arrows, and the characters a held mouse button repeats for them.
constexpr int vk_left = 37, vk_up = 38, vk_right = 39, vk_down = 40;
constexpr char held_up = '&', held_down = '(', held_left = '%', held_right = '\'';

// Event codes of sheet_key_event beside the kinds of sheet_levels.h.
constexpr int sheet_code_entered = 3;
constexpr int sheet_code_shown = 8;
constexpr int sheet_code_spin_down = 9;
constexpr int sheet_code_spin_up = 10;
constexpr int sheet_code_spin_start = 11;
constexpr int sheet_code_activate = 106;
constexpr int sheet_code_text = 107;
constexpr int sheet_code_close = 0x1000;  // + 0 cancelled, 1 left, 2 another level opens

constexpr unsigned cell_entered_delay_ms = 200;
constexpr unsigned held_key_first_ms = 200;
constexpr unsigned held_key_repeat_ms = 50;

extern sheet_cell current_cell;
extern sheet_cell cursor_cell;
extern std::array<char, 160> cell_command_text;
extern std::array<char, 128> cell_saved_text;
// 0 none, 1 in-place editing, 2 spinning through the callback, -1 typed in the command
// line or a callback running.
extern int cell_edit_active;
extern int pending_cell_action;
extern int requested_cell_action;
extern int requested_cell_sub_code;
extern int activate_on_arrival;
extern int arg_dialog_open;
// 1 when a level was just opened (its saved cursor is looked up), 2 when its sheet was
// printed again (the cursor's field is found again).
extern int sheet_refresh_state;
// Row-range pick (program-state flag 3 while it runs).
extern int range_field_code;
extern int range_anchor;
extern int range_extent;
extern int range_extra_rows;
// In-place editing.
extern int spin_int_step;
extern double spin_real_step;
extern int spin_exponent;
extern int spin_snap;
extern int caret_placement;
extern int key_busy;
extern char held_key;

// Field lookup in the active area (and its heading lines).
bool find_field();
// The cursor's field on the nearest row above its own, for a cell whose row the sheet printed
// anew has no more (a shorter lens, fewer operands): the user's column stays, and a value
// typed next goes into a cell of the same kind, not into the sheet's first field.
bool find_field_on_row_above();
bool move_cursor_by_key(int key, int area);
bool area_cursor_key(int key);

// Events.
void sheet_key_event(int code);
void sheet_key_event_2(int code);
// The cursor cell becomes current: mode 0 only draws it; otherwise it is classified and
// announced: 1 after the 200 ms notice, 2 at once, 3 by the activation sequence, 4 not at
// all (the caller sends its own event).
void enter_cursor_cell(int mode);
void sheet_cursor_show(int clear_message);
// Whether the cell cursor stands on a row number: the row the sheet menu's row commands act
// on when no range is picked.
bool cursor_on_row_number();
void unfocus_current_cell();
void stop_cell_timers();
void sheet_navigate_key(int key);
// After a command printed into the spreadsheet: the level's cursor found and entered.
void refresh_sheet_cursor();
// Ends a row-range pick in progress: the interaction waiting for it ends, the range frame
// goes, and the cursor goes back to the cell the pick started from.
void cancel_range_pick();
// With a kind: records a cell action (a row command on the cell or the picked range) for
// the main loop's next pass. With 0: performs the recorded one, which reaches the level as
// an event of that kind.
void request_cell_action(int kind, int sub_code);
// No cell, no timers, nothing pending (a level closed, tests).
void forget_sheet_cells();

// Editing.
void classify_cell_value();
void format_cell_value();
void cell_edit_state(int n);
void cell_edit_cancel();
// Nothing reached the level: the cell shows its entry value again and its edit is over.
void settle_unchanged();
// The arrows while the cell is edited in place (1) or spun through its callback (2).
void cell_edit_key(int key);
void commit_cell_edit(int shift);
// The held mouse button's step; from_timer is false for the call that starts it.
void cell_hold_repeat(bool from_timer);
void stop_held_key();
// The held key's timer, which the browse list's drag scrolling shares.
void stop_held_key_timer();
void start_held_key_timer(unsigned milliseconds, platform::TimerCallback procedure);
bool held_key_timer_running();
bool cell_entered_timer_running();
// The entry value back in the live value (or the entry text), nothing changed.
void restore_entry_value();
// The cell's entry value shown again: as the sheet drew it when that text was kept.
void show_entry_value();
void draw_current_cell(int mode);
// The client point of a cell's first character in the window of its area (the heading
// lines or the level's area): where a question asked at the cell puts its menu.
platform::Point cell_client_point(const sheet_cell& c);

// A line typed while a level waits for a cell's value (pending action 106): taken as the
// cell's value or text, or handed to the level as a text (107). False when the line is a
// command to compile.
bool sheet_cell_input(const char* text);
// Enter in the command line while a cell is current (or a row range is picked): true when
// nothing is to be run (the edit ended unchanged, or the level gets the cell as it stands
// through action 106); false when the line is to be run, with action 106 set when it may
// become the cell's input.
bool sheet_enter_typed_line(const char* text);
// Enter at a number cell with nothing new typed (an empty line, or the value as the cell put
// it there) enters nothing: the cell and the command line show its kept value again, as after
// a refusal. False where no number cell is current.
bool sheet_show_kept_value();
// The user starts typing in the command line: a current cell's value is no longer edited
// in place but typed.
void sheet_typed_line_begins();
// The current cell's value offered in the command line, selected whole: a line typed there
// takes its place until a key edits it.
void offer_cell_value();
// A key pressed in the command line. While it holds the offer untouched (a click that put the
// caret into it leaves it so), a character starts a line of the user's own in the offer's
// place; an arrow, Home, End, Backspace or Delete on it edits the offer instead.
void sheet_key_on_offer(bool character);
// A level is open and the spreadsheet has the keyboard.
bool sheet_has_keyboard();
