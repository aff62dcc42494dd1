/*
 * Turns the definition lists into native menus for the frame and the editor, numbering the
 * commands of both bars from one counter. Each list is copied, its item names are split into
 * label, mnemonic and shortcut, and the command's text, name, shortcut and greying data are stored
 * in shared tables under its id, where later lookups find them. The order is fixed: frame bar,
 * shortcut-only commands, editor bar. A rebuild empties the tables first and numbers from 1 again,
 * so ids must not be kept across it.
 */
#include "shell/menu_bar.h"

#include <algorithm>
#include <cctype>

#include "base/base.h"
#include "ccl/ccl.h"
#include "shell/recent_file_item.h"
#include "shell/switch_preferences.h"
#include "shell/tool_buttons.h"
#include "textout/textout.h"

std::vector<std::string> menu_command_table;
// The name each item shows, as the user reads it: no mnemonic mark, shortcut or "...".
std::vector<std::string> menu_item_names;
// Also the last id given out: the next command takes this plus 1, and each stored command must
// raise it by exactly one.
int menu_command_count = 0;
platform::Menu frame_menu;
platform::Menu editor_menu;
std::vector<shortcut_record> frame_shortcuts;
std::vector<shortcut_record> editor_shortcuts;
// Id of the first command in the editor's bar; 0 until that bar gives one out.
int editor_menu_base = 0;
std::vector<submenu_record> submenu_table;
int top_submenu_count = 0;
// Index in submenu_table of the frame's top-level entry whose label equals the message_help text;
// -1 when there is none.
int window_menu_index = -1;
std::vector<recent_file_slot> recent_file_slots;
int menu_bar_enabled = 1;
int mdi_maximized_offset = 0;
std::vector<menu_item_record> menu_item_records;

namespace {

constexpr int message_frame_menu = -97;
constexpr const char* switch_menu_list = "$menu_window";
platform::Menu switch_menu_popup;
constexpr int message_editor_menu = -170;
constexpr int message_shortcut_list = -225;
constexpr int message_menu_missing = -87;
// The largest count that leaves the 64 mark intact: 64 + 63 = 127.
constexpr int counted_items = 63;

// Both windows outlive clear_menu_state, so that a rebuild can put the new bars on them.
platform::Window frame_window;
platform::Window editor_window;

// The parts of a menu list item's name.
struct item_name {
  std::string shown;
  std::string shortcut;
  bool separator_before = false;
  bool recent_slot = false;
};

// In a pull-down, "-x,Exit[Alt+F4]" gives a separator, the shortcut "Alt+F4" and the label
// "E&xit". On a bar a leading "-" is not a separator mark and stays in the name.
item_name parse_item_name(std::string name, bool pull_down) {
  item_name parsed;
  if (name.size() > 1 && name[0] == '-' && pull_down) {
    parsed.separator_before = true;
    name.erase(0, 1);
  }
  // A slot may follow its separator, as the recent lenses follow the file commands.
  parsed.recent_slot = !name.empty() && name[0] == '!';
  std::size_t end = name.size();
  // The bitmap between braces is the item's check-mark picture; no picture loader exists
  // for menus yet, so only the name is cut there.
  if (const std::size_t brace = name.find('{'); brace != std::string::npos) end = std::min(end, brace);
  // The whole name is searched, so a shortcut after a brace still counts, while the label ends at
  // whichever bracket comes first. Without a closing "]" the rest of the name is the shortcut.
  if (const std::size_t bracket = name.find('['); bracket != std::string::npos) {
    const std::size_t close = name.find(']', bracket);
    parsed.shortcut = name.substr(bracket + 1, close == std::string::npos ? std::string::npos : close - bracket - 1);
    end = std::min(end, bracket);
  }
  name.resize(end);
  if (name.size() > 2 && name[1] == ',') {
    const char mnemonic = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    name.erase(0, 2);
    // Letters are matched as the window system matches mnemonics: regardless of case.
    const auto at = std::find_if(name.begin(), name.end(), [mnemonic](char c) {
      return std::tolower(static_cast<unsigned char>(c)) == mnemonic;
    });
    // A mnemonic letter that does not occur in the label is dropped and the label shows no mark.
    if (at != name.end()) name.insert(at, '&');
  }
  parsed.shown = std::move(name);
  return parsed;
}

// A shown name as read, without the mnemonic mark.
std::string without_marks(std::string text) {
  std::erase(text, '&');
  return text;
}

// The text a slot shows: what update_recent_file_menu stored, or only its number.
std::vector<std::string> recent_texts(recent_file_slot_count);
// Kept in step with recent_texts. Both survive a rebuild, which fills the new items from them;
// only reset_menus empties them.
std::vector<bool> recent_empty(recent_file_slot_count, true);

// Editor ids are stored relative to editor_menu_base, which must be set by then: with base 200, id
// 205 is stored as 1006.
void register_shortcut(shortcut_record key, int id, bool is_frame) {
  if (is_frame) {
    key.command = static_cast<std::uint16_t>(id);
    frame_shortcuts.push_back(key);
  } else {
    key.command = static_cast<std::uint16_t>(id - editor_menu_base + editor_shortcut_offset);
    editor_shortcuts.push_back(key);
  }
}

struct list_entry {
  std::string name;
  std::string text;
};

// Returns copies because the loaded list sits in the shared ccl_list, which the next load uses
// again while build_menu works through nested lists. An entry without a text runs its name as the
// command.
std::vector<list_entry> load_entries(int list) {
  ccl_load_list(list);
  std::vector<list_entry> entries;
  for (int i = 0; i < ccl_list_count; ++i) {
    const char* name = ccl_list[i].name ? ccl_list[i].name : "";
    entries.push_back({name, ccl_list[i].text ? ccl_list[i].text : name});
  }
  return entries;
}

void clear_menu_state() {
  // A bar is taken off its window when one is known; otherwise it is destroyed directly.
  if (frame_menu && frame_window) platform::set_window_menu(frame_window, platform::no_menu);
  else if (frame_menu) platform::destroy_menu(frame_menu);
  if (editor_menu && editor_window) platform::set_window_menu(editor_window, platform::no_menu);
  else if (editor_menu) platform::destroy_menu(editor_menu);
  frame_menu = editor_menu = platform::no_menu;
  menu_command_count = 0;
  recent_file_slots.clear();
  submenu_table.clear();
  top_submenu_count = 0;
  window_menu_index = -1;
  switch_menu_popup = platform::no_menu;
  ccl_menus_stale = 1;
  menu_bar_enabled = 1;
  menu_command_table.clear();
  menu_item_names.clear();
  menu_item_records.clear();
  frame_shortcuts.clear();
  editor_shortcuts.clear();
  editor_menu_base = 0;
}

bool build_bars() {
  // Looked up before anything is cleared, so that a missing frame list leaves the existing menus
  // and tables as they were.
  const int frame_list = ccl_find_list(msg_text(message_frame_menu), 1);
  if (frame_list < 0) return false;
  clear_menu_state();
  frame_menu = platform::create_menu_bar();
  build_menu(frame_menu, frame_list, -1, true);
  if (frame_window) platform::set_window_menu(frame_window, frame_menu);
  if (const int shortcuts = ccl_find_list(msg_text(message_shortcut_list), 0); shortcuts >= 0) {
    add_shortcut_commands(shortcuts);
  }
  if (const int editor_list = ccl_find_list(msg_text(message_editor_menu), 1); editor_list >= 0) {
    editor_menu = platform::create_menu_bar();
    build_menu(editor_menu, editor_list, -1, false);
    if (editor_window) platform::set_window_menu(editor_window, editor_menu);
  }
  return true;
}

}  // namespace

// Ids start at 1, since id - 1 is the index. The returned reference holds only until the table
// grows or is cleared.
const std::string& add_menu_command(platform::Menu menu, std::uint32_t id, int submenu, const std::string& text,
                                    const std::string& shown) {
  if (menu_command_table.size() < id) menu_command_table.resize(id);
  if (menu_item_names.size() < id) menu_item_names.resize(id);
  std::string& stored = menu_command_table[id - 1];
  stored = text;
  std::string name = without_marks(shown);
  if (name.ends_with("...")) name.resize(name.size() - 3);
  menu_item_names[id - 1] = name;
  const int rule = ccl_command_line_rule(text.c_str());
  // Items passed with no_menu, such as shortcut-only commands and recent files, get no greying
  // record whatever their rule.
  if (menu && rule < ccl_no_rule) {
    menu_item_records.push_back({menu, id, submenu, 1, static_cast<std::uint8_t>(rule)});
  }
  return stored;
}

// Undoes the offset of register_shortcut: with base 200, 1006 becomes 1006 + 200 - 1001 = 205. The
// pointer is good only until the table changes.
const char* menu_command_text(int id) {
  if (id > 1000 && editor_menu_base > 0) id += editor_menu_base - editor_shortcut_offset;
  if (id < 1 || id > static_cast<int>(menu_command_table.size())) return nullptr;
  return menu_command_table[id - 1].c_str();
}

const char* menu_item_name(int id) {
  if (id > 1000 && editor_menu_base > 0) id += editor_menu_base - editor_shortcut_offset;
  if (id < 1 || id > static_cast<int>(menu_item_names.size())) return nullptr;
  return menu_item_names[id - 1].c_str();
}

// A parent of -1 means a bar; otherwise it is the popup's index in submenu_table. One level is
// filled completely before its popups, so the commands of a level have consecutive ids.
void build_menu(platform::Menu menu, int list, int parent, bool is_frame) {
  const std::vector<list_entry> entries = load_entries(list);
  if (parent >= 0) {
    // Five entries give 69, and 80 entries are capped at 127.
    submenu_table[parent].item_count =
        static_cast<std::uint8_t>(64 + std::min<int>(static_cast<int>(entries.size()), counted_items));
    submenu_table[parent].enabled_count = 64;
  }
  struct later_submenu {
    platform::Menu popup;
    int list;
    int index;
  };
  std::vector<later_submenu> later;
  int position = 0;
  for (const list_entry& entry : entries) {
    const item_name name = parse_item_name(entry.name, parent >= 0);
    if (name.separator_before) {
      platform::append_separator(menu);
      ++position;
    }
    if (!entry.text.empty() && entry.text[0] == '$') {
      const int sub = ccl_find_list(entry.text.c_str() + 1, 1);
      // An entry whose list does not exist is left out, but a separator it asked for has already
      // been added and counted.
      if (sub < 0) continue;
      const platform::Menu popup = platform::create_popup_menu();
      const int index = static_cast<int>(submenu_table.size());
      if (parent < 0 && is_frame && without_marks(name.shown) == without_marks(msg_text(message_help))) {
        window_menu_index = index;
      }
      platform::append_submenu(menu, popup, name.shown);
      // The switch items, which the text windows' system menus would carry, follow the
      // frame's window menu: this desktop gives child windows no menus of their own.
      if (parent < 0 && is_frame && entry.text == switch_menu_list) switch_menu_popup = popup;
      later.push_back({popup, sub, index});
      submenu_table.push_back({menu, position, parent});
      ++position;
      continue;
    }
    const int id = menu_command_count + 1;
    // Set at the first editor command at whatever depth, and before register_shortcut needs it.
    if (!is_frame && editor_menu_base == 0) editor_menu_base = id;
    std::string shown = name.shown;
    // A shortcut text that names no key is neither registered nor shown; the item itself still
    // appears.
    if (const auto key = parse_shortcut_text(name.shortcut); !name.shortcut.empty() && key) {
      register_shortcut(*key, id, is_frame);
      shown += "\t" + shortcut_display_text(*key);
    }
    if (name.recent_slot) {
      // A recent lens's item shows its file's name, which the command's report names.
      add_menu_command(platform::no_menu, id, parent, entry.text, "");
      ++menu_command_count;
      // Beyond 20 slots no item is added, yet the id and its command text stay taken.
      if (recent_file_slots.size() >= recent_file_slot_count) continue;
      const int slot = static_cast<int>(recent_file_slots.size());
      if (recent_texts[slot].empty()) recent_texts[slot] = recent_file_item_text(slot, "");
      recent_file_slots.push_back({static_cast<std::uint32_t>(id), menu, recent_texts[slot], recent_empty[slot]});
      platform::append_item(menu, id, recent_texts[slot], recent_empty[slot] ? std::uint32_t{platform::item_grey} : 0u);
    } else {
      // A text that begins with "@" is recorded under submenu 0 instead of the menu that holds the
      // item.
      const bool own_menu = entry.text.empty() || entry.text[0] != '@';
      add_menu_command(menu, id, own_menu ? parent : 0, entry.text, name.shown);
      ++menu_command_count;
      platform::append_item(menu, id, shown);
    }
    ++position;
  }
  if (parent < 0) top_submenu_count = static_cast<int>(submenu_table.size());
  // The popups' own entries join submenu_table only here, after the indexes of this level are
  // settled.
  for (const later_submenu& s : later) {
    build_menu(s.popup, s.list, s.index, is_frame);
    if (s.popup == switch_menu_popup) add_switch_menu_items(s.popup);
  }
}

// Entries that open a submenu or have no usable shortcut are skipped before an id is taken, so
// they leave no gap in the numbering. The keys go into the frame's table.
void add_shortcut_commands(int list) {
  for (const list_entry& entry : load_entries(list)) {
    if (!entry.text.empty() && entry.text[0] == '$') continue;
    const item_name name = parse_item_name(entry.name, false);
    if (name.shortcut.empty()) continue;
    const auto key = parse_shortcut_text(name.shortcut);
    if (!key) continue;
    const int id = menu_command_count + 1;
    register_shortcut(*key, id, true);
    add_menu_command(platform::no_menu, id, -1, entry.text, name.shown);
    ++menu_command_count;
  }
}

bool build_menu_bars(platform::Window frame, platform::Window editor) {
  frame_window = frame;
  editor_window = editor;
  return build_bars();
}

void attach_editor_menu(platform::Window editor) {
  editor_window = editor;
  if (editor_menu && editor_window) platform::set_window_menu(editor_window, editor_menu);
}

// Does nothing until a frame bar exists. Both checks come before build_bars clears the tables, so
// either failure shows its message and keeps the old menus.
void rebuild_menu_bar() {
  if (!frame_menu) return;
  if (ccl_find_list(msg_text(message_frame_menu), 1) < 0) {
    msg_box(message_menu_missing);
    return;
  }
  if (reset_list_buffer() != 0) {
    msg_box(status_no_room);
    return;
  }
  build_bars();
  rebuild_all_tool_buttons();
}

// The text is stored even when no menu has that slot yet, and build_menu picks it up later. A null
// name counts as an empty one and greys the item.
void update_recent_file_menu(const char* file_name, int slot) {
  if (slot < 0 || slot >= recent_file_slot_count) return;
  recent_texts[slot] = recent_file_item_text(slot, file_name ? file_name : "");
  recent_empty[slot] = !file_name || !*file_name;
  if (slot >= static_cast<int>(recent_file_slots.size())) return;
  recent_file_slot& s = recent_file_slots[slot];
  s.text = recent_texts[slot];
  s.empty = recent_empty[slot];
  platform::set_item_text(s.menu, s.id, platform::By::command, s.text);
  platform::enable_item(s.menu, s.id, platform::By::command, !s.empty);
}

void reset_menus() {
  // Must run before the windows are forgotten, since it takes the bars off them.
  clear_menu_state();
  frame_window = editor_window = platform::no_window;
  std::fill(recent_texts.begin(), recent_texts.end(), std::string());
  std::fill(recent_empty.begin(), recent_empty.end(), true);
  mdi_maximized_offset = 0;
}
