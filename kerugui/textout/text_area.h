#pragma once
// Text areas: 0 the browse-list rows, 1 and 2 the text windows, 3 the spreadsheet, 4 the
// preview window's sheet pane, and the heading area (the spreadsheet's fixed header rows, area 9999). Each
// keeps a ring of lines with their field maps; the shell creates an area over a window of
// its slot, and the area paints itself into that window's canvas.

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/Messages.h"
#include "base/base.h"
#include "numerics/memory.h"
#include "textout/shown_rows.h"

namespace platform {
struct FontSpec;
}

namespace platform {
class DeviceContext;
}

constexpr int text_window_capacity = 3999;
constexpr int heading_area_number = 9999;
constexpr int heading_capacity = 9;
constexpr int output_line_size = 160;  // 159 characters and the terminator

struct text_area {
  int number = 0;
  int line_width_px = 0;
  int area_height_px = 0;
  int char_width = 8;
  int char_height = 16;
  int baseline = 13;
  int left_margin = 2;
  int top_margin = 2;
  int row_height = 17;
  int capacity = 0;
  int visible_rows = 0;
  int first_line = 0;
  int top_line = 0;
  int line_count = 0;
  int line_length = 128;
  int field_map_size = 61;
  int page_countdown = 0;
  int visible_columns = 0;
  int first_column = 0;
  int widest_line = 0;
  int sel_anchor = -1;
  int sel_end = -1;
  // Counts the changes of the area's lines (a line stored, the area emptied): a click made
  // before the latest change was aimed at lines no longer where it landed.
  unsigned lines_revision = 0;
  // Painting of printed lines owed to the window (text windows put it off until the window
  // is next shown, read or drawn into): a clear of the client first (a new page), rows the
  // contents move up, then view rows owed_first_row .. owed_last_row (none when
  // owed_first_row < 0) showing the slots from owed_top_line on.
  bool owed_clear = false;
  int owed_scroll = 0;
  int owed_first_row = -1;
  int owed_last_row = -1;
  int owed_top_line = 0;
  // Sheets (areas 3 and 4): what the window's canvas shows, the heading rows' in area 3's;
  // a clear of the window put off until the sheet printed after it is painted, and rows
  // owed to it (heading or not, ring slot), painted where the view then shows them when the
  // window is next shown, read or drawn into, as they then stand.
  shown_rows shown;
  bool clear_owed = false;
  std::vector<std::pair<bool, int>> owed_rows;
  // The whole sheet owed: its rows and the heading rows, and the clear where no row is.
  bool sheet_owed = false;
  platform::Window window = platform::no_window;
  // Lines of output_line_size bytes and field maps of field_map_size bytes, one per slot.
  std::vector<char, zeroed_allocator<char>> texts;
  std::vector<unsigned char, zeroed_allocator<unsigned char>> field_maps;
  // Text windows: a background and a text colour per line.
  std::vector<platform::Colour> backgrounds;
  std::vector<platform::Colour> foregrounds;

  char* line(int slot) { return texts.data() + static_cast<std::size_t>(slot) * output_line_size; }
  const char* line(int slot) const { return texts.data() + static_cast<std::size_t>(slot) * output_line_size; }
  unsigned char* field_map(int slot) { return field_maps.data() + static_cast<std::size_t>(slot) * field_map_size; }
  const unsigned char* field_map(int slot) const {
    return field_maps.data() + static_cast<std::size_t>(slot) * field_map_size;
  }
};

// Every field of a line map: code (bit 15 skip, bits 11-14 kind), id, start, end columns.
constexpr int field_descriptor_bytes = 6;

extern text_area text_areas[5];
extern text_area heading_area;
extern text_area* current_area;
// The area that holds the cell cursor (3 or 4), 0 when none.
extern int active_area;
// The area a level prints its cells into: the preview window's sheet pane while the
// browse list's level is on top, else the spreadsheet.
inline int level_area() { return active_area == list_window_slot ? list_window_slot : command_slot; }
// The area whose scroll bars are to follow its view after the command, -1 none.
extern int scroll_bars_pending;
// The next one-line scroll repaints every row (the cell cursor is being placed anew).
extern bool full_repaint_scroll;
extern bool area_full_flag;
extern bool sheet_wide_line;
extern bool mouse_busy;
// The current cell's code while it is detached (a callback runs); 0 once the sheet is new.
extern int detached_cell_code;

// Builds the record of area n (0-4, or 9999) over a window (no_window: not painted) with
// capacity lines and a client of width x height pixels. 0 or -10.
int create_text_area(platform::Window window, int n, int capacity, int width, int height);
// The font of the areas made from here on, with the cell size it gives; null: the areas'
// own 8 x 16 cells in the window's font.
void set_text_area_font(const platform::FontSpec* spec);
// The font the areas draw in: the one set, else the stock fixed-pitch font at their cells.
platform::FontSpec text_area_font_spec();
// The record of area n (heading_area for 9999), or null.
text_area* area_record(int n);
void select_text_area(int n);
void resize_text_area(text_area& a, int width, int height);
void add_area_line(int n, int field_bytes, const char* text, const unsigned char* fields);
// Lines from the area's top line to its newest line.
int lines_from_top(const text_area& a);
// Makes the newest line the last visible row (the user had scrolled back).
void scroll_area_to_end(text_area& a);
// A line just stored shows at view row e (none when e < 0): the rows below the first move
// up one row first when scroll_up is set; a new page clears the area first. Text windows
// owe this painting to their window, all lines of a batch paid at once with one move of
// the contents; other areas paint it at once.
void paint_added_line(text_area& a, int e, bool scroll_up, bool new_page);
// Paints what area a owes its window.
void paint_owed_rows(text_area& a);
// Paints the row at pixel y of the current area with the line in ring slot `slot`; a
// non-zero mode clears the rest of the row.
void paint_text_row(int y, int slot, int mode);
// Makes line_slot the current area's top line and repaints the rows between y_from and
// y_to (0: the bottom); a non-zero mode clears below the last line.
void repaint_area_rows(int line_slot, int y_from, int y_to, int mode);
// The paint message of area n's window.
void text_area_paint(int n, platform::Window w);
// The spreadsheet's heading rows first .. filled into dc (the area window's own when null),
// the empty heading rows cleared; only while area 3 is the current area and has heading
// lines.
void paint_header_rows(int first, platform::DeviceContext* dc);
// The level's area printed anew after it was cleared: the spreadsheet's heading rows and
// scrolling rows (or the sheet pane's rows) owed to the window from the top line, the rest
// of the window cleared when they are paid.
void paint_cleared_sheet();
// Fills area a's window with its background; a sheet's window owes it (see paint_cleared_sheet).
void clear_area_window(text_area& a);
// Row `row` of the view of record a (area 3, 4 or the heading area) owed to its window.
void owe_sheet_row(text_area& a, int row);
// Pays what a sheet's window is owed: the clear first, then the rows.
void pay_sheet_debts(text_area& a);
// Every line of a text window back to the window's own colours.
void reset_line_colours(text_area& a);
void reset_text_areas();

// Scrolling the current area by up to n lines towards later (down) or earlier (up) lines;
// how many moved.
int scroll_area_down(int n);
int scroll_area_up(int n);
// How many of n lines the current area may scroll (direction 1 later, -1 earlier): none
// while a value click is pending or the active area waits on a question or a detached
// cell; the cell cursor rides along or moves to a field that stays in view.
int prepare_scroll(int n, int direction);
// Moves area a's view by k lines (positive towards later lines), the cell cursor already
// settled: one line by moving the window's contents and painting the row that comes in,
// more by repainting.
void move_view_by(text_area& a, int k);
// After a scroll that moved lines: the cell cursor back in step with the view.
void finish_scroll();
// Both scroll bars of area n from its view.
void update_scroll_bars(int n);
// A scroll bar's action in area n's window: param is the action code with the thumb
// position in bits 16-31.
void text_area_scroll_msg(int n, bool vertical, std::uintptr_t param);
// Area n's window got a client of width x height pixels.
void text_area_resize(int n, int width, int height);

// The cell cursor drawn over its row: mode 0 the cell's value (inverse, the caret shown as
// one normal character while it is edited in place; while the value is typed in the
// command line, the command line's text), > 0 value and frame, < 0 the frame.
void paint_current_cell(int mode);
// The command line's text shown inside the edited cell with "_" at the caret; the first
// character shown is kept in cell_edit_offset. The main loop calls it after each change of
// the command line while the cell's value is typed there.
extern int cell_edit_offset;
void draw_cell_edit_text();
// The thin frame around the row range (erase 0), or the rows under it painted again.
void show_range_frame(int erase);

// Navigation keys 33-40 (page up, page down, end, home, left, up, right, down) of area n;
// while shift_key_down is set, up and down extend the selection or the row range.
void text_area_nav_key(int key, int n);
