#pragma once
// Where an on/off preference takes effect in the shell.

#include <string>

#include "Platform/Menu.h"
#include "Platform/Messages.h"

// The log file asked for: the private folder's "<prefix>log.txt" unless changed.
extern std::string default_log_file_name;
// 1 once the log was opened in this run: opening it again appends.
extern int log_file_opened;

// Called after a switch preference was stored, with its kind of effect.
void apply_switch_preference(int preference, int kind, int value);
// An absolute name is used as it stands; any other is taken within the private folder.
std::string make_log_file_path(const std::string& name, const std::string& private_folder);

// The switch items of the frame's Window menu (the list of text-menu items: a name and
// its preference number), checked while their switch is on, at ids switch_item_base + entry.
constexpr int switch_item_base = 1023;
void add_switch_menu_items(platform::Menu menu);
// Flips the switch of an entry through the preference setter, its check mark following.
void toggle_switch_entry(int entry);
// A menu command id of a switch item toggles it: true when id was one.
bool run_switch_menu_item(int id);
// The entry of the preference takes the state and its item the check mark, unless the
// guard says the toggle itself is setting the preference.
void set_switch_menu_checks(int guard, int preference, int state);

// The frame's status bar, shown while Show_status_bar is on.
void show_status_bar();

void reset_switch_preferences();
