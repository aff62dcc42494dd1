#pragma once
// The shell's own push buttons, OK, Cancel and Help of the command area and of the preview
// window: owner-drawn, each showing the picture of its file in bin/bma of the public folder
// (a user may replace them), or its text when that file is missing or refused, with its
// text as tooltip. The picture is kept with the button (its user data names it).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/DeviceContext.h"
#include "Platform/Geometry.h"
#include "Platform/Messages.h"

// One of a strip's OK, Cancel and Help: its control id, its picture's file name in bin/bma
// and the message that gives its tooltip.
struct strip_button {
  int id;
  const char* picture;
  int tooltip;  // message number
};
// A strip's three, in the order OK, Cancel, Help.
using strip_button_row = std::array<strip_button, 3>;

// The click of one of the row's buttons: OK accepts the command area, Cancel cancels the
// command, Help opens the command area's help. True when id is one of them.
bool run_strip_button(const strip_button_row& row, int id);

struct button_picture {
  platform::Bitmap picture{1, 1};
  std::string file;  // the picture's file name; empty when the text is drawn as a label
};

// The picture of bin/bma/<picture>.bmp, or the text as a label.
button_picture load_button_picture(const std::string& picture, const std::string& text);

// The size every button of a group takes: the largest picture plus 4 each way, at most
// most_height high; the fixed default when no picture came from its file. A face that shows
// its text makes the buttons wide enough for it.
platform::Point picture_button_size(const std::vector<button_picture>& faces, int most_height);

// An owner-drawn button in parent's client rectangle r, with its tooltip.
platform::Window create_picture_button(platform::Window parent, int id, platform::Rect r, const button_picture& face,
                                       const std::string& tooltip);

// The parent's msg_draw_item (extra the DrawItem) for one of these buttons: paints it.
void draw_picture_button(std::intptr_t extra);

// For sessions: the buttons in this strip, one line each on standard error: control id,
// place and size in the strip, the picture's file or "label", and the tooltip.
void describe_picture_buttons(platform::Window strip);
