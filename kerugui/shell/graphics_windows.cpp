// Graphics windows on screen: their creation on first selection, the selection of the
// window that the running command draws into, and the procedures of the window and of its
// drawing area, which route size, paint and close to the graphics layer.

#include "shell/graphics_windows.h"

#include <algorithm>

#include "Platform/Controls.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/tool_buttons.h"
#include "shell/window_placement.h"
#include "shell/window_table.h"
#include "textout/textout.h"

int current_gfx_window = 0;

namespace {

constexpr const char* graphics_class = "VovOvo_gfx";
constexpr const char* drawing_class = "VovOvo_draw";

constexpr int autodraw_slot = autodraw_window + gfx_slot_offset;
constexpr int status_no_free_window = -219;

// A first window's client takes half the screen's width, from 400 x 250 up to 640 x 400 (the
// default aspect 0.625): a plot of 400 x 250 on a large screen is too small to read. The
// windows cascade 10 pixels per slot from the top right corner of the frame's client.
constexpr int least_client_width = 400;
constexpr int most_client_width = 640;
constexpr double default_aspect = 0.625;

int window_number(int slot) { return slot - gfx_slot_offset; }
int slot_number(int n) { return n + gfx_slot_offset; }
window_slot& slot_record(int n) { return window_table[static_cast<size_t>(slot_number(n))]; }
bool shown(int n) { return window_slot_shown(slot_number(n)) != 0; }

int caption() { return platform::system_metric(platform::SystemMetric::caption); }

// What the frame of an MDI child adds to its client.
platform::Point frame_extra(platform::Window w) {
  const platform::Rect outer = platform::window_rect(w);
  const platform::Rect inner = platform::client_rect(w);
  return {outer.width() - inner.width(), outer.height() - inner.height()};
}

// The last shown window of 1 to 32 cannot be closed from its menu; window 33 never can.
void update_close_items() {
  int count = 0;
  for (int k = 1; k <= last_menu_window; ++k) count += shown(k) ? 1 : 0;
  for (int k = 1; k <= last_menu_window; ++k) {
    if (const platform::Window w = slot_record(k).window) platform::enable_close_item(w, count > 1 && shown(k));
  }
}

// Where the user put the window and how large, kept while it is neither minimized nor
// maximized: a window saved minimized or maximized comes back there.
void remember_normal_rect(int slot) {
  const window_slot& s = window_table[static_cast<size_t>(slot)];
  if (!s.window || !platform::is_window_visible(s.window) ||
      platform::window_show_state(s.window) != platform::show_normal)
    return;
  const platform::Rect r = platform::window_rect(s.window);
  set_window_slot_rect(slot, r.left, r.top, r.width(), r.height());
}

void default_placement(int slot) {
  window_slot& s = window_table[static_cast<size_t>(slot)];
  if (slot == autodraw_slot) {
    const window_slot& command = window_table[command_slot];
    set_window_slot_rect(slot, command.min_width, caption() + command.strip_height + 4, 300, 200);
    return;
  }
  const platform::Point extra = frame_extra(s.window);
  const platform::Rect mdi = platform::mdi_client_rect(main_window);
  const int client_width = std::clamp(platform::screen_rect().width() / 2, least_client_width, most_client_width);
  const int w = client_width + extra.x;
  const int h = static_cast<int>(client_width * default_aspect) + s.strip_height + extra.y;
  set_window_slot_rect(slot, mdi.width() - w - 10 * slot + 65, 10 * slot - 55, w, h);
}

std::intptr_t graphics_window_wnd_proc(platform::Window w, std::uint32_t code, std::uintptr_t param,
                                       std::intptr_t extra) {
  const int slot = slot_of_window(w) >= 0 ? slot_of_window(w) : creating_slot;
  const int n = window_number(slot);
  switch (code) {
    case platform::msg_create: platform::set_user_data(w, creating_slot + 1); return 0;
    case platform::msg_size: {
      const window_slot& s = window_table[static_cast<size_t>(slot)];
      if (param != platform::size_minimized && s.child_window) {
        platform::move_window(s.child_window, {0, s.strip_height, platform::point_x(extra), platform::point_y(extra)});
      }
      if (param == platform::size_restored) remember_normal_rect(slot);
      return 0;
    }
    case platform::msg_move: remember_normal_rect(slot); return 0;
    case platform::msg_child_activate:
      // Activating a window of 1 to 32 makes it the one the next plot goes to.
      if (param == 1 && shown(n) && n <= last_menu_window && n != current_gfx_window) {
        select_graphics_window(n, 0, 0, 0, 0);
      }
      return 0;
    case platform::msg_close: gfx_window_close(n); return 0;
    default: return platform::default_window_procedure(w, code, param, extra);
  }
}

// A zoomed picture scrolls: the bar's position is the view centre in thousandths of the
// picture (from the top for the vertical bar), kept half a view from either edge.
void scroll_drawing(int n, platform::Window area, bool vertical, std::uintptr_t param) {
  if (n != gfx_output_window) return;
  const int z = gfx_windows[static_cast<size_t>(n)].zoom;
  const int half = 500000 / z;
  const int page = 1000000 / z;
  const platform::ScrollBarKind kind =
      vertical ? platform::ScrollBarKind::vertical : platform::ScrollBarKind::horizontal;
  const platform::ScrollInfo info = platform::window_scroll_info(area, kind);
  const int line = platform::high_word(param) >= 2 ? page / 20 : page / 60;
  int position = info.position;
  switch (platform::low_word(param)) {
    case platform::scroll_line_up: position -= line; break;
    case platform::scroll_line_down: position += line; break;
    case platform::scroll_page_up: position -= page; break;
    case platform::scroll_page_down: position += page; break;
    case platform::scroll_thumb_track:
    case platform::scroll_thumb_position: position = platform::high_word(param); break;
    case platform::scroll_top: position = half; break;
    case platform::scroll_bottom: position = page + 999 - half; break;
    default: return;
  }
  position = std::clamp(position, half, 1000 - half);
  if (position == info.position) return;
  if (vertical) gfx_zoom(1, -1, (1000 - position) / 1000.0);
  else gfx_zoom(1, position / 1000.0, -1);
}

std::intptr_t drawing_area_wnd_proc(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  const int slot = slot_of_window(w) >= 0 ? slot_of_window(w) : creating_slot;
  const int n = window_number(slot);
  switch (code) {
    case platform::msg_create: platform::set_user_data(w, creating_slot + 1); return 0;
    case platform::msg_size: gfx_window_on_size(n, platform::point_x(extra), platform::point_y(extra)); return 0;
    // The paint handler fills the background the record's colours call for.
    case platform::msg_erase_background: return 0;
    case platform::msg_paint: gfx_window_on_paint(n); return 0;
    case platform::msg_vertical_scroll:
    case platform::msg_horizontal_scroll: scroll_drawing(n, w, code == platform::msg_vertical_scroll, param); return 0;
    case platform::msg_left_down:
    case platform::msg_right_down:
    case platform::msg_middle_down:
      // A press in a window that is not current activates it, which makes it current.
      if (n != autodraw_window && n != current_gfx_window && shown(n)) {
        activate_window_slot(slot);
        select_graphics_window(n, 0, 0, 0, 0);
      }
      drawing_area_mouse(n, w, code, param, extra);
      return 0;
    default:
      if (drawing_area_mouse(n, w, code, param, extra)) return 0;
      return platform::default_window_procedure(w, code, param, extra);
  }
}

void register_graphics_classes() {
  platform::register_class({graphics_class, graphics_window_wnd_proc});
  // A picture drawn to the window's size: a new size is a new picture, not more of the old.
  platform::register_class({drawing_class, drawing_area_wnd_proc,
                            platform::class_own_context | platform::class_double_clicks |
                                platform::class_redraw_on_resize});
}

// The graphics layer's side.
int select_hook(int n, int x, int y, int w, int h) { return select_graphics_window(n, x, y, w, h); }

void set_title_hook(int n, const std::string& title) {
  set_window_slot_title_text(slot_number(n), title);
  set_window_slot_title(slot_number(n), n == gfx_output_window ? 1 : 0);
}

void retitle_hook(int n) { set_window_slot_title(slot_number(n), n == gfx_output_window ? 1 : 0); }

bool shown_hook(int n) { return shown(n); }

void hide_hook(int n) {
  show_window_slot(0, slot_number(n));
  update_close_items();
}

platform::Rect frame_client_hook() { return platform::mdi_client_rect(main_window); }

// Graphics windows and the slider window (n = 0) sit in the frame's client; the slider
// window keeps the height of its panels.
void place_window_hook(int n, const platform::Rect& outer) {
  if (n != 0 && (n < 1 || n > last_menu_window)) return;
  const int slot = n == 0 ? slider_slot : slot_number(n);
  const platform::Window w = window_table[static_cast<size_t>(slot)].window;
  if (!w) return;
  platform::move_window(w, outer);
  platform::settle_geometry(w);
  keep_slot_window_inside(slot);
}

// Step 4 of the selection: a new client size and a new top-left corner.
void apply_geometry(int n, int x, int y, int w, int h) {
  const window_slot& s = slot_record(n);
  const graphics_window_record& g = gfx_windows[static_cast<size_t>(n)];
  const int screen_width = platform::screen_rect().width();
  const int width = w == 0 ? g.width_px : std::min(std::max(w, 0), screen_width);
  const int height = h == 0 ? g.height_px : std::max(h, 0);
  platform::Rect outer = platform::window_rect(s.window);
  if (width != g.width_px || height != g.height_px) {
    const platform::Point extra = frame_extra(s.window);
    outer = platform::rect_of_size(outer.left, outer.top, width + extra.x, height + s.strip_height + extra.y);
    platform::move_window(s.window, outer);
    platform::settle_geometry(s.window);
  }
  if (x != 0 || y != 0)
    platform::move_window(s.window, platform::rect_of_size(x - 1, y - 1, outer.width(), outer.height()));
  keep_slot_window_inside(slot_number(n));
}

}  // namespace

int create_graphics_window(int slot) {
  if (slot < slot_number(1) || slot > autodraw_slot || !main_window) return 0;
  creating_slot = slot;
  window_slot& s = window_table[static_cast<size_t>(slot)];
  platform::CreateParams p;
  p.class_name = graphics_class;
  p.title = slot == autodraw_slot ? "Autodraw" : " ";
  p.style = platform::style_mdi_child;
  p.parent = main_window;
  p.rect = {0, 0, least_client_width, static_cast<int>(least_client_width * default_aspect)};
  s.window = platform::create_window(p);
  s.shown = 0;
  if (!s.window) return 0;
  platform::settle_geometry(s.window);
  platform::enable_close_item(s.window, false);
  const platform::Rect screen = platform::screen_rect();
  s.min_width = s.min_height = 0;
  s.max_width = screen.width();
  s.max_height = screen.height() + caption();
  if (slot == autodraw_slot) set_window_slot_title_text(slot, "@Autodraw");
  const platform::Rect client = platform::client_rect(s.window);
  platform::CreateParams area;
  area.class_name = drawing_class;
  area.style = platform::style_child | platform::style_visible;
  area.parent = s.window;
  area.rect = {0, s.strip_height, client.width(), client.height()};
  s.child_window = platform::create_window(area);
  const platform::Rect drawing = platform::client_rect(s.child_window);
  gfx_window_attach(window_number(slot), drawing.width(), drawing.height(), s.child_window,
                    &platform::window_dc(s.child_window));
  // The first paint shows the graphics background, whatever the canvas held.
  platform::invalidate(s.child_window);
  if (s.saved_width == 0 || s.saved_height == 0) default_placement(slot);
  platform::move_window(s.window, platform::rect_of_size(s.saved_x, s.saved_y, s.saved_width, s.saved_height));
  platform::settle_geometry(s.window);
  keep_slot_window_inside(slot);
  set_window_slot_title(slot, 0);
  if (build_tool_buttons(slot) != 0) msg_report_error(status_no_room);
  return 0;
}

int select_graphics_window(int n, int x, int y, int w, int h) {
  if (n < 0) {
    n = 0;
    for (int k = 1; k <= last_menu_window && n == 0; ++k) n = shown(k) ? k : 0;
    if (n == 0 && shown(autodraw_window)) n = autodraw_window;
    if (n == 0) {
      gfx_set_output_window(-1);
      current_gfx_window = 0;
      return 0;
    }
  } else if (n == 0) {
    for (int k = 1; k <= last_menu_window && n == 0; ++k) n = shown(k) ? 0 : k;
    if (n == 0) n = gfx_output_window >= 1 ? gfx_output_window : 1;
  }
  if (n > autodraw_window) return 0;
  const int previous = gfx_output_window;
  if (n != previous) {
    if (!slot_record(n).window) {
      // The pending polyline belongs to the window it was drawn in.
      if (previous > 0) gfx_flush(0);
      create_graphics_window(slot_number(n));
    }
    if (gfx_window_allocate_list(n) != 0) return status_no_room;
    // Window 33 is made current only for a moment and leaves the mark where it was.
    if (previous >= 1 && previous <= autodraw_window && n < autodraw_window)
      set_window_slot_title(slot_number(previous), 0);
    set_window_slot_title(slot_number(n), 1);
  }
  if (slot_record(n).window && (x != 0 || y != 0 || w != 0 || h != 0)) apply_geometry(n, x, y, w, h);
  int result = slot_number(n);
  if (!shown(n)) {
    show_window_slot(1, slot_number(n));
    update_close_items();
    result = 0;
  }
  ccl_menus_stale = 1;
  gfx_set_output_window(n);
  current_gfx_window = n;
  return result;
}

int next_free_gfx_window() {
  int highest = 0;
  for (int k = 1; k <= last_menu_window; ++k) highest = shown(k) ? k : highest;
  if (highest < last_menu_window) return highest + 1;
  for (int k = 1; k <= last_menu_window; ++k) {
    if (!shown(k)) return k;
  }
  return status_no_free_window;
}

int gfx_window_shown(int n) { return n < 1 || n == gfx_output_window ? window_slot_shown(slot_number(n)) : 0; }

void install_graphics_windows() {
  register_graphics_classes();
  gfx_select_window_hook = select_hook;
  gfx_set_title_hook = set_title_hook;
  gfx_retitle_hook = retitle_hook;
  gfx_window_shown_hook = shown_hook;
  gfx_hide_window_hook = hide_hook;
  gfx_toggle_colours_hook = toggle_graphics_window_flag;
  gfx_frame_client_hook = frame_client_hook;
  gfx_place_window_hook = place_window_hook;
}

void reset_graphics_windows() {
  for (int n = 1; n < gfx_window_count; ++n) {
    const graphics_window_record& g = gfx_windows[static_cast<size_t>(n)];
    if (g.window == platform::no_window || g.own_canvas) continue;
    gfx_window_detach(n);
    gfx_windows[static_cast<size_t>(n)] = graphics_window_record{};
  }
  gfx_select_window_hook = nullptr;
  gfx_set_title_hook = nullptr;
  gfx_retitle_hook = nullptr;
  gfx_window_shown_hook = nullptr;
  gfx_hide_window_hook = nullptr;
  gfx_toggle_colours_hook = nullptr;
  gfx_frame_client_hook = nullptr;
  gfx_place_window_hook = nullptr;
  current_gfx_window = 0;
  reset_graphics_mouse();
}
