// What the text windows' pop-up menu does to a window's lines: copying them (as printed or
// with every printed number at full precision), colouring the selected lines, closing one
// of the two windows, and putting a text on the clipboard.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Clipboard.h"
#include "Platform/CommonDialogs.h"
#include "base/base.h"
#include "textout/text_area.h"
#include "textout/textout.h"
#include "textout/textout_state.h"

int menu_text_window = 0;

namespace {

constexpr int message_copied = -160;
constexpr int message_no_other_window = -118;
constexpr int skip_bit = 0x8000;
constexpr int link_bit = 0x4000;
constexpr platform::Colour window_colour = platform::rgb(255, 255, 255);
constexpr platform::Colour window_text_colour = platform::rgb(0, 0, 0);

// Kept for the run, as the colour dialog's own custom colours would be.
std::array<platform::Colour, 16> custom_backgrounds{};
std::array<platform::Colour, 16> custom_texts{};

int ring(const text_area& a, int slot) { return ((slot % a.capacity) + a.capacity) % a.capacity; }

bool window_shown(int n) { return !textout_hooks.window_shown || textout_hooks.window_shown(n); }

// A line with each recorded number that a field covers in its stored value at full
// precision; link fields and skipped fields keep their characters.
std::string full_precision_line(text_area& a, int n, int slot) {
  const std::string text = a.line(slot);
  const unsigned char* map = a.field_map(slot);
  std::string out;
  std::size_t column = 0;
  while (column < text.size()) {
    bool replaced = false;
    for (int k = 0; k + field_descriptor_bytes <= map[0]; k += field_descriptor_bytes) {
      const unsigned char* d = map + 1 + k;
      const int code = d[0] << 8 | d[1];
      const int id = d[2] << 8 | d[3];
      if (code & skip_bit || column < d[4] || column >= d[5]) continue;
      if (code & link_bit) break;
      out += format_number(text_window_value(n, code - 1, id), 2, 0);
      column = d[5];
      replaced = true;
      break;
    }
    if (!replaced) out += text[column++];
  }
  return out;
}

// Window n (0 the one the menu last acted on, else 1) becomes the current text window.
int take_window(int n) {
  if (n == 0) n = menu_text_window != 0 ? menu_text_window : 1;
  if (n != current_text_window) select_text_window(n);
  menu_text_window = n;
  return n;
}

// Every selected line of window n gets the colour (a chosen one, or the window's own when
// reset); the selection then goes.
int colour_selection(int n, bool reset, bool background) {
  n = take_window(n);
  text_area& a = text_areas[n];
  if (a.sel_anchor < 0 || a.sel_end < 0 || a.capacity <= 0) return 0;
  const platform::Colour own = background ? window_colour : window_text_colour;
  platform::Colour colour = own;
  if (!reset) {
    const std::optional<platform::Colour> chosen =
        platform::colour_dialog(platform::no_window, own, background ? custom_backgrounds : custom_texts);
    if (!chosen) return 0;
    colour = *chosen;
  }
  std::vector<platform::Colour>& colours = background ? a.backgrounds : a.foregrounds;
  for (const int slot : text_window_line_slots(a, 2)) {
    if (slot < static_cast<int>(colours.size())) colours[slot] = colour;
  }
  clear_text_selection();
  return 0;
}

}  // namespace

std::vector<int> text_window_line_slots(const text_area& a, int what) {
  if (a.capacity <= 0) return {};
  int first = 0;
  int count = a.line_count;
  if (what == 1) {
    count = lines_from_top(a);
    first = ring(a, a.top_line - a.first_line);
  } else if (what == 2) {
    if (a.sel_anchor < 0 || a.sel_end < 0) return {};
    const int p = ring(a, a.sel_anchor - a.first_line);
    const int q = ring(a, a.sel_end - a.first_line);
    first = std::min(p, q);
    count = std::min(std::max(p, q), a.line_count - 1) - first + 1;
  }
  std::vector<int> slots;
  for (int k = 0; k < count; ++k) slots.push_back(ring(a, a.first_line + first + k));
  return slots;
}

int copy_text_to_clipboard(const std::string& text) {
  platform::set_clipboard_text(text);
  return 0;
}

int copy_text_window(int n, int what, int full_precision) {
  if (n == 0) n = last_text_window;
  text_area* a = area_record(n);
  if (!a || (n != 1 && n != 2) || !window_shown(n) || a->line_count == 0 || a->capacity <= 0) return 0;
  // Only the window last made current copies its last output or its selection.
  const std::vector<int> slots = text_window_line_slots(*a, n == last_text_window ? what : 0);
  if (slots.empty()) return 0;
  std::string text;
  for (const int slot : slots)
    text += (full_precision ? full_precision_line(*a, n, slot) : std::string(a->line(slot))) + "\r\n";
  copy_text_to_clipboard(text);
  msg_box(message_copied, {text_window_name(n)});
  return 0;
}

int close_text_window(int n) {
  if (n == 0) n = menu_text_window != 0 ? menu_text_window : current_text_window;
  if ((n != 1 && n != 2) || !window_shown(n)) return 0;
  const int other = n == 1 ? 2 : 1;
  if (!window_shown(other)) return message_no_other_window;
  if (textout_hooks.hide_window_slot) textout_hooks.hide_window_slot(n);
  text_area& a = text_areas[n];
  if (!a.texts.empty()) a.line(0)[0] = '\0';
  if (!a.field_maps.empty()) a.field_map(0)[0] = 0;
  a.line_count = a.first_line = a.top_line = a.widest_line = 0;
  a.sel_anchor = a.sel_end = -1;
  if (textout_hooks.set_window_slot_title) textout_hooks.set_window_slot_title(n, "");
  update_scroll_bars(n);
  if (n == current_text_window) {
    select_text_window(other);
    menu_text_window = other;
  }
  return 0;
}

int choose_selection_background(int n, int item) { return colour_selection(n, item == 16, true); }

int choose_selection_text_color(int n, int item) { return colour_selection(n, item == 19, false); }

void clear_text_selection() {
  if (output_window != 1 && output_window != 2) return;
  const int n = output_window;
  if (n != current_text_window) select_text_window(n);
  text_area& a = text_areas[n];
  if (a.sel_anchor < 0 && a.sel_end < 0) return;
  a.sel_anchor = a.sel_end = -1;
  ccl_flag_clear(flag_text_has_selection);
  if (a.line_count > 0) ccl_flag_set(flag_text_has_lines);
  if (a.window == platform::no_window || a.line_count == 0) return;
  select_text_area(n);
  repaint_area_rows(a.top_line, 0, 0, 1);
}
