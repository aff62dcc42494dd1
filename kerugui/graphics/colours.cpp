// Graphics colours: the colour table from the shipped colour lists, automatic colours from
// the colour cycle, and the colour, line-style and fill settings of the output window.

#include <charconv>
#include <sstream>
#include <string>

#include "graphics/gfx_state.h"

std::array<platform::Colour, 256> gfx_colour_table{};
int gfx_colour_count = 2;
std::array<int, 256> colour_cycle{};
bool gfx_monochrome = false;
bool gfx_white_background = false;
int gfx_current_colour = 1;

namespace {

constexpr int list_black_background = 205;
constexpr int list_white_background = 206;

int cycle_length() {
  for (int i = 0; i < 256; ++i)
    if (colour_cycle[static_cast<size_t>(i)] == 0) return i;
  return 256;
}

int positive_mod(int a, int n) { return ((a % n) + n) % n; }

// "index red green blue"; false for anything else.
bool parse_colour_line(const std::string& line, int v[4]) {
  const char* p = line.data();
  const char* end = p + line.size();
  for (int i = 0; i < 4; ++i) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    const auto r = std::from_chars(p, end, v[i]);
    if (r.ec != std::errc()) return false;
    p = r.ptr;
  }
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
  return p == end;
}

}  // namespace

void create_graphics_palette(const std::string& palette_file, bool white_background) {
  gfx_white_background = white_background;
  const platform::Colour background = white_background ? platform::rgb(255, 255, 255) : platform::rgb(0, 0, 0);
  const platform::Colour ink = white_background ? platform::rgb(0, 0, 0) : platform::rgb(255, 255, 255);
  gfx_colour_table.fill(ink);
  gfx_colour_table[0] = background;
  gfx_colour_count = 2;
  const int wanted = white_background ? list_white_background : list_black_background;
  std::string text;
  read_user_file(palette_file, text);
  std::istringstream in(text);
  std::string line;
  int list = -1;
  int highest = 1;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("list ", 0) == 0) {
      list = std::atoi(line.c_str() + 5);
      continue;
    }
    int v[4];
    if (list != wanted || !parse_colour_line(line, v)) continue;
    if (v[0] < 2 || v[0] > 255) continue;
    gfx_colour_table[static_cast<size_t>(v[0])] = platform::rgb(v[1], v[2], v[3]);
    if (v[0] > highest) highest = v[0];
  }
  gfx_colour_count = std::min(highest + 1, 256);
}

int gfx_resolve_colour(int c) {
  if (gfx_monochrome) return 1;
  const int n = gfx_colour_count;
  const int L = cycle_length();
  if (c >= 1) {
    gfx_state.cycle_position = L > 0 ? (c - 1) % L + 1 : 0;
    return (c - 1) % n + 1;
  }
  if (L == 0) return positive_mod(gfx_cur ? gfx_cur->colour : gfx_current_colour, n) + 1;
  int position = c == 0 ? 0 : gfx_state.cycle_position;
  if (position >= L || position < 0) position = 0;
  const int e = colour_cycle[static_cast<size_t>(position)];
  gfx_state.cycle_position = position + 1;
  if (e <= 0) return 1;
  return std::min(e, n);
}

int gfx_peek_colour(int ahead) {
  const int saved_position = gfx_state.cycle_position;
  int* current = gfx_cur ? &gfx_cur->colour : &gfx_current_colour;
  const int saved_colour = *current;
  int c = saved_colour;
  for (int i = 0; i <= ahead; ++i) *current = c = gfx_resolve_colour(-1);
  *current = saved_colour;
  gfx_state.cycle_position = saved_position;
  return c;
}

void gfx_set_colour_cycle(const int* table) {
  colour_cycle.fill(0);
  if (table)
    for (int i = 0; i < 256 && table[i] != 0; ++i) colour_cycle[static_cast<size_t>(i)] = table[i];
  gfx_state.cycle_position = 0;
}

void gfx_set_pen_width(int percent) { gfx_state.pen_width = percent; }

void gfx_colour(int n) {
  const int c = gfx_resolve_colour(n);
  if (c == gfx_cur->colour) return;
  gfx_end_pending();
  gfx_cur->colour = c;
  gfx_current_colour = c;
  gfx_dl_state_item(gfx_item_colour, c);
}

void gfx_line_style(int n) {
  // A negative style number is taken into 0..4 like any other.
  const int style = positive_mod(n, 5);
  if (style == gfx_cur->line_style) return;
  gfx_end_pending();
  gfx_cur->line_style = style;
  gfx_dl_state_item(gfx_item_line_style, style);
}

int gfx_define_colour(int red, int green, int blue) {
  for (int v : {red, green, blue})
    if (v < 0 || v > 255) return -251;
  // With all 256 slots defined there is no spare one: the last colour is redefined.
  const int slot = std::min(gfx_colour_count, 255);
  gfx_colour_table[static_cast<size_t>(slot)] = platform::rgb(red, green, blue);
  gdi_selected_colour = -1;
  return 0;
}
