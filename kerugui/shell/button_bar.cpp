#include "shell/button_bar.h"

#include <cstring>
#include <new>
#include <string>

#include "Platform/Controls.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "shell/list_window.h"
#include "shell/menu_bar.h"
#include "shell/slot_windows.h"
#include "shell/tool_buttons.h"
#include "shell/window_popup_menus.h"
#include "textout/textout.h"

std::array<slot_button_bar, window_slot_count> button_bars;
int interaction_mode = 0;
platform::Window pressed_button_window;

namespace {

// The lists that choose the button sets of the frame, the current text window and the
// current graphics window are named by messages -235, -236 and -237.
constexpr int message_first_set_list = -235;
constexpr int set_list_count = 3;
// What a preset part leaves in dialog_once to have its command ask at the button.
constexpr unsigned char dialog_at_button = 2;

bool valid_slot(int slot) { return slot >= 0 && slot < window_slot_count; }

int reset_bar(slot_button_bar& bar) {
  for (int i = 0; i < bar.button_count && i < static_cast<int>(bar.buttons.size()); ++i) {
    button_item& item = bar.buttons[static_cast<std::size_t>(i)];
    if (!item.button) continue;
    platform::set_tooltip(item.button, "");
    platform::destroy_window(item.button);
    item.button = item.strip = platform::no_window;
    item.command_text = -1;
  }
  for (button_item& item : bar.buttons) item.command_number = -1;
  bar.button_count = 0;
  bar.button_text.clear();
  bar.button_text_next = 0;
  try {
    bar.button_text.resize(button_text_step);
  } catch (const std::bad_alloc&) {
    return status_no_room;
  }
  return 0;
}

int append(slot_button_bar& bar, platform::Window button, platform::Window strip, const char* text,
           int command_number) {
  const std::size_t length = std::strlen(text) + 1;
  try {
    if (bar.button_count >= static_cast<int>(bar.buttons.size()))
      bar.buttons.resize(bar.buttons.size() + button_records_step);
    while (bar.button_text_next + length > bar.button_text.size())
      bar.button_text.resize(bar.button_text.size() + button_text_step);
  } catch (const std::bad_alloc&) {
    return status_no_room;
  }
  std::memcpy(bar.button_text.data() + bar.button_text_next, text, length);
  button_item& item = bar.buttons[static_cast<std::size_t>(bar.button_count)];
  item.command_text = static_cast<int>(bar.button_text_next);
  bar.button_text_next += length;
  item.button = button;
  item.strip = strip;
  item.rule = static_cast<std::uint8_t>(ccl_command_line_rule(text));
  item.enabled = ccl_check_rule(item.rule) == 0 ? 1 : 0;
  item.command_number = command_number;
  ++bar.button_count;
  return 0;
}

bool slot_item(int slot, int index, ccl_slot_item_ref& out) {
  if (!valid_slot(slot)) return false;
  slot_button_bar& bar = button_bars[static_cast<std::size_t>(slot)];
  if (index < 0 || index >= bar.button_count) return false;
  button_item& item = bar.buttons[static_cast<std::size_t>(index)];
  out.window = item.button ? reinterpret_cast<void*>(item.button.id) : nullptr;
  out.last_enabled = &item.enabled;
  out.rule = item.rule;
  return true;
}

}  // namespace

int set_button_item(int mode, int slot, platform::Window button, platform::Window strip, const char* text,
                    int command_number) {
  if (!valid_slot(slot)) return 0;
  slot_button_bar& bar = button_bars[static_cast<std::size_t>(slot)];
  if (mode == -1) return reset_bar(bar);
  return append(bar, button, strip, text ? text : "", command_number);
}

const char* button_command_text(int slot, int index) {
  if (!valid_slot(slot)) return nullptr;
  const slot_button_bar& bar = button_bars[static_cast<std::size_t>(slot)];
  if (index < 0 || index >= bar.button_count) return nullptr;
  const int offset = bar.buttons[static_cast<std::size_t>(index)].command_text;
  return offset < 0 ? nullptr : bar.button_text.data() + offset;
}

void run_button_command(int slot, int id) {
  const int index = id - first_button_id;
  const char* text = button_command_text(slot, index);
  if (!text || !button_bars[static_cast<std::size_t>(slot)].buttons[static_cast<std::size_t>(index)].enabled) return;
  if (!run_menu_command(text)) return;
  ccl_dialog_mode = sheet_level > 0 ? 1 : 0;
}

int run_button_command_line(int slot, int id) {
  const int index = id - first_button_id;
  const char* text = button_command_text(slot, index);
  if (!text) return 0;
  const button_item& item = button_bars[static_cast<std::size_t>(slot)].buttons[static_cast<std::size_t>(index)];
  if (!item.enabled || menu_commands_held()) return 0;
  const int left = run_preset_part(text);
  if (left != dialog_at_button) return 0;
  run_menu_command(text, left);
  ccl_dialog_mode = sheet_level > 0 ? 1 : 0;
  interaction_mode = interaction_button_bar;
  pressed_button_window = item.button;
  const platform::Rect r = platform::window_rect(item.button);
  menu_point = {r.left, r.bottom};
  return id;
}

void release_pressed_button() {
  if (!pressed_button_window) return;
  // The button may have gone with its strip's rebuild, which the command itself can ask for.
  if (platform::is_window(pressed_button_window)) platform::invalidate(pressed_button_window);
  pressed_button_window = platform::no_window;
  if (const platform::Window line = command_line_control()) platform::set_focus(line);
}

void close_bar_question() {
  if (interaction_mode != interaction_button_bar && !pressed_button_window) return;
  release_pressed_button();
  interaction_mode = 0;
  ccl_dialog_once = 0;
}

namespace {

// 1, 2 or 3 for the list of messages -235 to -237 when it is the one loaded, else 0.
int loaded_set_list() {
  if (ccl_list_loaded < 0) return 0;
  for (int k = 0; k < set_list_count; ++k) {
    if (ccl_find_list(msg_text(message_first_set_list - k), 0) == ccl_list_loaded) return k + 1;
  }
  return 0;
}

}  // namespace

bool bar_question_wanted() {
  return interaction_mode == interaction_button_bar && ccl_list_count > 0 && loaded_set_list() > 0;
}

bool bar_question_answer(std::string& answer) {
  tool_slot_mark_items(loaded_set_list());
  const platform::Window strip = pressed_button_window && platform::is_window(pressed_button_window)
                                     ? platform::parent_window(pressed_button_window)
                                     : window_table[0].window;
  const int chosen = show_choice_menu(strip, platform::client_to_screen(strip, menu_point), 1);
  menu_point = {};
  if (chosen <= 0) return false;
  answer = choice_command_text(chosen - 1 + list_first_item);
  return true;
}

void refresh_button_states() {
  for (int slot = 0; slot < window_slot_count; ++slot) {
    if (slot > command_slot && slot < first_graphics_slot) continue;
    const slot_button_bar& bar = button_bars[static_cast<std::size_t>(slot)];
    for (int i = 0; i < bar.button_count; ++i) {
      unsigned char enabled = 0;
      if (!ccl_menu_item_state(slot, i, &enabled)) continue;
      const platform::Window button = bar.buttons[static_cast<std::size_t>(i)].button;
      platform::enable_window(button, enabled != 0);
      tool_button_state_changed(button, enabled != 0);
    }
  }
}

void install_button_bar() { ccl_host.window_slot_item = slot_item; }
