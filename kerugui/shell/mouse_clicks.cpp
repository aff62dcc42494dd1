// Headless sessions use the mouse through lines such as "Shift cell 3 1" or "window 3 500
// 10": the words name the button (or a wheel notch), the keys held and a point, given as a
// character cell of the spreadsheet (its scrolling rows or its heading lines), of the browse
// list or of the preview window's sheet pane, or as client pixels of a window slot. The press and release reach the
// program the way the hand's would.

#include <optional>
#include <sstream>
#include <vector>

#include "Platform/MouseInput.h"
#include "Platform/Window.h"
#include "shell/shell_windows.h"
#include "shell/window_table.h"
#include "textout/textout_windows.h"

namespace {

struct mouse_point {
  platform::Window window;
  platform::Point at;
};

// The middle of the character at 1-based row and column of an area's shown lines.
std::optional<mouse_point> cell_point(const text_area& a, platform::Window window, int row, int column) {
  if (!window || row < 1 || column < 1 || column - 1 < a.first_column) return std::nullopt;
  const int x = a.left_margin + (column - 1 - a.first_column) * a.char_width + a.char_width / 2;
  const int y = a.top_margin + (row - 1) * a.row_height + a.char_height / 2;
  return mouse_point{window, {x, y}};
}

// "cell ROW COLUMN", "heading ROW COLUMN", "list ROW COLUMN" (the preview window's browse
// list), "pane ROW COLUMN" (its sheet pane) or "window SLOT X Y" from the stream.
std::optional<mouse_point> read_point(std::istringstream& in, const std::string& kind) {
  int a = 0, b = 0, c = 0;
  if (kind == "window") {
    if (!(in >> a >> b >> c) || a < 0 || a >= static_cast<int>(window_table.size())) return std::nullopt;
    const window_slot& s = window_table[static_cast<size_t>(a)];
    // The frame's client begins below its menu bar, with its button strip.
    if (a == 0 && s.strip_window && s.strip_height > 0 && c < s.strip_height)
      return mouse_point{s.strip_window, {b, c}};
    return mouse_point{s.window, {b, c}};
  }
  if (!(in >> a >> b)) return std::nullopt;
  const platform::Window sheet = text_areas[3].window;
  if (kind == "cell") return cell_point(text_areas[3], sheet, a, b);
  if (kind == "heading") return cell_point(heading_area, sheet, a, b);
  if (kind == "list") return cell_point(text_areas[0], text_areas[0].window, a, b);
  if (kind == "pane") return cell_point(text_areas[4], text_areas[4].window, a, b);
  return std::nullopt;
}

bool send(const mouse_point& p, platform::MouseAction action, platform::MouseButton button, std::uint32_t modifiers) {
  return platform::send_mouse(p.window, p.at, action, button, modifiers);
}

}  // namespace

bool use_mouse(const std::string& words, bool drag) {
  std::istringstream in(words);
  std::uint32_t modifiers = 0;
  platform::MouseButton button = platform::MouseButton::left;
  bool twice = false;
  bool held = false;
  std::optional<platform::MouseAction> wheel;
  std::vector<mouse_point> points;
  for (std::string word; in >> word;) {
    if (word == "Shift") modifiers |= platform::modifier_shift;
    else if (word == "Ctrl") modifiers |= platform::modifier_control;
    else if (word == "right") button = platform::MouseButton::right;
    else if (word == "double") twice = true;
    else if (word == "held") held = true;
    else if (word == "wheel-up") wheel = platform::MouseAction::wheel_up;
    else if (word == "wheel-down") wheel = platform::MouseAction::wheel_down;
    else if (const auto p = read_point(in, word)) points.push_back(*p);
    else return false;
  }
  using platform::MouseAction;
  if (points.size() != (drag ? 2u : 1u)) return false;
  const mouse_point& from = points.front();
  const mouse_point& to = points.back();
  if (wheel) return send(from, *wheel, button, modifiers);
  bool sent = send(from, MouseAction::press, button, modifiers);
  if (drag) sent = sent && send(to, MouseAction::move, button, modifiers);
  // A held drag keeps the button down: the next click's release lets it go.
  if (!(drag && held)) sent = sent && send(to, MouseAction::release, button, modifiers);
  // The second click of a pair, as the desktop reports it.
  if (twice)
    sent = sent && send(from, MouseAction::double_click, button, modifiers) &&
           send(from, MouseAction::release, button, modifiers);
  return sent;
}
