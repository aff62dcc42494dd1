// The mouse in a graphics window's drawing area: a left drag zooms to the rubber band, the
// wheel zooms about the view centre, a double click draws the window again by its stored
// line (or unzooms), a right press opens the window's menu, and a single left click goes to
// the window's click callback once the double-click time has passed without a second one.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Platform/Application.h"
#include "Platform/Cursor.h"
#include "Platform/DeviceContext.h"
#include "Platform/Painting.h"
#include "Platform/Timers.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "shell/graphics_windows.h"
#include "shell/main_loop.h"
#include "shell/shell_builtins.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

namespace {

constexpr int max_zoom = 16000;
constexpr int no_zoom = 1000;
// How far the pointer moves before a press becomes a drag (the desktop's usual 4 pixels),
// and the smallest band side, in fractions of the picture, worth zooming to.
constexpr int drag_distance = 4;
constexpr int msg_line_ends_capture = -3930;
constexpr double least_band = 0.0001;

enum button_kind : int { no_button = 0, left_button = 1, middle_button = 2, right_button = 3 };

struct mouse_state {
  platform::Point press{};
  platform::Point release{};
  int window = 0;
  int pending = no_button;
  bool zoom_point = false;
  int forced = 0;
  bool band = false;
  platform::Point band_corner{};
  platform::Window area{};
  std::uintptr_t click_timer = 0;
  std::uintptr_t hold_timer = 0;
  int wheel_count = 0;
  int wheel_lines = 1;
};

mouse_state mouse;

graphics_window_record& record(int n) { return gfx_windows[static_cast<std::size_t>(n)]; }

void kill_click_timer() {
  if (mouse.click_timer) platform::kill_thread_timer(mouse.click_timer);
  mouse.click_timer = 0;
}

void kill_hold_timer() {
  if (mouse.hold_timer) platform::kill_thread_timer(mouse.hold_timer);
  mouse.hold_timer = 0;
}

platform::Rect band_rect(platform::Point a, platform::Point b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
}

// Drawn by inverting, so drawing the same band again takes it away.
void draw_band() { platform::window_dc(mouse.area).focus_rect(band_rect(mouse.press, mouse.band_corner)); }

// A second left click: the window draws itself again by its stored line; without one it
// goes back to the whole picture.
void second_click(int n) {
  graphics_window_record& w = record(n);
  if (w.redraw_command.empty()) {
    gfx_zoom(0, -1, -1);
    return;
  }
  if (w.held) {
    msg_report_error(status_window_held);
    return;
  }
  const int status = run_window_update(n);
  if (status != 0) msg_report_error(status);
}

// The click is single: the view centres on it (zoom-point mode), or the window's callback
// gets the press and release points in user units.
void finish_click() {
  kill_click_timer();
  mouse_busy = false;
  const int n = mouse.window;
  mouse.pending = no_button;
  double fx = 0, fy = 0;
  if (n < 1 || gfx_point_to_unit(n, mouse.release.x, mouse.release.y, fx, fy) != 0) return;
  if (mouse.zoom_point) {
    gfx_zoom(1, fx, 1 - fy);
    return;
  }
  graphics_window_record& w = record(n);
  if (!w.mouse_callback || !w.list_start || w.list_start[0] == 0 || n != gfx_output_window) return;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  gfx_pixel_to_user(mouse.press.x, mouse.press.y, x0, y0);
  gfx_pixel_to_user(mouse.release.x, mouse.release.y, x1, y1);
  w.mouse_callback(x0, y0, x1, y1);
}

void click_timer_fired(platform::Window, std::uint32_t, std::uintptr_t, std::uint32_t) { finish_click(); }

void hold_timer_fired(platform::Window, std::uint32_t, std::uintptr_t, std::uint32_t) { kill_hold_timer(); }

int kind_of(std::uint32_t code) {
  switch (code) {
    case platform::msg_left_down:
    case platform::msg_left_up:
    case platform::msg_left_double: return left_button;
    case platform::msg_middle_down:
    case platform::msg_middle_up:
    case platform::msg_middle_double: return middle_button;
    default: return right_button;
  }
}

bool is_press(std::uint32_t code) {
  return code == platform::msg_left_down || code == platform::msg_right_down || code == platform::msg_middle_down ||
         code == platform::msg_left_double || code == platform::msg_right_double || code == platform::msg_middle_double;
}

void drawing_area_click(int n, std::uint32_t code, platform::Point at) {
  const int kind = kind_of(code);
  if (is_press(code)) {
    if (mouse.click_timer) {
      if (kind != mouse.pending || n != mouse.window) return;
      kill_click_timer();
      mouse_busy = false;
      if (kind == left_button) second_click(n);
      mouse.pending = no_button;
      return;
    }
    if (n != current_gfx_window) return;
    mouse.press = at;
    mouse.window = n;
    if (mouse.forced) {
      mouse.pending = mouse.forced;
    } else if (kind == right_button) {
      mouse.pending = right_button;
    } else if (kind == left_button && !interaction_active) {
      mouse.pending = left_button;
      kill_hold_timer();
      mouse.hold_timer =
          platform::set_thread_timer(static_cast<unsigned>(platform::double_click_time()), hold_timer_fired);
    } else {
      mouse.pending = no_button;
      return;
    }
    if (active_slot != n + gfx_slot_offset) activate_window_slot(n + gfx_slot_offset);
    if (kind == right_button && !interaction_active) gfx_popup_menu(n, at.x, at.y);
    return;
  }
  if (mouse.pending == no_button) return;
  kill_hold_timer();
  mouse.release = at;
  mouse.zoom_point = mouse.forced != 0 || mouse.pending == right_button;
  if (mouse.pending == right_button) {
    kill_click_timer();
    mouse.pending = no_button;
    mouse_busy = false;
    return;
  }
  // A second press within the double-click time makes the pair a double click.
  if (!mouse.forced) {
    mouse_busy = true;
    kill_click_timer();
    mouse.click_timer =
        platform::set_thread_timer(static_cast<unsigned>(platform::double_click_time()), click_timer_fired);
    return;
  }
  finish_click();
}

// The band's corners as fractions of the picture; a band of any real size zooms the view
// so that its longer side fills the window, centred on the band.
void zoom_to_band(int n) {
  const platform::Point a = mouse.press;
  const platform::Point b = mouse.band_corner;
  if (std::abs(b.x - a.x) <= drag_distance || std::abs(b.y - a.y) <= drag_distance) return;
  double fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
  if (gfx_point_to_unit(n, a.x, a.y, fx0, fy0) != 0 || gfx_point_to_unit(n, b.x, b.y, fx1, fy1) != 0) return;
  const double dx = std::fabs(fx1 - fx0);
  const double dy = std::fabs(fy1 - fy0);
  if (dx <= least_band || dy <= least_band) return;
  const double factor = (1 / std::max(dx, dy)) / (record(n).zoom / 1000.0);
  gfx_zoom(factor, (fx0 + fx1) / 2, ((1 - fy0) + (1 - fy1)) / 2);
}

// The wheel zooms by 5 % a notch about the view centre; with Slow_mouse_wheel on only every
// wheel-lines-th notch counts.
void wheel(int n, std::uintptr_t param) {
  if (pref_bool(pref_slow_mouse_wheel)) {
    if (mouse.wheel_count == 0) mouse.wheel_lines = std::max(1, platform::wheel_scroll_lines());
    if (++mouse.wheel_count < mouse.wheel_lines) return;
    mouse.wheel_count = 0;
  }
  if (n != gfx_output_window) return;
  const int zoom = record(n).zoom;
  const bool up = static_cast<std::int16_t>(platform::high_word(param)) > 0;
  if (up && zoom < max_zoom) gfx_zoom(1.05, -1, -1);
  if (!up && zoom > no_zoom) gfx_zoom(0.95, -1, -1);
}

}  // namespace

bool drawing_area_mouse(int n, platform::Window area, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  if (code == platform::msg_wheel) {
    wheel(n, param);
    return true;
  }
  if (code < platform::msg_mouse_first || code > platform::msg_mouse_last) return false;
  // The autodraw window is drawn by commands only.
  if (n == autodraw_window) return true;
  const platform::Point at{platform::point_x(extra), platform::point_y(extra)};
  switch (code) {
    case platform::msg_left_down:
    case platform::msg_right_down:
    case platform::msg_middle_down:
      if (mouse.band) return true;
      platform::set_capture(area);
      drawing_area_click(n, code, at);
      if (code == platform::msg_left_down && mouse.pending == left_button) {
        mouse.area = area;
        mouse.band = true;
        mouse.band_corner = at;
        draw_band();
      }
      return true;
    case platform::msg_mouse_move:
      if (!mouse.band) return true;
      kill_hold_timer();
      draw_band();
      mouse.band_corner = at;
      draw_band();
      return true;
    case platform::msg_left_up:
      if (mouse.band) {
        platform::release_capture();
        draw_band();
        mouse.band = false;
        mouse.band_corner = at;
        platform::invalidate(area, std::nullopt, false);
        zoom_to_band(n);
      } else {
        platform::release_capture();
      }
      drawing_area_click(n, code, at);
      return true;
    case platform::msg_right_up:
    case platform::msg_middle_up:
      if (mouse.band) return true;
      platform::release_capture();
      drawing_area_click(n, code, at);
      return true;
    default:
      if (mouse.band) return true;
      platform::set_capture(area);
      drawing_area_click(n, code, at);
      return true;
  }
}

namespace {

bool is_button(std::uint32_t code) {
  return code >= platform::msg_left_down && code <= platform::msg_mouse_last && code != platform::msg_wheel;
}

// The next message of the capture: the session's waiting clicks first, then the queue.
// False when the input has ended.
bool next_capture_message(platform::Message& m) { return take_clicked_message(m) || platform::get_message(m); }

}  // namespace

// Slot 25: the mouse belongs to the current graphics window's drawing area, under the
// cross-hair, until one left click there, which centres the view on the clicked point.
// Keys and moves are dropped meanwhile, and so are the other buttons and other windows'
// clicks; only Esc ends the capture without a click, as it ends every other wait.
int mouse_capture_loop() {
  const int n = current_gfx_window;
  if (n < 1 || n == autodraw_window) return 0;
  const platform::Window area = window_table[static_cast<std::size_t>(n + gfx_slot_offset)].child_window;
  if (!area) return 0;
  const int outer_interaction = interaction_active;
  interaction_active = 1;
  platform::set_capture(area);
  platform::show_cross_cursor(area, true);
  mouse.forced = left_button;
  int status = 0;
  for (;;) {
    platform::Message m;
    if (!next_capture_message(m)) {
      platform::post_quit(0);
      status = status_cancelled;
      break;
    }
    // A session's click or key is taken in place; its key goes straight to the command
    // window, whose Cancel (Esc) ends the capture as Esc here does. A typed line is no click:
    // it ends the capture, said once, and runs as typed when the capture is over.
    if (m.code == platform::msg_console_line && !injected_input(m.text)) {
      echo_typed_line(m.text);
      sink::msg_format(msg_line_ends_capture, {});
      msg_report_error(status_prepared);
      run_after_command(m.text);
      status = status_cancelled;
      break;
    }
    std::string typed;
    if ((m.code == platform::msg_key_down && m.param == platform::key_escape) || take_command_line_answer(typed) < 0) {
      status = status_cancelled;
      break;
    }
    if (m.code == platform::msg_console_line) continue;
    if (m.code >= platform::msg_key_first && m.code <= platform::msg_key_last) continue;
    if (m.code == platform::msg_mouse_move) continue;
    if (is_button(m.code) && (m.window != area || kind_of(m.code) != left_button)) continue;
    platform::dispatch_message(m);
    if (m.code == platform::msg_left_up) break;
  }
  platform::release_capture();
  platform::show_cross_cursor(area, false);
  mouse.forced = 0;
  interaction_active = outer_interaction;
  return status;
}

bool mouse_capture_running() { return mouse.forced != 0; }

void reset_graphics_mouse() {
  kill_click_timer();
  kill_hold_timer();
  mouse = mouse_state{};
}
