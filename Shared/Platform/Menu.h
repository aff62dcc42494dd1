// Menu bars and pop-up menus addressed by item id or by position. Item texts carry "&"
// before the mnemonic letter and the shortcut's text after a tab; the text is only shown:
// the program matches its own shortcut keys (Shortcuts.h). A chosen item arrives at the
// menu's window as msg_command with the item id; hovering over an item sends
// msg_menu_select, and a pop-up that closes sends it with id 0 and menu 0.
#pragma once

#include "Platform/DeviceContext.h"
#include "Platform/Geometry.h"
#include "Platform/Messages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Menu {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const Menu&) const = default;
};
constexpr Menu no_menu{};

enum MenuItemFlags : std::uint32_t {
  item_grey = 0x1,
  item_checked = 0x2,
};

// How an item is found: by its command id (searched through the submenus too, as a
// shortcut's command would be) or by its position in the given menu.
enum class By { command, position };

Menu create_menu_bar();
Menu create_popup_menu();
// Destroys the menu with its submenus.
bool destroy_menu(Menu m);
bool is_menu(Menu m);

bool append_item(Menu m, std::uint32_t id, const std::string& text, std::uint32_t flags = 0);
bool append_separator(Menu m);
// The submenu belongs to its parent from now on.
bool append_submenu(Menu parent, Menu submenu, const std::string& text, std::uint32_t flags = 0);
bool remove_item(Menu m, std::uint32_t which, By by);
int item_count(Menu m);  // separators count
Menu submenu_at(Menu m, int position);

struct MenuItemState {
  bool exists = false;
  bool grey = false;
  bool checked = false;
  bool separator = false;
  bool submenu = false;
  std::uint32_t id = 0;  // 0 for separators and submenu entries
};
MenuItemState item_state(Menu m, std::uint32_t which, By by);
// Each returns false when the item does not exist.
bool enable_item(Menu m, std::uint32_t which, By by, bool enable);
bool check_item(Menu m, std::uint32_t which, By by, bool check);
bool set_item_text(Menu m, std::uint32_t which, By by, const std::string& text);
// A picture shown beside the item in place of the check mark; an empty bitmap removes it.
bool set_item_bitmap(Menu m, std::uint32_t which, By by, const Bitmap& picture);
std::string item_text(Menu m, std::uint32_t which, By by);

// A menu described as data: an entry with a submenu is a submenu entry, an entry with
// an empty text and no id a separator, every other entry an item.
struct MenuEntry {
  MenuEntry() = default;  // a separator
  MenuEntry(std::string t, std::uint32_t item_id, std::uint32_t item_flags = 0)
      : text(std::move(t)), id(item_id), flags(item_flags) {}
  MenuEntry(std::string t, std::vector<MenuEntry> entries, std::uint32_t item_flags = 0)
      : text(std::move(t)), flags(item_flags), submenu(std::move(entries)) {}
  std::string text;
  std::uint32_t id = 0;
  std::uint32_t flags = 0;
  std::vector<MenuEntry> submenu;
};
Menu build_menu(const std::vector<MenuEntry>& entries, bool bar);

// The menu bar of a frame (style_mdi_frame) or of another top-level window, above its
// client area, which becomes that much smaller. Setting another bar destroys the one
// before; no_menu removes it. Child windows have no menu bar (false).
bool set_window_menu(Window w, Menu bar);
Menu window_menu(Window w);

// Shows the pop-up at a screen point and waits for the choice; returns the chosen id, 0
// when the menu was dismissed. With post_command the owner also gets msg_command.
// Headless, the choice comes from queue_popup_choice, else from the next scripted dialog
// answer (CommonDialogs.h), the item's shown text, with "/" between a submenu's name and
// its item ("Copy selection/Copy"); the menu and the choice are written to standard
// error. A choice that is not an enabled item of the menu, or none, dismisses it.
std::uint32_t track_popup_menu(Menu m, Window owner, Point screen, bool post_command);
void queue_popup_choice(std::uint32_t id);

}  // namespace platform
