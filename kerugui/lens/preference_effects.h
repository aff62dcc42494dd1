#pragma once
// What a preference reaches outside the lens database when it changes: the shell's switches,
// window titles and recent-file menu, the graphics layout and pens, the spot store. The
// owners fill their entries at start-up; until then an entry does nothing.

#include <cstdint>

struct preference_effect_table {
  void (*apply_switch_preference)(int index, int switch_number, int value);
  void (*queue_window_titles)(const char* main_title, const char* second_title);
  void (*update_recent_file_menu)(const char* name, int slot);
  char (*locale_decimal_separator)();
  void (*gfx_layout_set)(const std::int32_t values[6]);
  void (*gfx_layout_get)(std::int32_t values[6]);
  void (*gfx_set_colour_cycle)(const std::int32_t pens[256]);
  void (*gfx_set_pen_width)(std::int32_t width);
  // Reallocates the spot-ray store; 0 or -10.
  int (*resize_spot_store)(std::int32_t capacity);
};

extern preference_effect_table preference_effects;

void reset_preference_effects();
