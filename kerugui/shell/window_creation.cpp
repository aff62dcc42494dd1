// The windows of slots 1 to 5 and their procedures: the two text windows over text areas
// 1 and 2, the command window with its command area, the list window and the editor.

#include <algorithm>
#include <utility>
#include <vector>

#include "Platform/Controls.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "shell/editor_window.h"
#include "shell/help_topics.h"
#include "shell/list_window.h"
#include "shell/main_loop.h"
#include "shell/font_choice.h"
#include "shell/graphics_windows.h"
#include "shell/menu_bar.h"
#include "shell/message_line.h"
#include "shell/picture_buttons.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/tool_buttons.h"
#include "shell/window_table.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

int creating_slot = 0;

namespace {

constexpr const char* text_class = "VovOvo_text";
constexpr const char* command_class = "VovOvo_txss";
constexpr const char* list_class = "VovOvo_list";
constexpr const char* editor_class = "VovOvo_edit";
constexpr const char* area_class = "VovOvo_tarea";
constexpr const char* strip_class = "VovOvo_stat";

constexpr int max_text_columns = 128;
constexpr int max_text_rows = 50;
// The command area: the command line over the prompt and the message line, and right of
// them OK, Cancel and Help one below the other.
constexpr int command_area_span = 660;
constexpr int prompt_width = 240;
constexpr int row_height = 24;
constexpr int command_strip_height = 2 * row_height + 8;
constexpr int buttons_top = 2;
constexpr int button_gap = 1;

enum control_id {
  id_ok = 16,
  id_cancel = 17,
  id_help = 18,
  id_command_line = 1004,
  id_prompt = 1005,
  id_editor = 1011
};

constexpr strip_button_row strip_buttons{{{id_ok, "OK", -222}, {id_cancel, "CANCEL", -223}, {id_help, "HELP", -224}}};

// The command area's controls, laid out anew whenever the window's width or the tool
// buttons left of them change.
struct command_area_record {
  platform::Window line;
  platform::Window prompt;
  std::vector<platform::Window> buttons;
  platform::Point button_size;
  int left = 0;  // right of the window's tool buttons
  int client_width = command_area_span;
  // The tool buttons right of the area, each placed from the area's right end, and the room
  // they take there.
  std::vector<std::pair<platform::Window, platform::Rect>> right_buttons;
  int right_room = 0;
};
command_area_record command_area;
// The narrowest command line beside OK, Cancel and Help: a few characters to type into.
constexpr int least_line_width = 80;

// Where the narrowest command area ends: the least command line and the buttons beside it.
int least_command_area_right() { return command_area.left + 2 + least_line_width + 4 + command_area.button_size.x + 2; }

// OK, Cancel and Help keep to the command area's right end, which is its full width or, in
// a narrower window, the window's right edge (left of the tool buttons that stand right of
// the area, which go with it): always within reach. The command line and the
// message line give way to them, the prompt beside the message line takes half the room
// left at most.
void arrange_command_area() {
  const command_area_record& a = command_area;
  if (!a.line) return;
  const int right = std::clamp(a.client_width - a.right_room, least_command_area_right(), a.left + command_area_span);
  for (const auto& [button, at] : a.right_buttons) {
    platform::move_window(button, platform::rect_of_size(right + at.left, at.top, at.width(), at.height()));
  }
  const int buttons_left = right - 2 - a.button_size.x;
  for (std::size_t k = 0; k < a.buttons.size(); ++k) {
    platform::move_window(
        a.buttons[k],
        platform::rect_of_size(buttons_left, buttons_top + static_cast<int>(k) * (a.button_size.y + button_gap),
                               a.button_size.x, a.button_size.y));
  }
  const int line_left = a.left + 2;
  const int line_right = buttons_left - 4;
  platform::move_window(a.line, {line_left, 3, line_right, 3 + row_height});
  const int y = 3 + row_height + 2;
  const int prompt_right = line_left + std::min(prompt_width, (line_right - line_left) / 2);
  platform::move_window(a.prompt, {line_left, y, prompt_right, y + row_height});
  move_message_line({prompt_right + 2, y, line_right, y + row_height});
}

// The user cannot drag the window narrower than the least command area beside its tool
// buttons.
void limit_command_window_width() {
  const platform::Window w = window_table[command_slot].window;
  if (!w) return;
  const auto [least, most] = platform::size_limits(w);
  const int frame = 2 * platform::system_metric(platform::SystemMetric::frame);
  platform::set_size_limits(w, {least_command_area_right() + command_area.right_room + frame, least.y}, most);
}

int slot_of(platform::Window w) {
  const int slot = slot_of_window(w);
  return slot >= 0 ? slot : creating_slot;
}

// How far down a maximized text window's client the command window reaches: the command
// window stays in front of it, and the rows start below it.
int under_command_window(int slot) {
  const window_slot& command = window_table[command_slot];
  if (!command.window || !platform::is_window_visible(command.window)) return 0;
  const int bottom = platform::mdi_client_origin(main_window).y + platform::window_rect(command.window).bottom;
  const int top = platform::client_to_screen(window_table[static_cast<size_t>(slot)].window, {0, 0}).y;
  return std::max(0, bottom - top);
}

// The client child below the strip fills the rest of the window; both start top pixels
// down.
void lay_out_client(int slot, int width, int height, int top) {
  window_slot& s = window_table[static_cast<size_t>(slot)];
  if (s.strip_window) platform::move_window(s.strip_window, {0, top, width, top + s.strip_height});
  if (slot == command_slot) {
    command_area.client_width = width;
    arrange_command_area();
  }
  if (s.child_window)
    platform::move_window(s.child_window, {0, top + s.strip_height, width, std::max(height, top + s.strip_height)});
}

std::intptr_t text_window_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  const int slot = slot_of(w);
  switch (code) {
    case platform::msg_create: platform::set_user_data(w, creating_slot + 1); return 0;
    case platform::msg_size: {
      if (param == platform::size_minimized) return 0;
      // The window's state, not the message's kind: a rebuilt tool strip sends its size as
      // restored.
      const bool maximized = (slot == first_text_slot || slot == second_text_slot) &&
                             platform::window_show_state(w) == platform::show_maximized;
      lay_out_client(slot, platform::point_x(extra), platform::point_y(extra),
                     maximized ? under_command_window(slot) : 0);
      return 0;
    }
    case platform::msg_child_activate:
      if (param == 1 && window_slot_shown(slot) && (slot == first_text_slot || slot == second_text_slot))
        select_text_window(slot);
      return 0;
    case platform::msg_close:
      // Text window 1 and the command window stay; text window 2 is hidden.
      if (slot == second_text_slot) show_window_slot(0, slot);
      return 0;
    default: return platform::default_window_procedure(w, code, param, extra);
  }
}

// The area a window of this class shows: its slot's, but the preview window's (slot 40)
// sheet pane is area 4.
int area_of(platform::Window w) {
  const int slot = slot_of(w);
  return slot == preview_slot ? 4 : slot;
}

std::intptr_t area_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  const int n = area_of(w);
  switch (code) {
    case platform::msg_create: platform::set_user_data(w, creating_slot + 1); return 0;
    case platform::msg_size: {
      if (text_area* a = area_record(n); a && a->window == w)
        text_area_resize(n, platform::point_x(extra), platform::point_y(extra));
      return 0;
    }
    case platform::msg_paint: text_area_paint(n, w); return 0;
    case platform::msg_vertical_scroll:
    case platform::msg_horizontal_scroll:
      text_area_scroll_msg(n, code == platform::msg_vertical_scroll, param);
      return 0;
    case platform::msg_key_down:
      if (platform::control_down() && text_window_end_key(n, static_cast<int>(param))) return 0;
      // A key that reaches the focused area itself passed no key routing that kept Shift.
      shift_key_down = platform::shift_down() ? 1 : 0;
      text_area_nav_key(static_cast<int>(param), n);
      shift_key_down = 0;
      return 0;
    default:
      if (code >= platform::msg_mouse_first && code <= platform::msg_mouse_last && (n == 1 || n == 2)) {
        text_window_mouse(n, param, extra, code);
        return 0;
      }
      if (code >= platform::msg_mouse_first && code <= platform::msg_mouse_last && (n == 3 || n == 4)) {
        // A press in a sheet while a question waits gives up the question. The release of
        // the click that asked it (a button whose choices show in the list window) and the
        // pointer crossing the sheet on its way to that window give up nothing.
        const bool press = code == platform::msg_left_down || code == platform::msg_left_double ||
                           code == platform::msg_right_down || code == platform::msg_right_double;
        if (interaction_active == 0) sheet_mouse(n, param, extra, code);
        else if (press) cancel_command();
        // A click made a cell current: what is typed next goes to it through the command
        // line, which has the sheet's keys.
        if (code == platform::msg_left_down || code == platform::msg_left_double) keep_command_line_focus();
        return 0;
      }
      return platform::default_window_procedure(w, code, param, extra);
  }
}

std::intptr_t strip_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  if (code == platform::msg_create) {
    platform::set_user_data(w, creating_slot + 1);
    return 0;
  }
  if (code == platform::msg_horizontal_scroll && message_scroll_bar &&
      static_cast<std::uint32_t>(extra) == message_scroll_bar.id) {
    scroll_message_line(param & 0xFFFF);
    return 0;
  }
  // The command line's id lies among the tool buttons' ids: its notices are looked at first.
  if (code == platform::msg_command && platform::low_word(param) == id_command_line) {
    if ((param >> 16) == platform::notify_changed) mark_command_line_edited();
    return 0;
  }
  if (tool_strip_message(slot_of(w), code, param, extra)) return 0;
  if (code == platform::msg_draw_item) {
    draw_picture_button(extra);
    return 0;
  }
  // A button acts on its click; going down only shows it pushed.
  if (code == platform::msg_command && (param >> 16) == platform::notify_clicked) {
    // The keys go on to the command line, not to the button pressed.
    if (run_strip_button(strip_buttons, platform::low_word(param))) {
      if (const platform::Window line = command_line_control()) platform::set_focus(line);
    }
    return 0;
  }
  return platform::default_window_procedure(w, code, param, extra);
}

std::intptr_t editor_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  switch (code) {
    case platform::msg_create: platform::set_user_data(w, 5 + 1); return 0;
    case platform::msg_size: {
      if (const platform::Window edit = window_table[5].child_window) {
        platform::move_window(edit, {0, 0, platform::point_x(extra), platform::point_y(extra)});
      }
      return 0;
    }
    case platform::msg_command:
      // The edit control's notices come with the control; items and shortcuts without.
      if (extra == 0) run_editor_menu_item(param);
      return 0;
    case platform::msg_close: close_editor_window(); return 0;
    case platform::msg_set_focus:
      // The keyboard that comes to the window (back from a dialog) is for its text.
      if (const platform::Window edit = window_table[editor_slot].child_window) platform::set_focus(edit);
      return 0;
    default: return platform::default_window_procedure(w, code, param, extra);
  }
}

void register_slot_classes() {
  platform::register_class({text_class, text_window_procedure});
  platform::register_class({command_class, text_window_procedure, platform::class_no_close});
  platform::register_class({list_class, list_window_procedure});
  platform::register_class({editor_class, editor_procedure});
  // A context of its own: a repaint draws with the font the area selected into it.
  platform::register_class(
      {area_class, area_procedure,
       platform::class_redraw_on_resize | platform::class_double_clicks | platform::class_own_context});
  platform::register_class({strip_class, strip_procedure, 0, platform::rgb(240, 240, 240)});
}

platform::Window create_child(const char* class_name, platform::Window parent, platform::Rect r) {
  platform::CreateParams p;
  p.class_name = class_name;
  p.style = platform::style_child | platform::style_visible;
  p.parent = parent;
  p.rect = r;
  return platform::create_window(p);
}

platform::Window create_control(platform::ControlKind kind, platform::Window parent, int id, platform::Rect r,
                                std::uint32_t style = 0) {
  platform::ControlSpec spec;
  spec.kind = kind;
  spec.parent = parent;
  spec.id = id;
  spec.rect = r;
  spec.style = style;
  return platform::create_control(spec);
}

// Keys that type a character of their own.
bool character_key(int key) { return (key >= '0' && key <= 'Z') || key >= 0xBA; }

// Keys that change the command line's text: typing there takes over a cell's edit. Home
// and End take the cell's value into the command line too, to edit it there.
bool typing_key(int key) {
  return key == platform::key_backspace || key == platform::key_delete || key == platform::key_space ||
         key == platform::key_home || key == platform::key_end || character_key(key);
}

// Keys that move the caret without changing the text, which the edit text in a cell shows.
bool caret_key(int key) {
  return key == platform::key_left || key == platform::key_right || key == platform::key_home ||
         key == platform::key_end;
}

// OK, Cancel and Help in a column at the right end of the command area, as high as the
// strip allows: their pictures decide their size.
void build_command_buttons(platform::Window strip) {
  std::vector<button_picture> faces;
  for (const strip_button& b : strip_buttons) faces.push_back(load_button_picture(b.picture, msg_text(b.tooltip)));
  const int most_height = (command_strip_height - buttons_top - 2 * button_gap - 1) / 3;
  command_area.button_size = picture_button_size(faces, most_height);
  for (std::size_t k = 0; k < strip_buttons.size(); ++k) {
    command_area.buttons.push_back(
        create_picture_button(strip, strip_buttons[k].id,
                              platform::rect_of_size(0, 0, command_area.button_size.x, command_area.button_size.y),
                              faces[k], msg_text(strip_buttons[k].tooltip)));
  }
}

// The command area: the command line with the prompt and the message line below it, and
// OK, Cancel and Help right of them.
void build_command_area(window_slot& s) {
  using platform::ControlKind;
  s.strip_height = command_strip_height;
  s.strip_window = create_child(strip_class, s.window, {0, 0, command_area_span, s.strip_height});
  command_area = {};
  build_command_buttons(s.strip_window);
  const platform::Window line =
      create_control(ControlKind::combo_box, s.strip_window, id_command_line, {2, 3, 2 + prompt_width, 3 + row_height});
  command_area.line = line;
  use_text_font(line);
  platform::set_key_filter(line, [](platform::Window, const platform::Message& m) {
    if (m.code != platform::msg_key_down) return false;
    // While a graphics window holds the mouse the keys are dropped, as the wait drops its
    // own: only Esc, which ends the wait, gets through.
    if (mouse_capture_running() && m.param != platform::key_escape) return true;
    if (!route_help_key(m) && !route_list_key(m) && !route_sheet_key(m) && !route_command_line_key(m) &&
        !route_area_key(m)) {
      const int key = static_cast<int>(m.param);
      if (typing_key(key) || caret_key(key)) sheet_key_on_offer(character_key(key));
      if (typing_key(key)) sheet_typed_line_begins();
      if (m.param == platform::key_enter) {
        enter_command_line();
      } else if (m.param == platform::key_escape) {
        cancel_command();
      } else {
        // The edit control moves the caret after this filter; the main loop then looks.
        if (caret_key(static_cast<int>(m.param))) {
          mark_command_line_edited();
          platform::post_message(platform::no_window, platform::msg_none);
        }
        return false;
      }
    }
    // The key came while the main loop waits for a message, and may have left it a command
    // or an action: an empty message lets it look.
    platform::post_message(platform::no_window, platform::msg_none);
    return true;
  });
  const int y = 3 + row_height + 2;
  command_area.prompt = create_control(ControlKind::static_text, s.strip_window, id_prompt,
                                       {2, y, 2 + prompt_width, y + row_height}, platform::control_no_prefix);
  build_message_line(s.strip_window, {4 + prompt_width, y, command_area_span - 4, y + row_height});
  s.message_line = window_table[0].message_line;
  s.min_width = command_area_span + 2 * platform::system_metric(platform::SystemMetric::frame);
  arrange_command_area();
  limit_command_window_width();
}

platform::Window create_slot_window(int slot, const std::string& text) {
  platform::CreateParams p;
  p.title = text;
  if (slot == list_window_slot || slot == editor_slot) {
    p.class_name = slot == list_window_slot ? list_class : editor_class;
    // The editor is a window of its own beside the frame: caption, system menu, sizing
    // frame and its own menu bar.
    p.style = slot == list_window_slot ? platform::style_popup : std::uint32_t{0};
    p.parent = main_window;
    p.rect = {0, 0, 100, 100};
  } else {
    p.class_name = slot == command_slot ? command_class : text_class;
    p.style = platform::style_mdi_child;
    p.parent = main_window;
    p.rect = {0, 0, 400, 300};
  }
  return platform::create_window(p);
}

}  // namespace

bool create_window_slot(int slot, const std::string& text) {
  if (slot < 1 || slot > 5) return false;
  creating_slot = slot;
  window_slot& s = window_table[static_cast<size_t>(slot)];
  s.window = create_slot_window(slot, text);
  s.shown = 0;
  if (!s.window) return false;
  const platform::Rect client = platform::client_rect(s.window);
  if (slot == first_text_slot || slot == second_text_slot) {
    // Text window 1 is where output goes when nothing else takes it: it cannot be closed.
    if (slot == first_text_slot) platform::enable_close_item(s.window, false);
    s.child_window = create_child(area_class, s.window, client);
    s.message_line = window_table[3].message_line;
    create_text_area(s.child_window, slot, text_window_capacity, client.width(), client.height());
  } else if (slot == command_slot) {
    build_command_area(s);
    window_table[0].message_line = s.message_line;
    // The spreadsheet area below the command strip, with its fixed heading lines.
    const platform::Rect below{0, s.strip_height, client.width(), std::max(client.height(), s.strip_height)};
    s.child_window = create_child(area_class, s.window, below);
    create_text_area(s.child_window, 3, text_window_capacity, below.width(), below.height());
    create_text_area(platform::no_window, heading_area_number, heading_capacity, below.width(), 0);
  } else if (slot == list_window_slot) {
    build_list_window();
  } else if (slot == editor_slot) {
    attach_editor_menu(s.window);
    s.child_window = create_control(platform::ControlKind::multiline_edit, s.window, id_editor, client);
    use_text_font(s.child_window);
    // Made with an empty title, it is named "Editor" until a file gives it a name after it.
    set_window_slot_title(editor_slot, 0);
  }
  return true;
}

int create_slot_windows() {
  if (!main_window) return 0;
  register_slot_classes();
  window_table[0].window = main_window;
  // The command window first: the text windows share its message line.
  for (const int slot : {3, 1, 2, 4, 5}) create_window_slot(slot, " ");
  // A maximized text or graphics window leaves the command line in view.
  platform::keep_over_maximized(window_table[command_slot].window);
  return 0;
}

platform::Point window_size_for_text(int w, int h, int& columns, int& rows) {
  columns = std::clamp(columns, 0, max_text_columns);
  rows = std::clamp(rows, 0, max_text_rows);
  const int bar = platform::system_metric(platform::SystemMetric::scroll_bar_width);
  int width = bar + w * columns + 2;
  if (columns == max_text_columns) width += 2;
  const platform::Rect screen = platform::screen_rect();
  const int height =
      std::min(bar + (h + 1) * rows + 4, screen.height() + platform::system_metric(platform::SystemMetric::caption));
  return {width, height};
}

platform::Window create_strip_window(int slot) {
  creating_slot = slot;
  const window_slot& s = window_table[static_cast<size_t>(slot)];
  return create_child(strip_class, s.window, {0, 0, platform::client_rect(s.window).width(), 0});
}

int command_area_width() { return command_area_span; }
int command_area_height() { return command_strip_height; }

void keep_command_window_in_frame() {
  const platform::Window w = window_table[command_slot].window;
  if (!w || !main_window || platform::window_show_state(w) != platform::show_normal) return;
  const int room = platform::mdi_client_rect(main_window).width();
  const platform::Rect at = platform::window_rect(w);
  if (at.right <= room) return;
  const int width = std::max(platform::size_limits(w).first.x, std::min(at.width(), room));
  platform::move_window(
      w, platform::rect_of_size(std::max(0, std::min(at.left, room - width)), at.top, width, at.height()));
  platform::settle_geometry(w);
}

void place_command_area(int left, std::vector<std::pair<platform::Window, platform::Rect>> right_buttons) {
  command_area.left = left;
  int room = 0;
  for (const auto& [button, at] : right_buttons) room = std::max(room, at.right);
  command_area.right_buttons = std::move(right_buttons);
  command_area.right_room = room;
  arrange_command_area();
  limit_command_window_width();
}

platform::Window command_line_control() {
  return window_table[3].strip_window ? platform::control_of(window_table[3].strip_window, id_command_line)
                                      : platform::no_window;
}

platform::Window prompt_control() {
  return window_table[3].strip_window ? platform::control_of(window_table[3].strip_window, id_prompt)
                                      : platform::no_window;
}
