#pragma once
// The right-button menus of the text windows and of the spreadsheet, shown as pop-up menus
// built from the current choice list: item markers, titles and "$n" submenus, the item
// states the two list sources (built-in slots 1 and 2) set, and what a chosen item does.

#include <initializer_list>
#include <string>

#include "Platform/Geometry.h"
#include "Platform/Messages.h"

// Client point of the window whose menu runs (its slot's window), set while one of the
// two window menus is asked.
extern platform::Point menu_point;
extern int text_menu_active;
extern int sheet_menu_active;
extern int menu_slot;
// The graphics window whose right-button menu is asked (0 none).
extern int gfx_menu_window;

// ccl_list as a pop-up menu at a screen point, owned by window: the chosen item's
// identifier (its position after a left-out title, + 1), 0 when none was chosen.
int show_choice_menu(platform::Window owner, platform::Point screen, int mode);

// While a window menu is asked: the chosen item's name, as typing it would answer the
// question, in answer; false when the menu was dismissed.
bool window_menu_active();
bool window_menu_answer(std::string& answer);

// A choice a cell's activation asks, in a list short enough for a menu (under 31 rows, a
// "$n" item counting n), is a pop-up menu at the cell: the chosen item's name in answer,
// false when the menu was dismissed. Longer lists go to the list window.
bool cell_choice_wanted();
bool cell_choice_answer(std::string& answer);

// The text-window menu of window slot `slot` opened at its client point (x, y), and the
// chosen item carried out on menu_text_window.
void do_window_menu_choice(int slot, int x, int y);
// The spreadsheet's menu, its item handed to the current level as a row command.
void do_sheet_menu_choice(int slot, int x, int y);
// The text-window menu from the keyboard or a command: at the middle of the current text
// window.
void show_text_window_menu();

// Built-in slots 1 and 2: the item lists of the two menus with their states.
void register_popup_menu_builtins();

// What the list sources do to ccl_list: a greyed item shows "This item is disabled" and
// cannot be chosen; a removed item goes when the list is compacted, the others keeping
// their order.
void grey_items(std::initializer_list<int> positions);
void remove_items(std::initializer_list<int> positions);
void compact_list();
