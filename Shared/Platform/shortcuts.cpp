#include "Platform/Shortcuts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace platform {

namespace {

struct NamedKey {
  const char* name;
  std::uintptr_t key;
};

constexpr NamedKey named_keys[] = {
    {"Backspace", key_backspace}, {"Tab", key_tab},          {"Enter", key_enter},
    {"Esc", key_escape},          {"Escape", key_escape},    {"Space", key_space},
    {"PgUp", key_page_up},        {"PgDown", key_page_down}, {"End", key_end},
    {"Home", key_home},           {"Left", key_left},        {"Up", key_up},
    {"Right", key_right},         {"Down", key_down},        {"Ins", key_insert},
    {"Insert", key_insert},       {"Del", key_delete},       {"Delete", key_delete},
};

bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::uintptr_t> key_of(std::string_view name) {
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    return std::nullopt;
  }
  if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 12) return key_f1 + static_cast<std::uintptr_t>(n - 1);
    return std::nullopt;
  }
  for (const NamedKey& k : named_keys)
    if (same_text(name, k.name)) return k.key;
  return std::nullopt;
}

}  // namespace

std::optional<Shortcut> parse_shortcut(std::string_view text, std::uint32_t command) {
  Shortcut s;
  s.command = command;
  while (!text.empty()) {
    const std::size_t plus = text.find('+', 1);
    const std::string_view part = text.substr(0, plus);
    if (plus == std::string_view::npos) {
      const auto key = key_of(part);
      if (!key) return std::nullopt;
      s.key = *key;
      return s;
    }
    if (same_text(part, "Ctrl")) s.modifiers |= modifier_control;
    else if (same_text(part, "Shift")) s.modifiers |= modifier_shift;
    else if (same_text(part, "Alt")) s.modifiers |= modifier_alt;
    else return std::nullopt;
    text.remove_prefix(plus + 1);
  }
  return std::nullopt;
}

std::string shortcut_text(const Shortcut& s) {
  std::string text;
  if (s.modifiers & modifier_control) text += "Ctrl+";
  if (s.modifiers & modifier_shift) text += "Shift+";
  if (s.modifiers & modifier_alt) text += "Alt+";
  if (s.key >= key_f1 && s.key <= key_f12) {
    char name[4];
    std::snprintf(name, sizeof name, "F%d", static_cast<int>(s.key - key_f1 + 1));
    return text + name;
  }
  if ((s.key >= 'A' && s.key <= 'Z') || (s.key >= '0' && s.key <= '9')) return text + static_cast<char>(s.key);
  for (const NamedKey& k : named_keys)
    if (k.key == s.key) return text + k.name;
  return text;
}

std::optional<Shortcut> match_shortcut(const std::vector<Shortcut>& table, const Message& m) {
  if (m.code != msg_key_down && m.code != msg_system_key_down) return std::nullopt;
  const std::uint32_t held = m.modifiers & (modifier_shift | modifier_control | modifier_alt);
  for (const Shortcut& s : table)
    if (s.key == m.param && s.modifiers == held) return s;
  return std::nullopt;
}

}  // namespace platform
