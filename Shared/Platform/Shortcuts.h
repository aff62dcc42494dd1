// Shortcut keys matched by the program itself: a table of records, each a key with the
// modifiers that must be held and the command it stands for. Key messages carry the
// modifiers held when they were made; a shortcut matches when exactly its modifiers are.
#pragma once

#include "Platform/Messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Shortcut {
  std::uint32_t modifiers = 0;  // Modifiers
  std::uintptr_t key = 0;       // Key: letters and digits are their upper-case codes
  std::uint32_t command = 0;
  bool operator==(const Shortcut&) const = default;
};

// "Ctrl+Q", "Ctrl+Shift+S", "Alt+F4", "F5", "Shift+Del": modifier names in any order and
// letter case, then one key; nothing when the text names no key.
std::optional<Shortcut> parse_shortcut(std::string_view text, std::uint32_t command = 0);
// The text shown after a tab in a menu item: "Ctrl+Shift+S".
std::string shortcut_text(const Shortcut& s);

// The first shortcut of the table that a key-down (or, with Alt, system key-down) message
// presses; nothing for any other message.
std::optional<Shortcut> match_shortcut(const std::vector<Shortcut>& table, const Message& m);

}  // namespace platform
