#include "shell/shell_windows.h"

#include <algorithm>

#include "Platform/Application.h"
#include "Platform/Controls.h"
#include "Platform/DialogMessages.h"
#include "Platform/Menu.h"
#include "Platform/Shortcuts.h"
#include "Platform/Placement.h"
#include "Platform/ProgramKeys.h"
#include "Platform/Window.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "shell/dde_server.h"
#include "shell/graphics_windows.h"
#include "shell/font_choice.h"
#include "shell/help_topics.h"
#include "shell/list_window.h"
#include "shell/menu_bar.h"
#include "shell/pending_actions.h"
#include "shell/sheet_capture.h"
#include "shell/program_hooks.h"
#include "shell/slot_windows.h"
#include "shell/status_bar.h"
#include "shell/switch_preferences.h"
#include "shell/window_table.h"

platform::Window main_window;

namespace {

constexpr const char* frame_class = "VovOvo_main";
constexpr int status_bar_id = 1;

std::intptr_t frame_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  if (code == platform::msg_command && extra != 0) {
    // A control's notice: a double click on the status bar lets the user choose its fields.
    if (platform::Window{static_cast<std::uint32_t>(extra)} == status_bar &&
        (param >> 16) == platform::notify_double_clicked && pref_bool(pref_show_status_bar) &&
        program_hooks.status_bar_hook)
      program_hooks.status_bar_hook(nullptr);
    return 0;
  }
  if (code == platform::msg_command) {
    if (run_switch_menu_item(platform::low_word(param))) return 0;
    const int id = platform::low_word(param);
    run_menu_command(menu_command_text(id), preset_not_run, menu_item_name(id));
    return 0;
  }
  if (code == platform::msg_close) {
    pending_action = action_quit;
    return 0;
  }
  if (handle_print_request(code, extra)) return 0;
  if (code == platform::msg_size) keep_command_window_in_frame();
  return platform::default_window_procedure(w, code, param, extra);
}

// What a user types for the command line: characters without Ctrl or Alt, Backspace, and
// Enter, which runs the line (with Shift or Ctrl it closes a sheet's level); Esc, which
// cancels where the typed keys go (a question waiting for its answer); the history's keys,
// which fill the line from any window that does not take them itself; with a sheet open
// the keys that move about it, pressed in a picture, which the command line hands to the
// sheet.
bool command_line_typing(const platform::Message& m) {
  if (m.code != platform::msg_key_down) return false;
  if (m.param == platform::key_backspace || m.param == platform::key_enter || history_key(m) ||
      sheet_key_in_picture(m))
    return true;
  if (m.param == platform::key_escape) return m.modifiers == 0;
  return (m.modifiers & (platform::modifier_control | platform::modifier_alt)) == 0 && m.character >= 0x20 &&
         m.character != 0x7f;
}

// A shown item text without its mnemonic mark and shortcut; "&&" shows one '&'.
std::string plain_text(std::string text) {
  if (const auto tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
  std::string plain;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '&' && ++k == text.size()) break;
    plain += text[k];
  }
  return plain;
}

}  // namespace

void create_main_window() {
  platform::register_class({frame_class, frame_procedure});
  platform::CreateParams p;
  p.class_name = frame_class;
  p.title = program_hooks.program_title;
  p.style = platform::style_mdi_frame;
  p.rect = {0, 0, 1600, 900};
  main_window = platform::create_window(p);
  // The owner of every message box and of the update check's dialogs.
  SetMainApplicationWindowHandle(ToQevWindowHandle(main_window));
}

int register_window_classes() {
  if (!main_window) return 0;
  build_menu_bars(main_window, platform::no_window);
  status_bar = platform::create_status_bar(main_window, status_bar_id);
  show_status_bar();
  update_menu_states(0);
  window_table[0].shown = 1;
  // The frame is on the screen, at the size the window manager gave it, before its windows
  // are made and laid out in it: a text window sized inside a hidden frame later got its
  // first size back from the X server and showed nothing. Placed while it holds only its
  // menu and status bars, the frame's first exposure paints little more than those.
  place_frame_window();
  load_program_fonts();
  create_slot_windows();
  install_graphics_windows();
  install_preview_window();
  // Text window 1 and the command window are there from the start; the main loop places
  // and shows them.
  show_window_slot(1, 1);
  show_window_slot(1, 3);
  // The frame's keys work wherever the keyboard is, in the frame or in a window of its own.
  platform::set_program_key_filter([](const platform::Message& m) { return route_frame_key(m); });
  platform::set_typing_control(main_window, command_line_control(), command_line_typing);
  return 0;
}

void place_frame_window() {
  // The offscreen platform complains about showing a frame; headless nobody sees it.
  if (!main_window || platform::is_headless()) return;
  const window_slot& s = window_table[frame_slot];
  const platform::Rect screen = platform::screen_rect();
  platform::Rect placed = platform::rect_of_size(s.saved_x, s.saved_y, s.saved_width, s.saved_height);
  platform::ShowCommand how = platform::show_normal;
  if (s.saved_width <= 0 || s.saved_height <= 0 || s.saved_width > screen.width() || s.saved_height > screen.height()) {
    // Nothing kept, or kept from a larger screen: the whole screen, and nine tenths of its
    // height when the user restores it.
    placed = platform::rect_of_size(screen.left, screen.top, screen.width(), screen.height() * 9 / 10);
    how = platform::show_maximized;
  }
  // Wholly on the screen, caption included: the windows inside it are kept inside its client.
  platform::move_window(main_window, platform::pulled_inside(placed, screen));
  platform::show_window(main_window, how);
  // The windows inside are placed in the frame's client as the window manager sized it: in
  // the smaller client of the moment before, a saved place near the bottom was pulled up.
  platform::wait_until_placed(main_window);
}

namespace {

bool in_editor(platform::Window w) {
  const platform::Window editor = window_table[editor_slot].window;
  for (; editor && w; w = platform::parent_window(w))
    if (w == editor) return true;
  return false;
}

}  // namespace

bool route_frame_key(const platform::Message& m) {
  if (!main_window) return false;
  if (m.code == platform::msg_system_key_down && m.param == platform::key_f10 && m.modifiers == 0)
    return platform::open_menu_bar(main_window);
  if (platform::translate_mdi_keys(main_window, m)) return true;
  if (in_editor(m.window) && match_shortcut(window_table[editor_slot].window, editor_shortcuts, m) != 0) return true;
  return route_help_key(m) || route_sheet_cancel_key(m) || route_capture_key(m) ||
         match_shortcut(main_window, frame_shortcuts, m) != 0;
}

bool press_key(const std::string& key) {
  const auto shortcut = platform::parse_shortcut(key);
  if (!shortcut || !main_window) return false;
  platform::Message m;
  m.window = main_window;
  m.code = (shortcut->modifiers & platform::modifier_alt) ? platform::msg_system_key_down : platform::msg_key_down;
  m.param = shortcut->key;
  m.modifiers = shortcut->modifiers;
  if (!route_frame_key(m) && !route_list_key(m) && !route_sheet_key(m) && !route_command_line_key(m) &&
      !route_area_key(m)) {
    // Enter and Escape reach the command line as they would from the keyboard.
    if (m.param == platform::key_enter && m.modifiers == 0) enter_command_line();
    else if (m.param == platform::key_escape && (m.modifiers & ~platform::modifier_shift) == 0) cancel_command();
    else platform::dispatch_message(m);
  }
  return true;
}

bool choose_menu_path(const std::string& path) {
  platform::Menu menu = frame_menu;
  std::size_t start = 0;
  while (menu) {
    const int count = platform::item_count(menu);
    const auto find = [&](const std::string& name) {
      int position = 0;
      while (position < count && plain_text(platform::item_text(menu, position, platform::By::position)) != name) {
        ++position;
      }
      return position;
    };
    // An item may name a file, slashes and all (a recent lens): the rest of the path names it
    // whole before it is read as a submenu's name and more.
    std::size_t slash = std::string::npos;
    int position = find(path.substr(start));
    if (position == count) {
      slash = path.find('/', start);
      position = find(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    }
    if (position == count) return false;
    const platform::MenuItemState item = platform::item_state(menu, position, platform::By::position);
    if (item.grey) return false;
    if (slash == std::string::npos) {
      if (item.submenu || item.separator) return false;
      platform::send_message(main_window, platform::msg_command, item.id);
      return true;
    }
    menu = platform::submenu_at(menu, position);
    start = slash + 1;
  }
  return false;
}

namespace {

bool is_switch_item(std::uint32_t id) {
  return id >= static_cast<std::uint32_t>(switch_item_base) &&
         id < static_cast<std::uint32_t>(switch_item_base + std::max(text_menu_item_count, 0));
}

void describe_menu(platform::Menu menu, const std::string& prefix, std::string& lines) {
  const int count = platform::item_count(menu);
  for (int position = 0; position < count; ++position) {
    const platform::MenuItemState item = platform::item_state(menu, position, platform::By::position);
    if (item.separator) continue;
    const std::string path = prefix + plain_text(platform::item_text(menu, position, platform::By::position));
    if (item.submenu) describe_menu(platform::submenu_at(menu, position), path + "/", lines);
    else lines += "menu " + path + (is_switch_item(item.id) ? " (switch)" : "") + (item.grey ? " (grey)\n" : "\n");
  }
}

}  // namespace

std::string describe_menu_paths() {
  std::string lines;
  if (frame_menu) describe_menu(frame_menu, "", lines);
  return lines;
}

void reset_shell_windows() {
  reset_slot_windows();
  reset_menus();
  if (main_window) platform::destroy_window(main_window);
  main_window = platform::no_window;
}
