// The command window (slot 3) sized for the spreadsheet level it shows.

#include "shell/spreadsheet_window.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "Platform/Controls.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

namespace {

constexpr int sheet_area = 3;
// A level that names no row count shows two rows.
constexpr int default_rows = 2;

// The outer height the program last gave the window: another one at a level's close was the
// user's. None while the window is closed.
int fitted_height = -1;

window_slot& command_window() { return window_table[command_slot]; }

void set_mode_flag(int mode) {
  if (mode == 1) ccl_flag_set(flag_sheet_mode_one);
  else ccl_flag_clear(flag_sheet_mode_one);
}

// Characters of the widest row the sheet holds, its heading lines included, without the
// blanks that end it.
int widest_sheet_row() {
  int widest = 0;
  for (const text_area* a : {area_record(sheet_area), area_record(heading_area_number)}) {
    if (!a || a->capacity <= 0) continue;
    for (int k = 0; k < a->line_count; ++k) {
      const char* text = a->line((a->first_line + k) % a->capacity);
      std::size_t n = std::strlen(text);
      while (n > 0 && text[n - 1] == ' ') --n;
      widest = std::max(widest, static_cast<int>(n));
    }
  }
  return widest;
}

// The window at the given outer size, moved left where it would end beyond the frame's
// client; the sheet area below the command area learns its size at once and counts its
// rows again.
void place_window(int width, int height) {
  window_slot& s = command_window();
  const platform::Rect at = platform::window_rect(s.window);
  const int room = platform::mdi_client_rect(main_window).width();
  const int left = std::max(0, std::min(at.left, room - width));
  platform::move_window(s.window, platform::rect_of_size(left, at.top, width, height));
  platform::settle_geometry(s.window);
  if (s.child_window) {
    const platform::Rect area = platform::client_rect(s.child_window);
    text_area_resize(sheet_area, area.width(), area.height());
  }
}

int sheet_window_width() {
  const window_slot& s = command_window();
  if (!s.child_window) return s.min_width;
  const text_area& a = text_areas[sheet_area];
  spreadsheet_width_measures m;
  m.least_width = s.min_width;
  m.beside_rows = platform::window_rect(s.window).width() - platform::client_rect(s.child_window).width();
  m.left_margin = a.left_margin;
  m.char_width = a.char_width;
  m.mdi_client_width = platform::mdi_client_rect(main_window).width();
  return spreadsheet_window_width(widest_sheet_row(), m);
}

spreadsheet_window_measures height_measures() {
  const window_slot& s = command_window();
  platform::settle_geometry(s.window);
  spreadsheet_window_measures m;
  m.strip_height = s.strip_height;
  m.row_height = text_areas[sheet_area].row_height;
  m.frame_height = platform::window_rect(s.window).height() - platform::client_rect(s.window).height();
  m.mdi_client_height = platform::mdi_client_rect(main_window).height();
  return m;
}

// The window at its new height, where it stands: opened as wide as its rows ask; resized
// while shown (the level clears its rows to print them anew) at its width, which the rows
// printed then set again.
void fit_window(int rows, bool resizing) {
  window_slot& s = command_window();
  if (!s.window) return;
  const spreadsheet_window_measures m = height_measures();
  const int width = resizing ? platform::window_rect(s.window).width() : sheet_window_width();
  place_window(width, spreadsheet_window_height(rows, resizing, m));
  fitted_height = platform::window_rect(s.window).height();
}

}  // namespace

int spreadsheet_window_height(int rows, bool resizing, const spreadsheet_window_measures& m) {
  const int shown = rows == 0 ? default_rows : rows;
  const int client = m.strip_height + shown * m.row_height - (resizing ? 2 : 0);
  const int most = m.mdi_client_height - m.row_height;
  return std::min(client + m.frame_height, most);
}

int spreadsheet_window_rows(int height, const spreadsheet_window_measures& m) {
  if (m.row_height <= 0) return default_rows;
  // Rounded: a window resized while shown is 2 pixels short of its rows.
  const int rows = (height - m.frame_height - m.strip_height + m.row_height / 2) / m.row_height;
  return std::max(rows, 1);
}

int spreadsheet_window_width(int widest_row, const spreadsheet_width_measures& m) {
  // One character cell to spare after the widest row.
  const int rows = m.beside_rows + m.left_margin + (widest_row + 1) * m.char_width;
  return std::max(m.least_width, std::min(rows, m.mdi_client_width));
}

void open_spreadsheet_window(int rows, int mode) {
  ccl_flag_set(flag_spreadsheet_shown);
  set_mode_flag(mode);
  fit_window(rows, false);
  window_slot& s = command_window();
  if (s.child_window) platform::show_window(s.child_window, platform::show_normal);
  show_window_slot(1, command_slot);
  activate_window_slot(command_slot);
}

void size_spreadsheet_window(int rows, int mode) {
  set_mode_flag(mode);
  fit_window(rows, true);
  activate_window_slot(command_slot);
}

namespace {

void restore_from_maximized() {
  const window_slot& s = command_window();
  if (s.window && platform::window_show_state(s.window) == platform::show_maximized) {
    platform::show_window(s.window, platform::show_normal);
  }
}

}  // namespace

void show_spreadsheet_level_window(int rows, int mode) {
  // The level opened is typed into next: the workbench comes before a help page or another
  // window left in front, which would otherwise take the keys meant for the sheet.
  platform::bring_to_front(main_window);
  if (!ccl_flag_test(flag_spreadsheet_shown)) {
    open_spreadsheet_window(rows, mode);
    return;
  }
  restore_from_maximized();
  size_spreadsheet_window(rows, mode);
}

void bring_spreadsheet_forward() {
  platform::bring_to_front(main_window);
  restore_from_maximized();
  activate_window_slot(command_slot);
}

namespace {
// The level the width was last fitted for: while it stays, the window only grows. A table
// scrolled sideways prints a narrower slice of its rows each time, and the window would
// narrow and widen under the user's hand. None once the window closes.
int fitted_level = -1;
}  // namespace

void fit_spreadsheet_window_width() {
  const window_slot& s = command_window();
  if (!s.window || !ccl_flag_test(flag_spreadsheet_shown)) return;
  platform::settle_geometry(s.window);
  const platform::Rect at = platform::window_rect(s.window);
  const int width = sheet_window_width();
  if (width > at.width() || (width < at.width() && sheet_level != fitted_level)) place_window(width, at.height());
  fitted_level = sheet_level;
}

std::optional<shown_sheet_size> spreadsheet_size_shown() {
  const window_slot& s = command_window();
  if (!s.window || !ccl_flag_test(flag_spreadsheet_shown) ||
      platform::window_show_state(s.window) != platform::show_normal) {
    return std::nullopt;
  }
  const spreadsheet_window_measures m = height_measures();
  const int height = platform::window_rect(s.window).height();
  return shown_sheet_size{spreadsheet_window_rows(height, m), height != fitted_height};
}

void close_spreadsheet_window() {
  fitted_level = -1;
  fitted_height = -1;
  ccl_flag_clear(flag_spreadsheet_shown);
  ccl_flag_clear(flag_sheet_mode_one);
  clear_text_area(sheet_area, 0);
  window_slot& s = command_window();
  if (s.child_window) platform::show_window(s.child_window, platform::show_hide);
  show_window_slot(0, command_slot);
  if (s.window) platform::settle_geometry(s.window);
  // Clearing made the sheet the output target; what commands print goes to the text
  // window again.
  output_window = current_text_window;
}

int command_window_shrunk_height() {
  // The frame as the window has it (caption and borders differ between styles and screens),
  // so that the command line, the prompt and the message line all show.
  const window_slot& s = command_window();
  if (!s.window) return platform::system_metric(platform::SystemMetric::caption) + s.strip_height + 7;
  platform::settle_geometry(s.window);
  const int frame = platform::window_rect(s.window).height() - platform::client_rect(s.window).height();
  return frame + s.strip_height;
}

std::string describe_command_window() {
  const window_slot& s = command_window();
  if (!s.window) return {};
  const platform::Rect at = platform::window_rect(s.window);
  if (!ccl_flag_test(flag_spreadsheet_shown) && at.height() == command_window_shrunk_height()) return {};
  const platform::Rect client = platform::client_rect(s.window);
  const text_area& a = text_areas[sheet_area];
  return "command window " + std::to_string(client.width()) + "x" + std::to_string(client.height()) + ", sheet area " +
         std::to_string(a.area_height_px) + " pixels, " + std::to_string(a.visible_rows) + " rows\n";
}
