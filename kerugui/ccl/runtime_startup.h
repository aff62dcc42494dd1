#pragma once
// Starting the run time once the data folders are known: the up-to-date check of the
// private compiled files, the message file, the definitions, code and lists, and the
// extra items of the text windows' system menus.

#include <array>
#include <cstdint>
#include <string>

struct text_menu_item {
  std::int32_t code = 0;
  unsigned char checked = 0;
  std::string name;  // at most 15 characters
};

constexpr int text_menu_item_capacity = 6;
extern std::array<text_menu_item, text_menu_item_capacity> text_menu_items;
extern int text_menu_item_count;  // -1 until the first start-up has run

// Status of a failed start-up that the shell shows in its own box.
constexpr int startup_status_no_environment = -168;
constexpr int startup_status_no_file = -169;

// 0, -168 (no private folder) or -169 (a required file did not load). The main window
// is the shell's: create_main_window runs when given and create_window is set.
int ccl_startup(bool create_window, void (*create_main_window)() = nullptr);

// Marks the private compiled files out of date when the named private file is older than
// its public counterpart (or the alternative), or is not of this build.
void amo_check_current(const char* name, const char* alternative, const char* tag);

void ccl_reset_startup();
