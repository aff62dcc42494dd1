#pragma once
// The browse list: the rows of the preview window's list pane (text area 0), line r holding
// row r, with one highlighted row that the up and down keys and a dragging mouse move. The
// row where they stop is reported to the callback that the preview window registered, so a
// candidate is previewed once the user settles on it. Also the preview window's status line.

#include <cstdint>
#include <string>

#include "base/base.h"

// What the browse callback receives: a click in the preview's picture (kind 1, user
// coordinates, row -1), a row selected (3), the row reported last chosen again by a double
// click (4), or the list closed (7).
struct browse_event {
  double x = 0, y = 0;
  int kind = 0;
  int row = -1;
  const char* text = nullptr;  // the row's line in the list pane
};
constexpr int browse_kind_click = 1;
constexpr int browse_kind_selected = 3;
constexpr int browse_kind_chosen = 4;
constexpr int browse_kind_closed = 7;
// 0 or a message number, which the mouse and click senders report.
using browse_callback_fn = int (*)(const browse_event& event);

extern browse_callback_fn browse_callback;
// 1 while the browse list is open: its level is the top spreadsheet level and the up and
// down keys move the list's row instead of the sheet's cursor.
extern int browse_active;
// The highlighted row, -1 none.
extern int list_row;
constexpr unsigned list_row_delay_ms = 200;
constexpr unsigned list_drag_step_ms = 50;

// The preview window's status line: at most 247 characters.
constexpr std::size_t status_text_limit = 247;
extern std::string status_text;
// n = 0 empties the status line; otherwise message n formatted with the arguments.
void msg_status(int n, message_args args = {});

// row < 0 only removes the highlight. Otherwise empties the list pane, makes it the output
// target for the caller's rows and highlights row; with count rows to come the view puts
// the row in its middle.
void select_list_row(int count, int row);
// Moves the highlight to row n, scrolling it into view.
void highlight_list_row(int n);
// The up (38) or down (40) key while the list has the keyboard.
void browse_list_key(int key);
bool browse_list_has_keyboard();
// The mouse messages of the list pane's window.
void browse_list_mouse(std::uintptr_t flags, std::intptr_t point, std::uint32_t message);
// Hands an event to the browse callback: its result, 0 without a callback.
int send_browse_event(browse_event event);
// Closes the open browse list: preview ended, the callback told (kind 7) and forgotten,
// the status line emptied, the preview window hidden. The caller drops the level.
void end_browse_list();
// The preview window's end, installed by the graphics layer.
extern void (*preview_end_hook)();
void reset_browse_list();
