// The internal text editor's commands (undo, the clipboard, running the selection, find,
// replace, go to line, select all) and the opening of the text editor the user chose.

#include "shell/editor_commands.h"
#include "shell/program_approval.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Clipboard.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/MessageBox.h"
#include "Platform/Process.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/textout.h"

int run_editor_selection = 0;

namespace {

constexpr int slot_editor = 15;
constexpr int message_not_found = -102;
constexpr int message_too_few_lines = -113;
constexpr int message_no_editor = -226;
constexpr int message_editor_not_allowed = -3945;
constexpr std::size_t kept_text_limit = 79;
constexpr int field_limit = 80;
constexpr int dialog_offset = 50;
enum field_id { field_find = 1006, field_replace = 1007, button_replace_all = 1008, field_line = 1009 };

std::string find_text;
std::string replace_text;
bool replace_all_pending = false;

platform::Window editor_control() { return window_table[editor_slot].child_window; }

// Edit positions count characters, and one beyond the basic plane twice; the texts here
// are UTF-8.
int character_index(const std::string& text, std::size_t byte) {
  int count = 0;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) ++count;
    if (c >= 0xF0) ++count;
  }
  return count;
}

std::size_t byte_index(const std::string& text, int characters) {
  std::size_t i = 0;
  for (int count = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;
    if (count >= characters) break;
    count += c >= 0xF0 ? 2 : 1;
  }
  return i;
}

std::string kept(const std::string& field) { return field.substr(0, std::min(field.size(), kept_text_limit)); }

// The dialogs open beside the editor's top-left corner, with the first field's text
// selected for typing over.
void open_beside_editor(platform::Window dialog, int first_field) {
  if (const platform::Window editor = window_table[editor_slot].window) {
    const platform::Rect e = platform::window_rect(editor);
    const platform::Rect d = platform::window_rect(dialog);
    const int x = e.left + dialog_offset;
    const int y = e.top + dialog_offset;
    platform::move_window(dialog, {x, y, x + d.width(), y + d.height()});
  }
  for (const int id : {field_find, field_replace, field_line}) {
    if (const platform::Window field = platform::control_of(dialog, id)) platform::set_edit_limit(field, field_limit);
  }
  if (const platform::Window first = platform::control_of(dialog, first_field)) {
    platform::set_focus(first);
    platform::set_edit_selection(first, 0, -1);
  }
}

platform::DialogTemplate search_dialog(bool replace) {
  using platform::ControlKind;
  platform::DialogTemplate t;
  t.title = replace ? "Replace Text" : "Find Text";
  const int bottom = replace ? 70 : 52;
  t.rect = {0, 0, 220, bottom};
  t.items = {{ControlKind::static_text, 0, "Find what:", {7, 9, 55, 19}},
             {ControlKind::edit, field_find, "", {58, 7, 212, 19}, platform::control_border}};
  if (replace) {
    t.items.push_back({ControlKind::static_text, 0, "Replace with:", {7, 27, 55, 37}});
    t.items.push_back({ControlKind::edit, field_replace, "", {58, 25, 212, 37}, platform::control_border});
    t.items.push_back({ControlKind::push_button, button_replace_all, "Replace &all", {7, bottom - 22, 67, bottom - 8}});
  }
  t.items.push_back({ControlKind::default_button, platform::id_ok, "OK", {104, bottom - 22, 154, bottom - 8}});
  t.items.push_back({ControlKind::push_button, platform::id_cancel, "Cancel", {160, bottom - 22, 210, bottom - 8}});
  return t;
}

// 1 after OK or Replace all (the fields kept), 0 after Cancel, -1 when it could not be shown.
int run_search_dialog(bool replace) {
  return platform::run_dialog(
      search_dialog(replace), platform::no_window,
      [replace](platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t) -> std::intptr_t {
        if (code == platform::msg_init_dialog) {
          platform::set_item_text(w, field_find, find_text);
          if (replace) platform::set_item_text(w, field_replace, replace_text);
          open_beside_editor(w, field_find);
          return 0;
        }
        if (code != platform::msg_command) return 0;
        const int id = platform::low_word(param);
        if (id == platform::id_ok || id == button_replace_all) {
          find_text = kept(platform::item_text(w, field_find));
          if (replace) replace_text = kept(platform::item_text(w, field_replace));
          replace_all_pending = id == button_replace_all;
          platform::end_dialog(w, 1);
          return 1;
        }
        if (id == platform::id_cancel) {
          platform::end_dialog(w, 0);
          return 1;
        }
        return 0;
      });
}

// The line number asked for; 0 for Cancel (and for line 0), -1 when it could not be shown.
int run_goto_dialog() {
  using platform::ControlKind;
  platform::DialogTemplate t;
  t.title = "Go to Line";
  t.rect = {0, 0, 150, 52};
  t.items = {{ControlKind::static_text, 0, "Go to line:", {7, 9, 50, 19}},
             {ControlKind::edit, field_line, "", {54, 7, 142, 19}, platform::control_border},
             {ControlKind::default_button, platform::id_ok, "OK", {34, 30, 84, 44}},
             {ControlKind::push_button, platform::id_cancel, "Cancel", {90, 30, 140, 44}}};
  return platform::run_dialog(
      t, platform::no_window,
      [](platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t) -> std::intptr_t {
        if (code == platform::msg_init_dialog) {
          open_beside_editor(w, field_line);
          return 0;
        }
        if (code != platform::msg_command) return 0;
        const int id = platform::low_word(param);
        if (id == platform::id_ok) {
          const std::string field = platform::item_text(w, field_line);
          const std::optional<long> n = platform::item_integer(w, field_line);
          // Only an unsigned decimal number closes the dialog.
          if (!n || *n < 0 || *n > 0x7fffffff || field.find_first_of("+-") != std::string::npos) {
            platform::beep();
            return 1;
          }
          platform::end_dialog(w, static_cast<int>(*n));
          return 1;
        }
        if (id == platform::id_cancel) {
          platform::end_dialog(w, 0);
          return 1;
        }
        return 0;
      });
}

// Find (replace false) or replace from the selection: the first exact match of find_text
// from its end (find) or start (replace) on. Replace all goes on after each inserted text,
// so a replacement that holds the searched text cannot loop.
int find_or_replace(bool replace, bool ask) {
  replace_all_pending = false;
  if (ask) {
    const int answer = run_search_dialog(replace);
    if (answer < 0) platform::beep();
    if (answer <= 0) return 0;
  }
  const platform::Window edit = editor_control();
  if (!edit) return 0;
  const std::pair<int, int> selection = platform::edit_selection(edit);
  int from = replace ? selection.first : selection.second;
  bool found = false;
  for (;;) {
    const std::string text = platform::control_text(edit);
    const std::size_t hit = find_text.empty() ? std::string::npos : text.find(find_text, byte_index(text, from));
    if (hit == std::string::npos) break;
    found = true;
    const int start = character_index(text, hit);
    platform::set_edit_selection(edit, start, character_index(text, hit + find_text.size()));
    if (!replace) break;
    platform::replace_edit_selection(edit, replace_text);
    from = start + character_index(replace_text, replace_text.size());
    platform::set_edit_selection(edit, from, from);
    if (!replace_all_pending) break;
  }
  platform::scroll_edit_caret_line_to_top(edit);
  platform::set_focus(edit);
  return found ? 0 : message_not_found;
}

int go_to_line() {
  const int line = run_goto_dialog();
  if (line < 0) platform::beep();
  const platform::Window edit = editor_control();
  if (line <= 0 || !edit) return 0;
  const std::string text = platform::control_text(edit);
  std::size_t start = 0;
  int passed = 0;
  while (passed < line - 1) {
    const std::size_t feed = text.find('\n', start);
    if (feed == std::string::npos) break;
    start = feed + 1;
    ++passed;
  }
  if (passed < line - 1) {
    const int lines = passed + (start < text.size() ? 1 : 0);
    msg_box(message_too_few_lines, {lines});
    return 0;
  }
  const int caret = character_index(text, start);
  platform::set_edit_selection(edit, caret, caret);
  platform::scroll_edit_caret_line_to_top(edit);
  platform::set_focus(edit);
  return 0;
}

std::string selected_text(platform::Window edit) {
  const std::string text = platform::control_text(edit);
  const std::pair<int, int> s = platform::edit_selection(edit);
  const std::size_t a = byte_index(text, s.first);
  return text.substr(a, byte_index(text, s.second) - a);
}

int editor_commands() {
  const platform::Window edit = editor_control();
  if (!edit) return 0;
  switch (ccl_command) {
    case 15: platform::undo_edit(edit); break;
    case 16: platform::set_clipboard_text(selected_text(edit)); break;
    case 17:
      platform::set_clipboard_text(selected_text(edit));
      platform::replace_edit_selection(edit, "");
      break;
    case 18: platform::replace_edit_selection(edit, ""); break;
    case 19:
      if (const std::optional<std::string> text = platform::clipboard_text())
        platform::replace_edit_selection(edit, *text);
      break;
    case 20: run_editor_selection = 1; break;
    case 21:
    case 22:
    case 24:
    case 25: return find_or_replace(ccl_command == 22 || ccl_command == 25, ccl_command <= 22);
    case 23: return go_to_line();
    case 26: platform::set_edit_selection(edit, 0, -1); break;
    default: return 0;
  }
  platform::set_focus(edit);
  return 0;
}

// A command line's words: blanks part them, double quotes hold blanks inside one.
std::vector<std::string> command_words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool any = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

bool start_detached(const std::string& line) {
  std::vector<std::string> words = command_words(line);
  if (words.empty()) return false;
  const std::string program = words.front();
  words.erase(words.begin());
  return platform::spawn_program(program, words).started();
}

void open_internal_editor() {
  if (window_slot_shown(editor_slot)) {
    activate_window_slot(editor_slot);
    return;
  }
  if (const platform::Window edit = editor_control()) platform::clear_edit_undo(edit);
  show_window_slot(1, editor_slot);
}

}  // namespace

std::string editor_selected_text() {
  const platform::Window edit = editor_control();
  return edit ? selected_text(edit) : std::string();
}

int open_text_editor() {
  const char* chosen = pref_string(pref_text_editor);
  const std::string line = chosen ? chosen : "";
  if (line.find_first_not_of(" \t") == std::string::npos) {
    open_internal_editor();
    return 0;
  }
  if (!program_setting_allowed(pref_text_editor, line)) {
    open_internal_editor();
    msg_format(message_editor_not_allowed, {line});
    return status_prepared;
  }
  if (start_detached(line)) return 0;
  open_internal_editor();
  msg_format(message_no_editor, {line});
  return status_prepared;
}

void register_editor_builtins() { ccl_builtin_table[slot_editor] = editor_commands; }
