#include "shell/message_line.h"

#include <algorithm>
#include <cstdio>

#include "Platform/Application.h"
#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"
#include "Platform/MessageBox.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "shell/elided_path.h"
#include "shell/font_choice.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "shell/window_table.h"
#include "textout/textout.h"

int message_line_slot = 0;
std::string message_text_1;
std::string message_text_2;
int message_scroll = 0;
platform::Window message_scroll_bar;

namespace {

constexpr int message_warning_caption = -109;
constexpr int margin = 12;
constexpr int scroll_bar_id = 19;

// Where the message line may write: the room it was given, one text line high.
platform::Rect room;

platform::Font strip_font() { return control_font(); }
int thumb_width() { return platform::system_metric(platform::SystemMetric::scroll_bar_width); }
int line_height() { return strip_font().metrics().height; }
// The width a line may take before it scrolls.
int usable_width() { return room.width() - margin; }
int scrolling_width() { return usable_width() - 2 * thumb_width(); }

// Measured in the font the line is drawn in, which is the toolkit's own unless a control font
// was chosen: a text measured in another font may fit by its numbers and still be cut.
int drawn_width(const std::string& text) { return platform::control_text_width(window_table[0].message_line, text); }
bool wider_than(const std::string& line, int width) { return drawn_width(line) > width; }

// Each line from the scroll offset on, while the offset lies inside it. Unscrolled, a line
// that names a file and does not fit shows the file's whole name with its folders cut from
// the left; the scroll bar still reaches every character of the line.
std::string shown_text() {
  const auto from = [](const std::string& line) {
    if (message_scroll == 0 && wider_than(line, usable_width()))
      return elide_path_folder(line, scrolling_width(), drawn_width);
    return static_cast<std::size_t>(message_scroll) < line.size()
               ? line.substr(static_cast<std::size_t>(message_scroll))
               : std::string();
  };
  std::string text = from(message_text_1);
  if (!message_text_2.empty()) text += "\n" + from(message_text_2);
  return text;
}

// The bar spans the characters of the longer line: a bar with no range takes no clicks on
// its arrows.
void set_bar_position() {
  if (!message_scroll_bar) return;
  const int characters = static_cast<int>(std::max(message_text_1.size(), message_text_2.size()));
  platform::set_scroll_info(message_scroll_bar, {0, characters, 1, message_scroll});
}

void place_message_line(bool scrolls) {
  const platform::Window line = window_table[0].message_line;
  if (!line) return;
  const int lines = message_text_2.empty() ? 1 : 2;
  const int height = std::max(room.height(), lines * line_height() + 2);
  // Two rows are taller than the room of one: they rise from the strip's bottom edge, which
  // would cut the second row's lowest pixels (an underscore) away.
  int top = room.top;
  if (const platform::Window strip = platform::parent_window(line))
    top = std::max(0, std::min(top, platform::client_rect(strip).height() - height));
  const int bar = 2 * thumb_width() + 5;
  platform::move_window(line, {room.left, top, room.right - (scrolls ? bar : 0), top + height});
  if (!message_scroll_bar) return;
  platform::move_window(message_scroll_bar, {room.right - bar + 3, room.top, room.right, room.top + thumb_width()});
  if (scrolls) set_bar_position();
  platform::show_window(message_scroll_bar, scrolls ? platform::show_no_activate : platform::show_hide);
}

}  // namespace

void build_message_line(platform::Window strip, const platform::Rect& r) {
  room = r;
  platform::ControlSpec spec;
  spec.kind = platform::ControlKind::static_text;
  spec.parent = strip;
  spec.id = 1006;
  spec.rect = r;
  spec.style = platform::control_no_prefix;
  window_table[0].message_line = platform::create_control(spec);
  use_control_font(window_table[0].message_line);
  spec.kind = platform::ControlKind::horizontal_scroll_bar;
  spec.id = scroll_bar_id;
  spec.style = platform::control_hidden;
  message_scroll_bar = platform::create_control(spec);
}

void move_message_line(const platform::Rect& r) {
  room = r;
  place_message_line(wider_than(message_text_1, usable_width()) || wider_than(message_text_2, usable_width()));
  // A file's name cut to the old width is cut again to the new one.
  if (const platform::Window line = window_table[0].message_line; line && !message_text_1.empty())
    platform::set_control_text(line, shown_text());
}

void show_message_line(int kind, const char* given) {
  const std::string text = given ? given : "";
  int slot = message_line_slot;
  if (slot < 0 || slot >= window_slot_count || !window_table[static_cast<std::size_t>(slot)].shown) slot = 0;
  echo_message_text(text);
  window_table[static_cast<std::size_t>(slot)].message_line_shown = 1;
  // Headless, the line on the terminal is the whole of the message; a bell adds nothing.
  if ((kind == 1 || kind == 2) && !platform::is_headless()) platform::beep();
  if (kind == 2 && !pref_bool(pref_no_error_boxes)) {
    // Keys typed ahead must not answer the box.
    platform::poll_escape();
    const platform::BoxStyle style{platform::Buttons::ok, platform::Icon::warning, 0};
    platform::message_box(platform::no_window, text, msg_text(message_warning_caption), style);
    return;
  }
  // Headless, the terminal is where the message line is read.
  if (platform::is_headless()) std::fprintf(stderr, "%s\n", text.c_str());
  const std::size_t newline = text.find('\n');
  if (newline != std::string::npos && newline + 1 < text.size()) {
    message_text_1 = text.substr(0, newline);
    message_text_2 = text.substr(newline + 1);
  } else {
    message_text_1 = newline == std::string::npos ? text : text.substr(0, newline);
    message_text_2.clear();
  }
  message_scroll = 0;
  place_message_line(wider_than(message_text_1, usable_width()) || wider_than(message_text_2, usable_width()));
  if (const platform::Window line = window_table[0].message_line) platform::set_control_text(line, shown_text());
  message_line_slot = 0;
}

void clear_message_line(int slot) {
  if (slot < 0 || slot >= window_slot_count) return;
  window_slot& s = window_table[static_cast<std::size_t>(slot)];
  if (!s.message_line_shown) return;
  s.message_line_shown = 0;
  message_text_1.clear();
  message_text_2.clear();
  message_scroll = 0;
  place_message_line(false);
  if (s.message_line) platform::set_control_text(s.message_line, " ");
}

void scroll_message_line(std::uintptr_t code) {
  const int before = message_scroll;
  if (code == platform::scroll_line_up && message_scroll > 0) {
    --message_scroll;
  } else if (code == platform::scroll_line_down) {
    // On while the rest of either line is still wider than the space.
    const auto rest_wider = [](const std::string& line) {
      return static_cast<std::size_t>(message_scroll) < line.size() &&
             wider_than(line.substr(static_cast<std::size_t>(message_scroll)), scrolling_width());
    };
    if (rest_wider(message_text_1) || rest_wider(message_text_2)) ++message_scroll;
  }
  if (message_scroll == before) return;
  set_bar_position();
  if (const platform::Window line = window_table[0].message_line) platform::set_control_text(line, shown_text());
}

void reset_message_line() {
  message_line_slot = 0;
  message_text_1.clear();
  message_text_2.clear();
  message_scroll = 0;
  message_scroll_bar = platform::no_window;
  room = {};
}
