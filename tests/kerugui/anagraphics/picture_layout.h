// The layout of a drawn picture as a reader of it sees it: every line of text with the box
// its strokes cover, the straight rules of frames and tables, and the colours each marker
// symbol was drawn in; and the faults a reader would find in it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "graphics/gfx_window.h"

// Device units, y downward.
struct device_box {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

struct measured_text {
  std::string text;     // the whole line as laid out
  std::string visible;  // what fitted inside the window
  device_box box;       // the strokes of the whole line
  int size = 10;        // the text size it was drawn at, in tenths
  int colour = 0;
  // A character's drawn width over its height, against the stroke font's own (1: true to it).
  double stretch = 1;
  bool along_x = true;  // the line runs across the page, not up or down it
  double capital = 0;   // a capital's height in pixels
};

struct frame_rule {
  double x0, y0, x1, y1;
};

struct picture_layout {
  device_box window;
  std::vector<measured_text> texts;
  std::vector<frame_rule> rules;
  std::map<int, std::set<int>> marker_colours;  // marker kind: the colours it was drawn in
};

// Keeps the lines of text laid out while it lives.
class text_line_recorder {
 public:
  text_line_recorder();
  ~text_line_recorder();
  text_line_recorder(const text_line_recorder&) = delete;
  text_line_recorder& operator=(const text_line_recorder&) = delete;
  const std::vector<gfx_laid_out_line>& lines() const;
};

// The texts laid out with the rules and markers of the current output window's list.
picture_layout measure_picture(const std::vector<gfx_laid_out_line>& lines);

// A text cut at the window edge or reaching outside it, a text crossed by a rule or running
// onto one, two texts overprinting each other, a text drawn below half the default size of
// its viewport, a text whose characters are drawn wider or narrower than the stroke font
// draws them, a marker symbol drawn in two colours: one line each.
std::vector<std::string> layout_faults(const picture_layout& picture);
