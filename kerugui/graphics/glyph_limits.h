#pragma once
// Where markers and text may be drawn: the marker cell with its symbol box, and the
// trimming of a line of text to the characters that lie inside.

#include <cstddef>
#include <optional>
#include <string>

#include "graphics/glyph_strokes.h"

// A rectangle in device units; y grows downwards, so top <= bottom.
struct gfx_device_rect {
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
};

// The output window as the marker cell sees it: viewport fractions, equal-scale flag,
// size in pixels, aspect (height to width) and the clip edges in device units.
struct gfx_marker_frame {
  double vx0 = 0, vx1 = 1, vy0 = 0, vy1 = 1;
  bool equal_scales = false;
  int width_px = 1;
  int height_px = 1;
  double aspect = 1;
  gfx_device_rect clip;
};

struct gfx_marker_cell_result {
  double margin_across = 0;  // symbol_margin
  double margin_down = 0;
  gfx_device_rect symbol_box;
};

// Sets the unslanted glyph axes of markers of size s (tenths) into g, so that a marker
// has equal width and height in pixels, and returns the box marker points must lie in.
gfx_marker_cell_result gfx_marker_cell(const gfx_marker_frame& frame, int s, gfx_text_geometry& g);

// Trims text to its visible part from the position in g: returns the offset of the first
// visible character (the text is cut after the last one, g's position is that of the
// first), or nothing when no character is visible. A text that begins with a symbol
// ("@A".."@Z") is returned whole.
std::optional<std::size_t> gfx_text_trim(std::string& text, gfx_text_geometry& g, const gfx_device_rect& clip,
                                         const gfx_device_rect& symbol_box);
