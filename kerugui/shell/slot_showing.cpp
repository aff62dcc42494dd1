// Showing, hiding, raising and placing the windows of the slots.

#include <algorithm>
#include <optional>
#include <string>

#include "Platform/Controls.h"
#include "Platform/Placement.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "shell/command_dialog.h"
#include "graphics/graphics.h"
#include "shell/dialog_box.h"
#include "shell/list_window.h"
#include "shell/main_loop.h"
#include "shell/message_line.h"
#include "shell/sheet_level_actions.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/spreadsheet_window.h"
#include "shell/window_placement.h"
#include "shell/window_table.h"
#include "textout/textout_windows.h"

int active_slot = 0;

namespace {

constexpr int text_window_columns = 80;
bool is_mdi_child(int slot) {
  return slot != list_window_slot && slot != editor_slot && slot != preview_slot && slot != frame_slot;
}

int caption() { return platform::system_metric(platform::SystemMetric::caption); }
int frame_border() { return platform::system_metric(platform::SystemMetric::frame); }

// The slot's normal rectangle becomes its saved placement; a pop-up that lies off the
// screen, or within 20 pixels of its right or bottom edge, comes back at (0, 0).
void remember_position(int slot) {
  window_slot& s = window_table[static_cast<size_t>(slot)];
  // Before the main loop places the windows, the saved placement is the one to come.
  if (!main_loop_running) return;
  if (!s.window || platform::window_show_state(s.window) != platform::show_normal) return;
  // The window manager's frame around a window of its own, which must fit too, is known
  // once the window is on the screen.
  if (!is_mdi_child(slot) && s.shown) platform::wait_until_placed(s.window);
  platform::Rect r = platform::window_rect(s.window);
  if (slot == list_window_slot && s.shown) {
    // The list opens at the command line's left edge below the prompt under it, so the
    // question it answers stays readable above its choices.
    if (const platform::Window line = command_line_control()) {
      const platform::Window prompt = prompt_control();
      const platform::Window above = prompt ? prompt : line;
      const int left = platform::client_to_screen(line, {0, 0}).x;
      const int top = platform::client_to_screen(above, {0, platform::window_rect(above).height()}).y;
      r = {left, top, left + r.width(), top + r.height()};
      platform::move_window(s.window, r);
    }
  }
  if (!is_mdi_child(slot)) {
    const platform::Rect screen = platform::screen_rect();
    if (r.left < 0 || r.top < 0 || r.left >= screen.right - 20 || r.top >= screen.bottom - 20) {
      r = {0, 0, r.width(), r.height()};
      platform::move_window(s.window, r);
    }
  }
  if (s.shown) {
    keep_slot_window_inside(slot);
    r = platform::window_rect(s.window);
  }
  set_window_slot_rect(slot, r.left, r.top, r.width(), r.height());
}

void default_placement(int slot) {
  window_slot& s = window_table[static_cast<size_t>(slot)];
  const platform::Rect screen = platform::screen_rect();
  const int W = screen.width();
  const int H = screen.height() + caption();
  const int S = window_table[command_slot].strip_height;
  const int C = caption();
  const platform::Rect mdi = platform::mdi_client_rect(main_window);
  switch (slot) {
    case 1:
    case 2: {
      int columns = text_window_columns;
      int rows = 0;
      const text_area* a = area_record(slot);
      const platform::Point size = window_size_for_text(a->char_width, a->char_height, columns, rows);
      const int y = 240 * slot + S + C;
      set_window_slot_rect(slot, 0, y, size.x + 2 * frame_border(), 40 * slot + mdi.height() - y);
      break;
    }
    case 3: set_window_slot_rect(slot, 0, 0, s.min_width, command_window_shrunk_height()); break;
    case 4: set_window_slot_rect(slot, 0, C + S + 7, 200, 150); break;
    case 5: set_window_slot_rect(slot, W / 4, S + 10, W / 2, H - S - 40); break;
    default: break;
  }
}

// The window in front of the others that its close item can close, else the one in front:
// Ctrl+F4 pressed again closes the next window, not the command window that keeps the
// keyboard's line.
void activate_next_child() {
  const std::vector<platform::Window> children = platform::mdi_children_front_first(main_window);
  if (children.empty()) return;
  const auto closable = std::find_if(children.begin(), children.end(),
                                     [](platform::Window w) { return platform::close_item_enabled(w); });
  platform::mdi_activate(closable != children.end() ? *closable : children.front());
}

}  // namespace

void activate_window_slot(int slot) {
  if (slot < 0 || slot >= window_slot_count || slot == active_slot) return;
  const window_slot& s = window_table[static_cast<size_t>(slot)];
  if (!s.window) return;
  if (is_mdi_child(slot)) {
    const platform::Window active = platform::mdi_active_child(main_window);
    if (active && active != s.window && platform::window_show_state(active) == platform::show_maximized) {
      platform::show_window(active, platform::show_normal);
    }
    platform::mdi_activate(s.window);
  } else {
    if (platform::window_show_state(s.window) == platform::show_minimized)
      platform::show_window(s.window, platform::show_normal);
    platform::bring_to_front(s.window);
  }
  active_slot = slot;
}

void show_window_slot(int show, int slot) {
  if (slot < 0 || slot >= window_slot_count) return;
  window_slot& s = window_table[static_cast<size_t>(slot)];
  if (!s.window) return;
  const int wanted = show ? 1 : 0;
  // The list window leaves the keyboard in the command line, where its question is
  // answered: it is shown and brought up without being made the active window.
  const bool keeps_keyboard_away = slot == list_window_slot;
  if (s.shown == wanted) {
    if (s.shown && !keeps_keyboard_away) activate_window_slot(slot);
    if (s.shown && slot == editor_slot && s.child_window) platform::set_focus(s.child_window);
    return;
  }
  if (wanted) {
    s.shown = 1;
    if (slot == editor_slot) ccl_flag_set(flag_editor_shown);
    if (main_loop_running)
      platform::show_window(s.window, keeps_keyboard_away ? platform::show_no_activate : platform::show_normal);
    remember_position(slot);
    if (!keeps_keyboard_away) activate_window_slot(slot);
    // What is typed next goes into the editor's text.
    if (slot == editor_slot && s.child_window) platform::set_focus(s.child_window);
    return;
  }
  clear_message_line(slot);
  if (slot == editor_slot) ccl_flag_clear(flag_editor_shown);
  const bool was_active = is_mdi_child(slot) && platform::mdi_active_child(main_window) == s.window;
  if (platform::window_show_state(s.window) == platform::show_maximized)
    platform::show_window(s.window, platform::show_normal);
  remember_position(slot);
  if (slot == command_slot) {
    // The command window is never hidden: it shrinks to its command line.
    const platform::Rect r = platform::window_rect(s.window);
    platform::move_window(s.window, platform::rect_of_size(r.left, r.top, s.min_width, command_window_shrunk_height()));
    if (const platform::Window line = command_line_control()) platform::set_focus(line);
    return;
  }
  s.shown = 0;
  platform::show_window(s.window, platform::show_hide);
  if (was_active) activate_next_child();
  if (active_slot == slot) active_slot = 0;
}

platform::Rect frame_client_on_screen() {
  const platform::Rect screen = platform::screen_rect();
  if (!main_window) return screen;
  const platform::Rect mdi = platform::mdi_client_rect(main_window);
  const platform::Point origin = platform::mdi_client_origin(main_window);
  const platform::Rect client = platform::rect_of_size(origin.x, origin.y, mdi.width(), mdi.height());
  return client.empty() ? screen : client;
}

bool slot_caption_shown(int slot, const platform::Rect& r) {
  if (!is_mdi_child(slot) || slot == command_slot || !main_window) return true;
  const platform::Rect mdi = platform::mdi_client_rect(main_window);
  if (mdi.empty()) return true;
  // The caption's middle, where the user takes hold of the window.
  const int x = r.left + std::min(r.width(), mdi.width()) / 2, y = r.top + caption() / 2;
  if (x < 0 || y < 0 || x >= mdi.width() || y >= mdi.height()) return false;
  // The command window stands in front of the documents, at its own size while no sheet is
  // open: a caption behind it cannot be seen.
  const window_slot& command = window_table[command_slot];
  const platform::Rect front =
      platform::rect_of_size(command.saved_x, command.saved_y, command.min_width, command_window_shrunk_height());
  return !(x >= front.left && x < front.right && y >= front.top && y < front.bottom);
}

void keep_slot_window_inside(int slot) {
  if (slot < 1 || slot >= window_slot_count) return;
  const window_slot& s = window_table[static_cast<size_t>(slot)];
  if (!s.window || platform::window_show_state(s.window) != platform::show_normal) return;
  platform::Rect area = is_mdi_child(slot) ? platform::mdi_client_rect(main_window) : frame_client_on_screen();
  if (area.empty()) return;
  // A window of its own has the window manager's caption and borders besides its size:
  // they come inside too.
  const platform::Point decoration = platform::decoration_size(s.window);
  area.right -= decoration.x;
  area.bottom -= decoration.y;
  const platform::Rect r = platform::window_rect(s.window);
  // A window too large for a smaller screen is moved the least that brings it in; where that
  // would slide its caption under the command window, it is shrunk where it stands instead,
  // its caption kept in place (unless its top left corner leaves too little room).
  const int room = 4 * caption();
  const bool corner_inside = r.left >= area.left && r.top >= area.top && area.right - r.left >= room &&
                             area.bottom - r.top >= room;
  const platform::Rect moved = platform::pulled_inside(r, area);
  const platform::Rect inside =
      corner_inside && !slot_caption_shown(slot, moved)
          ? platform::rect_of_size(r.left, r.top, std::min(r.width(), area.right - r.left),
                                   std::min(r.height(), area.bottom - r.top))
          : moved;
  if (inside == r) return;
  platform::move_window(s.window, inside);
  platform::settle_geometry(s.window);
  set_window_slot_rect(slot, inside.left, inside.top, inside.width(), inside.height());
}

void place_slot_window(int slot) {
  window_slot& s = window_table[static_cast<size_t>(slot)];
  if (!s.window) return;
  // A place whose caption this screen does not show (off the frame, or behind the command
  // window) is no place to keep: the window starts where a first start puts it.
  if (s.saved_width == 0 || s.saved_height == 0 ||
      !slot_caption_shown(slot, platform::rect_of_size(s.saved_x, s.saved_y, s.saved_width, s.saved_height)))
    default_placement(slot);
  // A size kept from a run that ended with a sheet open would show an empty sheet and an
  // empty band beside the buttons: with no sheet the command window is its command line, no
  // wider than its own width.
  if (slot == command_slot && s.saved_height != 0 && !ccl_flag_test(flag_spreadsheet_shown)) {
    s.saved_width = std::min(s.saved_width, s.min_width);
    s.saved_height = command_window_shrunk_height();
  }
  // The slider window, with nothing stored, stays where and as wide as it was made: its
  // rows need the width.
  if (s.saved_width != 0 && s.saved_height != 0)
    platform::move_window(s.window, {s.saved_x, s.saved_y, s.saved_x + s.saved_width, s.saved_y + s.saved_height});
  // A placement stored on a larger screen, or a default made for one, comes back in.
  keep_slot_window_inside(slot);
}

void place_default_windows() {
  for (int slot = 1; slot < window_slot_count; ++slot) {
    place_slot_window(slot);
    const window_slot& s = window_table[static_cast<size_t>(slot)];
    if (s.window && s.shown) platform::show_window(s.window, platform::show_no_activate);
    // A document window made before the frame was shown came on the screen with it (text
    // window 2, under text window 1): what no command showed is hidden.
    else if (s.window && platform::is_window_visible(s.window)) platform::show_window(s.window, platform::show_hide);
  }
}

namespace {

std::string rect_text(const platform::Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// A shown dialog of arguments, where it stands beside the spreadsheet window (both in the
// frame's coordinates).
std::string describe_argument_dialogs() {
  std::string out;
  for (const platform::Window dialog : {command_dialog_window, dialog_box_window}) {
    if (!dialog || !platform::is_window_visible(dialog)) continue;
    out += "dialog \"" + platform::window_title(dialog) + "\" at " + rect_text(platform::window_rect(dialog));
    if (const std::optional<platform::Rect> sheet = spreadsheet_rect_in_frame())
      out += ", spreadsheet window at " + rect_text(*sheet);
    out += "\n";
  }
  return out;
}

}  // namespace

std::string describe_shown_windows() {
  std::string out;
  for (int slot = first_graphics_slot; slot < window_slot_count; ++slot) {
    const window_slot& s = window_table[static_cast<size_t>(slot)];
    if (!s.shown || !s.window) continue;
    const platform::Rect client = platform::client_rect(s.window);
    out += "window " + std::to_string(slot) + " \"" + platform::window_title(s.window) + "\" " +
           std::to_string(client.width()) + "x" + std::to_string(client.height());
    // A window the user cannot resize: equal least and most sizes.
    if (const auto [least, most] = platform::size_limits(s.window); least == most) out += " fixed";
    // A zoomed picture: the zoom (1000 = whole picture) and the view centre in
    // ten-thousandths of the picture from its top left.
    const int n = slot - gfx_slot_offset;
    if (n >= 1 && n < gfx_window_count && gfx_windows[static_cast<size_t>(n)].zoom != 1000) {
      const graphics_window_record& g = gfx_windows[static_cast<size_t>(n)];
      out += " zoom " + std::to_string(g.zoom) + " centre " + std::to_string(g.zoom_centre_x) + " " +
             std::to_string(g.zoom_centre_y);
    }
    out += "\n";
  }
  return out + describe_command_window() + describe_list_window() + describe_argument_dialogs();
}

namespace {

std::string screen_rect_text(const platform::Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// Where a window stands on the screen, frame and caption included.
platform::Rect on_screen(int slot, platform::Window w) {
  platform::Rect r = platform::window_rect(w);
  if (!is_mdi_child(slot)) return r;
  const platform::Point origin = platform::mdi_client_origin(main_window);
  return platform::rect_of_size(origin.x + r.left, origin.y + r.top, r.width(), r.height());
}

// The rows an area shows, each with its top in the area's client and its text.
std::string describe_area(int n, const text_area& a, const text_area* heading) {
  const platform::Rect client = platform::client_rect(a.window);
  const platform::Point at = platform::client_to_screen(a.window, {0, 0});
  std::string out = "area " + std::to_string(n) + " at " +
                    screen_rect_text(platform::rect_of_size(at.x, at.y, client.width(), client.height())) + ", cell " +
                    std::to_string(a.char_width) + "x" + std::to_string(a.char_height) + ", margin " +
                    std::to_string(a.left_margin) + ", column " + std::to_string(a.first_column) + "\n";
  const auto row = [&out](int y, const char* text) { out += "  " + std::to_string(y) + ": " + text + "\n"; };
  if (heading) {
    for (int k = 0; k < heading->line_count && k < heading->visible_rows; ++k)
      row(heading->top_margin + k * heading->row_height,
          heading->texts.data() + static_cast<std::size_t>(k) * output_line_size);
  }
  if (a.capacity <= 0) return out;
  const int offset = (a.top_line - a.first_line + a.capacity) % a.capacity;
  for (int k = 0; k < a.visible_rows && offset + k < a.line_count; ++k) {
    const int slot = (a.top_line + k) % a.capacity;
    const int y = a.top_margin + k * a.row_height;
    if (y + a.char_height > client.height()) break;
    row(y, a.texts.data() + static_cast<std::size_t>(slot) * output_line_size);
  }
  return out;
}

}  // namespace

std::string describe_placement(bool with_areas, bool with_frames) {
  std::string out = "frame client at " + screen_rect_text(frame_client_on_screen()) + ", screen " +
                    screen_rect_text(platform::screen_rect()) + "\n";
  for (int slot = 1; slot < window_slot_count; ++slot) {
    const window_slot& s = window_table[static_cast<size_t>(slot)];
    if (!s.window || !s.shown) continue;
    out += "window " + std::to_string(slot) + " \"" + platform::window_title(s.window) + "\" at " +
           screen_rect_text(on_screen(slot, s.window));
    // Where a graphics window's picture is, and whether the window's close item is off.
    if (with_frames && slot >= first_graphics_slot && slot <= last_graphics_slot && s.child_window) {
      const platform::Rect drawing = platform::client_rect(s.child_window);
      const platform::Point at = platform::client_to_screen(s.child_window, {0, 0});
      out += ", drawing at " + screen_rect_text(platform::rect_of_size(at.x, at.y, drawing.width(), drawing.height()));
    }
    if (with_frames && is_mdi_child(slot) && !platform::close_item_enabled(s.window)) out += ", no close";
    out += "\n";
  }
  for (const platform::Window dialog : {command_dialog_window, dialog_box_window}) {
    if (dialog && platform::is_window_visible(dialog))
      out += "dialog \"" + platform::window_title(dialog) + "\" at " + screen_rect_text(platform::window_rect(dialog)) +
             "\n";
  }
  if (with_frames && window_table[0].message_line_shown) {
    // What the line holds, and what of it shows there now (cut to its room, or scrolled).
    std::string shown = platform::control_text(window_table[0].message_line);
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    // Where the line and its scroll arrows stand on the screen, to see whether the text is cut.
    const auto screen_place = [](platform::Window w) {
      const platform::Point at = platform::client_to_screen(w, {0, 0});
      const platform::Rect r = platform::window_rect(w);
      return screen_rect_text(platform::rect_of_size(at.x, at.y, r.width(), r.height()));
    };
    out += "message line \"" + message_text_1 + (message_text_2.empty() ? "" : " " + message_text_2) + "\", shown \"" +
           shown + "\", line at " + screen_place(window_table[0].message_line);
    if (message_scroll_bar && platform::is_window_visible(message_scroll_bar))
      out += ", arrows at " + screen_place(message_scroll_bar);
    out += "\n";
  }
  if (!with_areas) return out;
  for (const int n : {1, 2}) {
    if (window_slot_shown(n) && text_areas[n].window) out += describe_area(n, text_areas[n], nullptr);
  }
  const text_area& sheet = text_areas[3];
  if (sheet.window && ccl_flag_test(flag_spreadsheet_shown)) out += describe_area(3, sheet, &heading_area);
  return out;
}
