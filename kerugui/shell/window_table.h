#pragma once
// The window table: every window the shell shows besides dialogs has a slot, and the slot
// number is the window's identity for commands, menus and the print layer. Slot 0 the
// frame, 1 and 2 the text windows, 3 the spreadsheet and command window, 4 the list
// window, 5 the editor, 6 the sliders, 7 to 39 graphics windows 1 to 33, 40 the preview.

#include <array>
#include <cstdint>
#include <string>

#include "Platform/Messages.h"
#include "base/base.h"

constexpr int window_title_limit = 48;  // bytes with the terminator

struct window_slot {
  int shown = 0;
  int message_line_shown = 0;
  int strip_height = 0;
  // Button sets shown in the strip, one per byte; saved as two 32-bit words.
  std::array<std::int8_t, 8> tool_slots{};
  int min_width = 0;  // 0: no size limits
  int max_width = 0;
  int min_height = 0;
  int max_height = 0;
  // Last known placement; a width or height of 0 leaves the slot to its default placement.
  int saved_x = 0;
  int saved_y = 0;
  int saved_width = 0;
  int saved_height = 0;
  platform::Window window;
  platform::Window message_line;
  platform::Window child_window;
  platform::Window aux_window;
  platform::Window strip_window;
  std::string title;
};

extern std::array<window_slot, window_slot_count> window_table;

// The seven numbers a slot keeps in preference 15.
struct slot_placement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::int32_t word0 = 0;
  std::int32_t word1 = 0;
  int reversed = 0;
};

int window_slot_shown(int slot);
int window_slot_exists(int slot);
// Keeps at most 47 bytes of the text.
void set_window_slot_title_text(int slot, const std::string& text);
int window_slot_byte(int slot, int i);
void set_window_slot_byte(int slot, int i, int value);
void set_window_slot_tool_word(int slot, int k, std::int32_t value);
void set_window_slot_rect(int slot, int x, int y, int width, int height);
slot_placement get_window_slot_placement(int slot);
void set_window_slot_placement(int slot, const slot_placement& p);
// Flips the reversed background of graphics window n (0: the output window).
void toggle_graphics_window_flag(int n);

// Preference 15 to the table (start) and the table to preference 15 (exit).
void restore_window_placements();
void save_window_placements();

// The slot whose window is w (its user data holds slot + 1), -1 for none.
int slot_of_window(platform::Window w);

void reset_window_table();
