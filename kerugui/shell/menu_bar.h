#pragma once
// Menu bars and shortcuts built at run time from the menu lists of the definitions: each
// command item owns a menu command id whose text runs when the item is chosen or its
// shortcut pressed. Shortcuts are matched by the shell itself, not by the window system.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Menu.h"
#include "Platform/Messages.h"

// One shortcut record: key flags, virtual key and the command it stands for.
enum shortcut_flag : std::uint8_t {
  shortcut_virtual_key = 1,
  shortcut_no_invert = 2,
  shortcut_shift = 4,
  shortcut_control = 8,
  shortcut_alt = 16,
};
struct shortcut_record {
  std::uint8_t flags = 0;
  std::uint16_t key = 0;
  std::uint16_t command = 0;
  bool operator==(const shortcut_record&) const = default;
};

// A pop-up entry of a menu: where it sits and how many of its items are counted (both
// counts carry 64 so that their bit 64 tells "shown enabled" and "some item enabled").
struct submenu_record {
  platform::Menu parent;
  int position = 0;
  int parent_index = -1;
  std::uint8_t item_count = 64;
  std::uint8_t enabled_count = 64;
};

struct recent_file_slot {
  std::uint32_t id = 0;
  platform::Menu menu;
  std::string text;
  bool empty = true;  // its file name is empty: the item is shown greyed
};

// Entry i is the command text of menu command id i + 1.
extern std::vector<std::string> menu_command_table;
extern int menu_command_count;
extern platform::Menu frame_menu;
extern platform::Menu editor_menu;
extern std::vector<shortcut_record> frame_shortcuts;
extern std::vector<shortcut_record> editor_shortcuts;
// Editor shortcuts carry id - editor_menu_base + 1001, so every one of them is above 1000.
extern int editor_menu_base;
extern std::vector<submenu_record> submenu_table;
extern int top_submenu_count;
extern int window_menu_index;
extern std::vector<recent_file_slot> recent_file_slots;
extern int menu_bar_enabled;
extern int mdi_maximized_offset;

constexpr int recent_file_slot_count = 20;
constexpr int editor_shortcut_offset = 1001;

// The shortcut a text between "[" and "]" of a menu item name registers; nothing for texts
// that name no key ("Del", "F25").
std::optional<shortcut_record> parse_shortcut_text(std::string_view text);
// "Ctrl+Shift+S": shown after a tab in the item.
std::string shortcut_display_text(const shortcut_record& s);

// The frame's bar (list of message -97), the shortcut-only commands (-225) and the
// editor's bar (-170), built into the given frame; false when the frame's list is missing.
bool build_menu_bars(platform::Window frame, platform::Window editor);
// The editor's bar goes on the editor window, made after the bars were built.
void attach_editor_menu(platform::Window editor);
// After a recompile of the menu sources: both bars again (message -87 when the frame's
// list is gone, and the old menus stay).
void rebuild_menu_bar();
void build_menu(platform::Menu menu, int list, int parent, bool is_frame);
void add_shortcut_commands(int list);
void update_recent_file_menu(const char* file_name, int slot);

// 1 when the key message pressed a shortcut of the table (the key is consumed).
int match_shortcut(platform::Window w, const std::vector<shortcut_record>& table, const platform::Message& m);
// 1: greys and enables items and submenus from the availability rules (only when rule
// results may have changed); 0: greys the frame's menus while no command may be chosen.
void update_menu_states(int state);

// The command text of a menu command id (editor shortcut commands above 1000 included);
// null for an id that has none.
const char* menu_command_text(int id);
// The name the item of that id shows, as the user reads it ("Save as"); null for none.
const char* menu_item_name(int id);
// Runs the preset part of a menu or button text (from the keyword of message -238 up to
// its ";") as a line of its own before the command: what it would show is not shown, and
// the dialog request and the show switch are back as they were afterwards, even when the
// line fails. Returns the dialog request the part left, or no_preset_part.
constexpr int no_preset_part = -1;
int run_preset_part(const char* text);
// True while no menu command may start: a question waits for its answer or a command's
// argument sheet is open.
bool menu_commands_held();
// Hands a menu command text to the main loop as the next command line, its preset part run
// first; a caller that ran the part already passes what it left. False, after a beep, when
// no menu command may start.
constexpr int preset_not_run = -2;
// A failure of the command the text names is said under the item's name, where the user
// chose one, not under a command name the user never typed.
bool run_menu_command(const char* text, int preset_left = preset_not_run, const char* item_name = nullptr);
int needs_cell_commit(const char* text);

// The greying record of a menu item whose command has an availability rule.
struct menu_item_record {
  platform::Menu menu;
  std::uint32_t id = 0;
  int submenu = -1;
  std::uint8_t enabled = 1;
  std::uint8_t rule = 255;
};
extern std::vector<menu_item_record> menu_item_records;
// Stores the command text and the shown name of id and, for an item of a menu whose command
// has a rule, its greying record; returns the stored text.
const std::string& add_menu_command(platform::Menu menu, std::uint32_t id, int submenu, const std::string& text,
                                    const std::string& shown);

void reset_menus();
