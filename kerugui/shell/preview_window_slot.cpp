// The floating preview window (window slot 40): the picture of graphics window 34 with the
// status line under it, the browse list's rows (text area 0) beside them, OK, Cancel and
// Help below, and at the bottom the sheet pane (text area 4) where the level that browses
// shows its fields, so that the spreadsheet keeps what it showed. It is made the first time
// browsing shows it, and hidden when browsing ends.

#include <algorithm>
#include <cstdio>

#include "Platform/Application.h"
#include "Platform/Controls.h"
#include "Platform/Painting.h"
#include "Platform/ProgramKeys.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "shell/fit_lines.h"
#include "shell/font_choice.h"
#include "shell/graphics_windows.h"
#include "shell/picture_buttons.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

namespace {

constexpr const char* preview_class = "VovOvo_gftxt";
constexpr const char* picture_class = "VovOvo_gmtdr";
constexpr const char* list_class = "VovOvo_gmtsc";
constexpr const char* strip_class = "VovOvo_pvst";
// The sheet pane's class is the one of every sheet and text area, registered with slot 1's.
constexpr const char* pane_class = "VovOvo_tarea";
constexpr int list_area = 0;
constexpr int pane_area = 4;

// The list holds 4000 rows, 16 shown, 15 columns wide; the status line 3 text lines; the
// sheet pane 5 lines of 60 columns.
constexpr int list_capacity = 4000;
constexpr int list_rows = 16;
constexpr int list_columns = 15;
constexpr int status_lines = 3;
constexpr int pane_lines = 5;
constexpr int pane_columns = 60;
constexpr int button_strip_height = 24;
enum control_id { id_status = 1019, id_ok = 1020, id_cancel = 1021, id_help = 1022 };
// OK, Cancel and Help: a row of pictures 20 x 19; a button whose picture is missing shows
// its text, 56 wide.
constexpr int picture_width = 20;
constexpr int label_width = 56;
constexpr int button_height = 19;
constexpr strip_button_row strip_buttons{{{id_ok, "OK", -201}, {id_cancel, "CANCEL", -202}, {id_help, "HELP", -203}}};

window_slot& slot() { return window_table[preview_slot]; }

std::intptr_t preview_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  switch (code) {
    case platform::msg_create: platform::set_user_data(w, preview_slot + 1); return 0;
    // Closing the window gives up the browsing, as Cancel does.
    case platform::msg_close: cancel_command(); return 0;
    default: return platform::default_window_procedure(w, code, param, extra);
  }
}

std::intptr_t picture_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  switch (code) {
    case platform::msg_create: platform::set_user_data(w, preview_slot + 1); return 0;
    case platform::msg_erase_background: return 0;
    case platform::msg_paint: gfx_window_on_paint(gfx_preview_window); return 0;
    case platform::msg_left_down: preview_window_on_click(platform::point_x(extra), platform::point_y(extra)); return 0;
    default: return platform::default_window_procedure(w, code, param, extra);
  }
}

std::intptr_t list_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  switch (code) {
    case platform::msg_create: platform::set_user_data(w, preview_slot + 1); return 0;
    case platform::msg_paint: text_area_paint(list_area, w); return 0;
    case platform::msg_vertical_scroll:
    case platform::msg_horizontal_scroll:
      text_area_scroll_msg(list_area, code == platform::msg_vertical_scroll, param);
      return 0;
    default:
      if (code >= platform::msg_mouse_first && code <= platform::msg_mouse_last) {
        browse_list_mouse(param, extra, code);
        return 0;
      }
      return platform::default_window_procedure(w, code, param, extra);
  }
}

std::intptr_t strip_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  if (code == platform::msg_create) {
    platform::set_user_data(w, preview_slot + 1);
    return 0;
  }
  if (code == platform::msg_draw_item) {
    draw_picture_button(extra);
    return 0;
  }
  // A button acts on its click; going down only shows it pushed.
  if (code == platform::msg_command && (param >> 16) == platform::notify_clicked) {
    run_strip_button(strip_buttons, platform::low_word(param));
    return 0;
  }
  return platform::default_window_procedure(w, code, param, extra);
}

void build_strip_buttons(platform::Window strip) {
  int x = 2;
  for (const strip_button& b : strip_buttons) {
    const std::string tooltip = msg_text(b.tooltip);
    const button_picture face = load_button_picture(b.picture, tooltip);
    const int width = face.file.empty() ? label_width : picture_width;
    create_picture_button(strip, b.id, platform::rect_of_size(x, 3, width, button_height), face, tooltip);
    x += width + (face.file.empty() ? 2 : 0);
  }
}

platform::Window create_child(const char* class_name, platform::Window parent, platform::Rect r,
                              std::uint32_t style = 0) {
  platform::CreateParams p;
  p.class_name = class_name;
  p.style = platform::style_child | platform::style_visible | style;
  p.parent = parent;
  p.rect = r;
  return platform::create_window(p);
}

platform::Window create_control(platform::ControlKind kind, platform::Window parent, int id, platform::Rect r,
                                const char* text = "") {
  platform::ControlSpec spec;
  spec.kind = kind;
  spec.parent = parent;
  spec.id = id;
  spec.rect = r;
  spec.text = text;
  spec.style = kind == platform::ControlKind::static_text ? std::uint32_t{platform::control_no_prefix} : 0u;
  return platform::create_control(spec);
}

// The picture and its status line on the left, the list pane on the right, the buttons
// below both and the sheet pane below the buttons, as wide as the window.
bool create_preview_window() {
  platform::register_class({preview_class, preview_procedure});
  platform::register_class({picture_class, picture_procedure, platform::class_own_context});
  platform::register_class(
      {list_class, list_procedure, platform::class_redraw_on_resize | platform::class_double_clicks});
  platform::register_class({strip_class, strip_procedure, 0, platform::rgb(240, 240, 240)});
  window_slot& s = slot();
  creating_slot = preview_slot;
  platform::CreateParams p;
  p.class_name = preview_class;
  p.title = " ";
  p.style = platform::style_popup;
  p.parent = main_window;
  p.rect = {0, 0, 100, 100};
  s.window = platform::create_window(p);
  s.shown = 0;
  if (!s.window) return false;
  // Its list and sheet pane browse for a question of the command line: what is typed there
  // (the arrows that step the list, Enter, Esc, a part's name) goes to the command line.
  platform::add_typing_window(s.window);
  // The sheet pane's record first: its margins and row height give the window its width.
  if (create_text_area(platform::no_window, pane_area, pane_lines, 0, 0) != 0) return false;
  const text_area& pane = text_areas[pane_area];
  const int width = pane_columns * pane.char_width + 2 * pane.left_margin;
  const int pane_height = pane_lines * pane.row_height + 2 * pane.top_margin;
  const text_area probe{};
  const int bar = platform::system_metric(platform::SystemMetric::scroll_bar_width);
  const int border = platform::system_metric(platform::SystemMetric::edge);
  const int height = list_rows * (probe.row_height + 1) + 2 * border + 4;
  const int list_width = list_columns * probe.char_width + bar + 2 * border + 4;
  const int status_height = status_lines * probe.row_height + 6;
  const int picture_width = width - list_width;
  const int picture_height = height - status_height;
  s.child_window = create_child(picture_class, s.window, platform::rect_of_size(0, 0, picture_width, picture_height));
  s.aux_window = create_control(platform::ControlKind::static_text, s.window, id_status,
                                platform::rect_of_size(1, picture_height + 3, picture_width - 2, status_height - 3));
  platform::set_control_font(s.aux_window, control_font());
  const platform::Window list =
      create_child(list_class, s.window, platform::rect_of_size(picture_width, 0, list_width, height));
  const platform::Rect list_client = platform::client_rect(list);
  if (create_text_area(list, list_area, list_capacity, list_client.width(), list_client.height()) != 0) return false;
  s.strip_window = create_child(strip_class, s.window, platform::rect_of_size(0, height, width, button_strip_height));
  build_strip_buttons(s.strip_window);
  const platform::Window pane_window =
      create_child(pane_class, s.window, platform::rect_of_size(0, height + button_strip_height, width, pane_height));
  const platform::Rect pane_client = platform::client_rect(pane_window);
  if (create_text_area(pane_window, pane_area, pane_lines, pane_client.width(), pane_client.height()) != 0)
    return false;
  gfx_window_attach(gfx_preview_window, picture_width, picture_height, s.child_window,
                    &platform::window_dc(s.child_window));
  platform::invalidate(s.child_window);
  // The outer size fits the client; the preview window is not resized by hand.
  const platform::Rect outer = platform::window_rect(s.window);
  const platform::Rect inner = platform::client_rect(s.window);
  const int outer_width = width + outer.width() - inner.width();
  const int outer_height = height + button_strip_height + pane_height + outer.height() - inner.height();
  s.min_width = s.max_width = outer_width;
  s.min_height = s.max_height = outer_height;
  platform::set_size_limits(s.window, {s.min_width, s.min_height}, {s.max_width, s.max_height});
  platform::move_window(s.window, platform::rect_of_size(outer.left, outer.top, outer_width, outer_height));
  return true;
}

// First placement: just below the spreadsheet, 4 pixels left of its edge.
void place_below_spreadsheet() {
  window_slot& s = slot();
  if (s.saved_x != 0 || s.saved_y != 0) return;
  const platform::Window sheet = window_table[command_slot].child_window;
  if (!sheet) return;
  const platform::Rect below = platform::window_rect(sheet);
  const platform::Rect outer = platform::window_rect(s.window);
  platform::move_window(s.window, platform::rect_of_size(below.left - 4, below.bottom, outer.width(), outer.height()));
}

void show_preview() {
  if (!slot().window && !create_preview_window()) return;
  place_below_spreadsheet();
  show_window_slot(1, preview_slot);
}

// The status text fills the status lines: it breaks between its parts where a line would
// pass the control's edge.
void show_status(const char* text) {
  const std::string line = text ? text : "";
  // Headless, the terminal is where the status line is read.
  if (platform::is_headless() && !line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
  const platform::Window status = slot().aux_window;
  if (!status) return;
  const platform::Font font = control_font();
  const int room = platform::window_rect(status).width() - 2;
  platform::set_control_text(status,
                             fit_text(line, room, [&font](const std::string& t) { return font.text_width(t); }));
}

}  // namespace

void install_preview_window() {
  gfx_show_preview_hook = show_preview;
  preview_end_hook = preview_window_end;
  textout_hooks.show_status_text = show_status;
}
