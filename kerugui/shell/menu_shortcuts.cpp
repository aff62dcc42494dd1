#include <algorithm>

#include "Platform/Clipboard.h"
#include "Platform/Messages.h"
#include "ccl/ccl.h"
#include "shell/menu_bar.h"
#include "textout/textout.h"

namespace {

constexpr int first_function_key = 112;  // F1; Fn is 111 + n
constexpr int last_function_key = 111 + 24;
constexpr int notification_accelerator = 1;

bool upper_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

std::uint8_t modifier_of_first(char first, std::uint8_t shift, std::uint8_t control, std::uint8_t alt) {
  if (first == 'S') return shift;
  if (first == 'C') return control;
  if (first == 'A') return alt;
  return 0;
}

bool function_key(int key) { return key >= first_function_key && key <= last_function_key; }

// The modifiers a record asks for, as the three-key state it needs.
bool record_pressed(const shortcut_record& r, bool shift, bool control, bool alt) {
  const int mods = r.flags & (shortcut_shift | shortcut_control | shortcut_alt);
  if (function_key(r.key)) {
    if (mods == 0) return !shift && !control && !alt;
    if (mods == shortcut_control) return control && !shift && !alt;
    if (mods == shortcut_alt) return alt && !shift && !control;
    if (mods == shortcut_shift) return shift && !control && !alt;
    return false;
  }
  if (mods == shortcut_control) return control && !shift && !alt;
  if (mods == (shortcut_control | shortcut_shift)) return control && shift && !alt;
  if (mods == (shortcut_control | shortcut_alt)) return control && alt && !shift;
  return false;
}

// Greyed or refused: the clipboard keys still act on the command line's selection, every
// other key is swallowed.
void clipboard_key(int key) {
  if (!textout_hooks.command_edit_text || !textout_hooks.set_command_edit) return;
  int start = 0;
  int end = 0;
  std::string text = textout_hooks.command_edit_text(&start, &end);
  start = std::clamp(start, 0, static_cast<int>(text.size()));
  end = std::clamp(end, start, static_cast<int>(text.size()));
  if (key == 'C' || key == 'X') {
    if (start == end) return;
    platform::set_clipboard_text(text.substr(start, end - start));
    if (key == 'C') return;
    text.erase(start, end - start);
    textout_hooks.set_command_edit(text.c_str(), start, start);
  } else if (key == 'V') {
    const std::optional<std::string> pasted = platform::clipboard_text();
    if (!pasted) return;
    text.replace(start, end - start, *pasted);
    const int caret = start + static_cast<int>(pasted->size());
    textout_hooks.set_command_edit(text.c_str(), caret, caret);
  }
}

}  // namespace

std::optional<shortcut_record> parse_shortcut_text(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char first = text.front();
  const std::size_t f = text.rfind('F');
  if (f != std::string_view::npos && f + 1 < text.size() && digit(text[f + 1])) {
    int n = 0;
    for (std::size_t i = f + 1; i < text.size() && digit(text[i]) && n <= 24; ++i) n = n * 10 + (text[i] - '0');
    if (n >= 1 && n <= 24) {
      const std::uint8_t flags = shortcut_virtual_key | shortcut_no_invert |
                                 modifier_of_first(first, shortcut_shift, shortcut_control, shortcut_alt);
      return shortcut_record{flags, static_cast<std::uint16_t>(111 + n), 0};
    }
  }
  if (upper_letter(text.back()) && (first == 'C' || first == 'S' || first == 'A' || first == '^')) {
    const std::uint8_t flags = shortcut_virtual_key | shortcut_no_invert | shortcut_control |
                               modifier_of_first(first, shortcut_shift, 0, shortcut_alt);
    return shortcut_record{flags, static_cast<std::uint16_t>(text.back()), 0};
  }
  return std::nullopt;
}

std::string shortcut_display_text(const shortcut_record& s) {
  std::string text;
  if (s.flags & shortcut_control) text += "Ctrl+";
  if (s.flags & shortcut_shift) text += "Shift+";
  if (s.flags & shortcut_alt) text += "Alt+";
  if (function_key(s.key)) return text + "F" + std::to_string(s.key - 111);
  return text + static_cast<char>(s.key);
}

int match_shortcut(platform::Window w, const std::vector<shortcut_record>& table, const platform::Message& m) {
  if (m.code != platform::msg_key_down && m.code != platform::msg_system_key_down) return 0;
  if (table.empty() || table.front().command == 0) return 0;
  const bool shift = (m.modifiers & platform::modifier_shift) != 0;
  const bool control = (m.modifiers & platform::modifier_control) != 0;
  const bool alt = (m.modifiers & platform::modifier_alt) != 0;
  for (const shortcut_record& r : table) {
    if (r.command == 0) break;
    if (r.key != m.param || !record_pressed(r, shift, control, alt)) continue;
    const int id = r.command > 1000 ? r.command + editor_menu_base - editor_shortcut_offset : r.command;
    const platform::MenuItemState item = platform::item_state(platform::window_menu(w), id, platform::By::command);
    bool allowed = item.exists && !item.grey;
    if (!item.exists) {
      const char* text = menu_command_text(id);
      const int command = text ? ccl_find_command(text) : -1;
      allowed = command < 0 || ccl_check_rule(ccl_command_line_rule(text)) == 0;
    }
    if (allowed) {
      platform::send_message(w, platform::msg_command, r.command | (notification_accelerator << 16));
      return 1;
    }
    if (control && !shift && !alt) clipboard_key(static_cast<int>(m.param));
    return 1;
  }
  return 0;
}
