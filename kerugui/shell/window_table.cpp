#include "shell/window_table.h"

#include <cstring>

#include "Platform/Application.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "base/base.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "shell/window_placement.h"

std::array<window_slot, window_slot_count> window_table;

namespace {

constexpr int placement_values = 7;

bool valid(int slot) { return slot >= 0 && slot < window_slot_count; }

bool has_graphics_record(int slot) { return slot >= first_graphics_slot && slot <= last_graphics_slot; }

std::int32_t tool_word(const window_slot& s, int k) {
  std::int32_t word = 0;
  std::memcpy(&word, s.tool_slots.data() + 4 * k, sizeof word);
  return word;
}

}  // namespace

int window_slot_shown(int slot) { return valid(slot) ? window_table[static_cast<size_t>(slot)].shown : 0; }

int window_slot_exists(int slot) {
  return valid(slot) && window_table[static_cast<size_t>(slot)].window != platform::no_window ? 1 : 0;
}

void set_window_slot_title_text(int slot, const std::string& text) {
  if (!valid(slot)) return;
  window_table[static_cast<size_t>(slot)].title = text.substr(0, window_title_limit - 1);
}

int window_slot_byte(int slot, int i) {
  if (!valid(slot) || i < 0 || i > 7) return 0;
  return window_table[static_cast<size_t>(slot)].tool_slots[static_cast<size_t>(i)];
}

void set_window_slot_byte(int slot, int i, int value) {
  if (!valid(slot) || i < 0 || i > 7) return;
  window_table[static_cast<size_t>(slot)].tool_slots[static_cast<size_t>(i)] = static_cast<std::int8_t>(value);
}

void set_window_slot_tool_word(int slot, int k, std::int32_t value) {
  if (!valid(slot) || (k != 0 && k != 1)) return;
  std::memcpy(window_table[static_cast<size_t>(slot)].tool_slots.data() + 4 * k, &value, sizeof value);
}

void set_window_slot_rect(int slot, int x, int y, int width, int height) {
  if (!valid(slot)) return;
  window_slot& s = window_table[static_cast<size_t>(slot)];
  s.saved_x = x;
  s.saved_y = y;
  s.saved_width = width;
  s.saved_height = height;
}

slot_placement get_window_slot_placement(int slot) {
  slot_placement p;
  if (!valid(slot)) return p;
  const window_slot& s = window_table[static_cast<size_t>(slot)];
  const platform::ShowCommand state = s.window ? platform::window_show_state(s.window) : platform::show_normal;
  if (s.window && slot == frame_slot && state == platform::show_maximized) {
    // A maximized frame comes back maximized: no rectangle is kept for it.
  } else if (s.window && state == platform::show_normal && platform::is_window_visible(s.window)) {
    const platform::Rect r = platform::window_rect(s.window);
    p = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  } else {
    // Hidden, minimized or maximized: the rectangle last seen in its normal state.
    p = {s.saved_x, s.saved_y, s.saved_width, s.saved_height};
  }
  p.word0 = tool_word(s, 0);
  p.word1 = tool_word(s, 1);
  if (has_graphics_record(slot))
    p.reversed = gfx_windows[static_cast<size_t>(slot - gfx_slot_offset)].swap_colours ? 1 : 0;
  return p;
}

void set_window_slot_placement(int slot, const slot_placement& p) {
  if (!valid(slot)) return;
  set_window_slot_rect(slot, p.x < 1 ? 0 : p.x, p.y < 1 ? 0 : p.y, p.width, p.height);
  set_window_slot_tool_word(slot, 0, p.word0);
  set_window_slot_tool_word(slot, 1, p.word1);
  if (has_graphics_record(slot))
    gfx_windows[static_cast<size_t>(slot - gfx_slot_offset)].swap_colours = p.reversed != 0;
}

void toggle_graphics_window_flag(int n) {
  if (n == 0) n = gfx_output_window;
  if (n <= 0 || n >= gfx_preview_window) return;
  graphics_window_record& w = gfx_windows[static_cast<size_t>(n)];
  w.swap_colours = !w.swap_colours;
  const window_slot& s = window_table[static_cast<size_t>(n + gfx_slot_offset)];
  if (s.shown && s.child_window) platform::invalidate(s.child_window);
}

void restore_window_placements() {
  for (int slot = 0; slot < window_slot_count; ++slot) {
    slot_placement p;
    int* values[placement_values] = {&p.x, &p.y, &p.width, &p.height, &p.word0, &p.word1, &p.reversed};
    for (int k = 0; k < placement_values; ++k) *values[k] = pref_int(pref_window_geometry, slot, k);
    set_window_slot_placement(slot, p);
  }
}

void save_window_placements() {
  // Without a screen the windows stand where the offscreen platform put them, nowhere a
  // user saw them: the places the last desktop run kept stay for the next one.
  if (platform::is_headless()) return;
  for (int slot = 0; slot < window_slot_count; ++slot) {
    slot_placement p = get_window_slot_placement(slot);
    // A place that hides the window's caption would hide it at every later start too: the
    // next start places the window afresh instead.
    if (!slot_caption_shown(slot, platform::rect_of_size(p.x, p.y, p.width, p.height))) p.x = p.y = p.width = p.height = 0;
    const int values[placement_values] = {p.x, p.y, p.width, p.height, p.word0, p.word1, p.reversed};
    for (int k = 0; k < placement_values; ++k) set_pref_int(pref_window_geometry, values[k], slot, k);
  }
}

int slot_of_window(platform::Window w) {
  if (!w) return -1;
  const std::intptr_t data = platform::user_data(w);
  return data >= 1 && data <= window_slot_count ? static_cast<int>(data - 1) : -1;
}

void reset_window_table() { window_table = {}; }
