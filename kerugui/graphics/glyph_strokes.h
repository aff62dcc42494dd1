#pragma once
// Turns stroke-font glyphs, lines of graphics text and markers into device-unit strokes.
// The strokes are handed back as a list; the graphics layer outputs them (polylines,
// filled polygons, circles) with its pens, and sends the symbol glyphs and frame rules
// through its clipping flush.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct gfx_device_point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const gfx_device_point&) const = default;
};

// Where the next character goes and how glyph units map to device units. A glyph point
// at abscissa gx and height h above the baseline lands at
// (pos_x + along_x gx - across_x h, pos_y + along_y gx + across_y h).
struct gfx_text_geometry {
  double pos_x = 0;
  double pos_y = 0;
  double along_x = 1;
  double along_y = 0;
  double across_x = 0;
  double across_y = -1;
  double advance_x = 40;
  double advance_y = 0;
  bool slanted = false;
  double slant_tan = 0;
};

// Text matrix of a cell of w by h device units per glyph unit, turned by angle degrees
// (clockwise on the page), with the advance of char_spacing and the slant in degrees.
void gfx_set_text_matrix(gfx_text_geometry& g, double w, double h, int angle, int char_spacing, int slant);

enum class gfx_stroke_kind { polyline, circle, colour, label };

struct gfx_stroke {
  gfx_stroke_kind kind = gfx_stroke_kind::polyline;
  // Polyline: the run. Circle: the 37-point polygon that stands for it wherever one
  // ellipse cannot be drawn.
  std::vector<gfx_device_point> points;
  int closed_mode = 0;      // closed-figure mode in force while the run was collected
  bool clipped = false;     // symbol glyphs and frame rules go through the clipping flush
  gfx_device_point centre;  // circle
  int radius = 0;           // circle, in glyph units
  int colour = 0;           // colour escape: the number to map (-1: next automatic colour)
  std::string label;        // label: plain characters a plotter writes itself from centre
};

// A run is painted as a filled polygon when a closed-figure mode is on and it ends where
// it began (at least 4 points).
bool gfx_stroke_filled(const gfx_stroke& s);

// Word glyph code at the geometry's position; codes without a glyph draw nothing.
void gfx_draw_word_glyph(const gfx_text_geometry& g, int code, std::vector<gfx_stroke>& out);
// Symbol glyph n (0 for "@A") at the geometry's position; missing groups draw nothing.
void gfx_draw_symbol_glyph(const gfx_text_geometry& g, int n, std::vector<gfx_stroke>& out);

// One line of text with its escapes from the geometry's position, which advances. With
// labels, runs of plain characters become label strokes for a plotter's own characters
// and colour escapes are dropped; "@" escapes and frame rules are stroked as always.
void gfx_draw_text(gfx_text_geometry& g, std::string_view text, std::vector<gfx_stroke>& out, bool labels = false);

// Marker kind k >= 1 centred on the device point (px, py): its glyph point at abscissa
// 22 and height 22 lies on the point. The position is left at the glyph origin.
void gfx_draw_marker_glyph(gfx_text_geometry& g, int kind, double px, double py, std::vector<gfx_stroke>& out);

// The anchors of symbol glyph n: the pen-up points before its first stroke, at most three.
// x and y in symbol units as stored (a following line starts at 3.5 x, 4 (13 + y)).
struct gfx_symbol_anchor {
  int x = 0;
  int y = 0;
  bool right_aligned = false;
};
std::vector<gfx_symbol_anchor> gfx_symbol_anchors(int n);
