// The right-button menus of the text windows and of the spreadsheet. Their items come from
// lists 91 and 93 of the definitions, whose positions the code below fixes; the list
// sources grey and remove items by the state of the window, and the chosen item's value
// says what to do.

#include "shell/window_popup_menus.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/Menu.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "shell/list_window.h"
#include "shell/sheet_level_actions.h"
#include "shell/slot_windows.h"
#include "shell/tool_buttons.h"
#include "shell/window_table.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

platform::Point menu_point{};
int text_menu_active = 0;
int sheet_menu_active = 0;
int menu_slot = 0;
int gfx_menu_window = 0;

namespace {

constexpr int slot_text_menu_states = 1;
constexpr int slot_sheet_menu_states = 2;
// A cell's choice list of this many rows or more shows in the list window.
constexpr int most_cell_menu_rows = 31;
constexpr int descriptor_text_menu = 90;
constexpr int descriptor_text_items = 91;
constexpr int descriptor_sheet_menu = 92;
constexpr int descriptor_sheet_items = 93;

// Recognised by its address: an item whose text is this one is shown greyed.
constexpr char disabled_item_text[] = "This item is disabled";

bool flag(int n) { return ccl_flag_test(n) != 0; }

// Switch items show their state in the marker after their five-character key.
std::array<std::string, 4> marked_names;

void mark_item(int i, char marker, std::string& storage) {
  if (i >= ccl_list_count || !ccl_list[i].name || std::strlen(ccl_list[i].name) < 6) return;
  storage = ccl_list[i].name;
  storage[5] = marker;
  ccl_list[i].name = storage.c_str();
}

bool any_option_byte(int slot) {
  if (slot < 0 || slot >= window_slot_count) return false;
  for (const std::int8_t b : window_table[static_cast<std::size_t>(slot)].tool_slots) {
    if (b != 0) return true;
  }
  return false;
}

int text_window_menu_states() {
  ccl_load_argument_list(descriptor_text_items);
  const text_area& a = text_areas[menu_text_window == 2 ? 2 : 1];
  if (!flag(flag_text_has_lines)) {
    grey_items({0, 1, 2, 3, 6, 9, 12, 13, 14, 15, 18});
    remove_items({4, 5, 7, 8, 10, 11, 16, 17, 19, 20});
  } else if (a.sel_anchor < 0 || a.sel_end < 0) {
    grey_items({2, 9, 14, 15, 18});
    remove_items({10, 11, 16, 17, 19, 20});
  }
  mark_item(21, pref_bool(pref_output_page_mode) ? '*' : '~', marked_names[0]);
  mark_item(22, pref_bool(pref_output_log) ? '*' : '~', marked_names[1]);
  mark_item(23, pref_bool(pref_output_echo) ? '*' : '~', marked_names[2]);
  remove_items({any_option_byte(menu_text_window) ? 25 : 24});
  if (pref_bool(pref_output_text)) remove_items({27});
  else mark_item(27, '~', marked_names[3]);
  compact_list();
  return 0;
}

int sheet_menu_states() {
  ccl_load_argument_list(descriptor_sheet_items);
  const bool range = flag(flag_range_pick);
  // A right click on a row number makes it current: the row commands act on that row.
  const bool rows = range || cursor_on_row_number();
  if (!rows) {
    grey_items({0, 1, 2});
    if (!flag(flag_tolerance_sheet_open)) grey_items({5, 6});
  } else if (!flag(flag_rows_in_clipboard)) {
    grey_items({2});
  }
  if (flag(flag_tolerance_sheet_open)) remove_items({3, 4, 5, 6});
  if (!flag(flag_lens_sheet_active)) {
    remove_items({7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  } else if (!range) {
    grey_items({7, 8, 9, 10, 13});
  } else {
    // Items that need several rows are greyed for a range of one row.
    if (range_extent == 0) grey_items({8, 9});
    if (!flag(flag_group_first_row)) grey_items({10});
  }
  compact_list();
  return 0;
}

// An item's shown text with its markers taken off.
struct item_look {
  std::string text;
  std::uint32_t flags = 0;
  bool separator = false;
  int submenu = 0;                // items of the submenu it opens
  const char* picture = nullptr;  // the item's inline text: a picture's name, or none
};

item_look look_of(int i) {
  const ccl_list_item& item = ccl_list[i];
  item_look look;
  const char* shown = skip_item_key(item.name ? item.name : "");
  if (*shown == '*' || *shown == '!' || *shown == '~') {
    if (*shown == '*') look.flags |= platform::item_checked;
    if (*shown == '!') look.flags |= platform::item_grey;
    ++shown;
  }
  if (shown[0] == '-' && static_cast<unsigned char>(shown[1]) > '9') {
    look.separator = true;
    ++shown;
  }
  look.text = shown;
  if (item.inline_text[0]) look.picture = item.inline_text.data();
  if (item.text == disabled_item_text) look.flags |= platform::item_grey;
  else if (item.text && item.text[0] == '$') look.submenu = std::max(0, std::atoi(item.text + 1));
  return look;
}

std::uint32_t identifier(int i) { return static_cast<std::uint32_t>(i - list_first_item + 1); }

// An item appended with its picture, when the picture of its inline text's name exists.
void append_look(platform::Menu menu, int i, const item_look& look) {
  platform::append_item(menu, identifier(i), look.text, look.flags);
  platform::Bitmap picture(1, 1);
  if (look.picture && load_button_bitmap(look.picture, picture)) {
    platform::set_item_bitmap(menu, identifier(i), platform::By::command, picture);
  }
}

platform::Window menu_owner() {
  if (gfx_menu_window > 0)
    return window_table[static_cast<std::size_t>(gfx_menu_window + gfx_slot_offset)].child_window;
  const int area = sheet_menu_active ? 3 : menu_text_window == 2 ? 2 : 1;
  return text_areas[area].window;
}

void end_menu() {
  text_menu_active = sheet_menu_active = 0;
  menu_point = {};
}

void toggle_switch(int preference) { set_pref_bool(preference, pref_bool(preference) ? 0 : 1); }

// Items 24 and 25: the window's tool strip hidden (no button set) or shown (set 2).
void set_tool_strip(bool shown) {
  if (menu_text_window != 1 && menu_text_window != 2) return;
  auto& bytes = window_table[static_cast<std::size_t>(menu_text_window)].tool_slots;
  bytes.fill(0);
  if (shown) bytes[0] = 2;
  if (build_tool_buttons(menu_text_window) != 0) msg_report_error(status_no_room);
  ccl_menus_stale = 1;
}

void report(int status) {
  // status_prepared: the operation showed its own message.
  if (status != 0 && status != status_prepared) msg_box(status);
}

}  // namespace

void grey_items(std::initializer_list<int> positions) {
  for (const int i : positions) {
    if (i < ccl_list_count) ccl_list[i].text = disabled_item_text;
  }
}

void remove_items(std::initializer_list<int> positions) {
  for (const int i : positions) {
    if (i < ccl_list_count) ccl_list[i].text = nullptr;
  }
}

// Items without a text go; the others keep their order.
void compact_list() {
  int kept = 0;
  for (int i = 0; i < ccl_list_count; ++i) {
    if (ccl_list[i].text) ccl_list[kept++] = ccl_list[i];
  }
  ccl_list_count = kept;
}

int show_choice_menu(platform::Window owner, platform::Point screen, int) {
  if (ccl_list_count == 0) return 0;
  choice_list_first_item();
  const platform::Menu popup = platform::create_popup_menu();
  struct submenu {
    platform::Menu menu;
    int entry;  // the entry's position in the pop-up
    int first;  // list index of its first item
    int count;
  };
  std::vector<submenu> submenus;
  for (int i = list_first_item; i < ccl_list_count;) {
    const item_look look = look_of(i);
    if (look.separator && platform::item_count(popup) > 0) platform::append_separator(popup);
    if (look.submenu > 0) {
      const platform::Menu sub = platform::create_popup_menu();
      submenus.push_back({sub, platform::item_count(popup), i + 1, std::min(look.submenu, ccl_list_count - i - 1)});
      platform::append_submenu(popup, sub, look.text, look.flags);
      i += look.submenu + 1;
      continue;
    }
    append_look(popup, i, look);
    ++i;
  }
  for (const submenu& s : submenus) {
    bool checked = false;
    for (int i = s.first; i < s.first + s.count; ++i) {
      const item_look look = look_of(i);
      if (look.separator && i > s.first) platform::append_separator(s.menu);
      append_look(s.menu, i, look);
      checked = checked || (look.flags & platform::item_checked);
    }
    if (checked) platform::check_item(popup, static_cast<std::uint32_t>(s.entry), platform::By::position, true);
  }
  const std::uint32_t chosen = platform::track_popup_menu(popup, owner, screen, false);
  platform::destroy_menu(popup);
  return static_cast<int>(chosen);
}

bool window_menu_active() {
  return (text_menu_active || sheet_menu_active || gfx_menu_window > 0) && ccl_list_count > 0;
}

bool window_menu_answer(std::string& answer) {
  const platform::Window owner = menu_owner();
  const int chosen = show_choice_menu(owner, platform::client_to_screen(owner, menu_point), 3);
  if (chosen <= 0) return false;
  answer = choice_command_text(chosen - 1 + list_first_item);
  return true;
}

bool cell_choice_wanted() {
  if (!text_event_running || ccl_list_count == 0) return false;
  int rows = 0;
  for (int i = choice_list_first_item(); i < ccl_list_count; ++i) {
    const char* text = ccl_list[i].text;
    const bool opens_submenu = text && text[0] == '$' && std::isdigit(static_cast<unsigned char>(text[1]));
    rows += opens_submenu ? std::atoi(text + 1) : 1;
  }
  return rows < most_cell_menu_rows;
}

bool cell_choice_answer(std::string& answer) {
  // The cell is detached while its level handles it, but it keeps its place on the screen.
  const text_area* area = area_record(current_cell.in_heading ? heading_area_number : level_area());
  const platform::Point at = cell_client_point(current_cell);
  const platform::Point screen = area && area->window ? platform::client_to_screen(area->window, at) : at;
  // The browse list's level asks in the preview window, which then owns the menu.
  const int owner_slot = active_area == list_window_slot ? preview_slot : command_slot;
  const int chosen = show_choice_menu(window_table[static_cast<std::size_t>(owner_slot)].window, screen, 1);
  if (chosen <= 0) return false;
  answer = choice_command_text(chosen - 1 + list_first_item);
  return true;
}

void do_window_menu_choice(int slot, int x, int y) {
  text_menu_active = 1;
  menu_point = {x, y};
  ccl_value chosen{};
  if (ccl_prompt_argument(descriptor_text_menu, chosen) != 0) {
    end_menu();
    return;
  }
  const int window = menu_text_window;
  const int w = chosen.value.i;
  switch (w) {
    case 0:
    case 1:
    case 2: report(print_text_window(window, 0, 0, w, nullptr)); break;
    case 12:
    case 13:
    case 14: report(print_text_window(window, 1, 1, w - 12, nullptr)); break;
    case 4:
    case 5: report(copy_text_window(window, 0, w - 4)); break;
    case 7:
    case 8: report(copy_text_window(window, 1, w - 7)); break;
    case 10:
    case 11: report(copy_text_window(window, 2, w - 10)); break;
    case 16:
    case 17: report(choose_selection_background(window, w)); break;
    case 19:
    case 20: report(choose_selection_text_color(window, w)); break;
    case 21: toggle_switch(pref_output_page_mode); break;
    case 22: toggle_switch(pref_output_log); break;
    case 23: toggle_switch(pref_output_echo); break;
    case 24: set_tool_strip(false); break;
    case 25: set_tool_strip(true); break;
    case 26: clear_text_window(); break;
    case 27: toggle_switch(pref_output_text); break;
    default: break;
  }
  if (slot != active_slot) activate_window_slot(slot);
  end_menu();
}

void do_sheet_menu_choice(int slot, int x, int y) {
  sheet_menu_active = 1;
  menu_point = {x, y};
  menu_slot = slot;
  ccl_value chosen{};
  if (ccl_prompt_argument(descriptor_sheet_menu, chosen) != 0) {
    if (!flag(flag_range_pick)) sheet_cursor_show(0);
    end_menu();
    return;
  }
  // Row commands reach the level at the main loop's next pass, on the picked range or the
  // current cell.
  static constexpr std::array<std::array<int, 2>, 17> actions = {{
      {13, 0},
      {14, 0},
      {15, 0},
      {1, 0},
      {1, 1},
      {2, 0},
      {12, 0},
      {16, 0},
      {20, 0},
      {20, 1},
      {21, 0},
      {17, 0},
      {18, 0},
      {23, 0},
      {23, 1},
      {23, 2},
      {23, 3},
  }};
  const int w = chosen.value.i;
  if (w >= 0 && w < static_cast<int>(actions.size())) request_cell_action(actions[w][0], actions[w][1]);
  end_menu();
}

void show_text_window_menu() {
  const int n = current_text_window == 2 ? 2 : 1;
  const text_area& a = text_areas[n];
  menu_text_window = n;
  const platform::Rect r = a.window ? platform::client_rect(a.window) : platform::Rect{};
  do_window_menu_choice(n, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

void register_popup_menu_builtins() {
  ccl_builtin_table[slot_text_menu_states] = text_window_menu_states;
  ccl_builtin_table[slot_sheet_menu_states] = sheet_menu_states;
}
