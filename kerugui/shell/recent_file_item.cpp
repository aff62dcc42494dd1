#include "shell/recent_file_item.h"

#include "ccl/ccl.h"

namespace {

// Wide enough for a lens's folder and name, narrow enough to leave the menu on the screen.
constexpr std::size_t shown_name_limit = 72;
constexpr std::string_view cut_mark = "...";

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string shown_name(std::string_view name) {
  std::string shown = shown_text(name);
  if (shown.size() <= shown_name_limit) return shown;
  // Each byte shows as one character or more: no tail longer than the room fits.
  const std::size_t room = shown_name_limit - cut_mark.size();
  std::size_t start = name.size() > room ? name.size() - room : 0;
  while (start < name.size() && (is_continuation_byte(name[start]) || shown_text(name.substr(start)).size() > room))
    ++start;
  const std::size_t folder = name.find('/', start);
  return std::string(cut_mark) + shown_text(name.substr(folder == std::string_view::npos ? start : folder));
}

}  // namespace

std::string recent_file_item_text(int slot, std::string_view file_name) {
  std::string text = "&" + std::to_string(slot + 1) + " ";
  for (const char c : shown_name(file_name)) {
    if (c == '&') text += '&';
    text += c;
  }
  return text;
}
