#pragma once
// What the painters of the text areas share: the colours of sheet rows and the drawing of
// rows, frames and the cell cursor into a device context.

#include <string>

#include "Platform/DeviceContext.h"
#include "Platform/Geometry.h"

struct text_area;
class shown_rows;

constexpr platform::Colour sheet_back_colour = platform::rgb(255, 255, 255);
constexpr platform::Colour sheet_text_colour = platform::rgb(0, 0, 0);
constexpr platform::Colour sheet_face_colour = platform::rgb(240, 240, 240);
constexpr platform::Colour sheet_highlight_colour = platform::rgb(255, 255, 255);
constexpr platform::Colour sheet_shadow_colour = platform::rgb(160, 160, 160);

// A one-pixel frame just inside r.
void frame_box(platform::DeviceContext& dc, platform::Rect r, platform::Colour colour);
// A row of area 3, 4 or the heading lines whose character cell starts at y; mode is how
// the current cell is drawn when it lies on the row (see paint_current_cell). With `shown`,
// the memory of dc's canvas, a row that already shows what it would draw is left as it is.
// The row draws nothing outside its band, the pixel rows y - 3 to y - 3 + row_height.
void paint_sheet_row(platform::DeviceContext& dc, text_area& a, int y, int slot, int mode, shown_rows* shown);
// The current cell of record a drawn into dc: mode 0 its text, > 0 text and frame, < 0
// the frame only.
void paint_cell_mark(platform::DeviceContext& dc, text_area& a, int mode);
// Appends to look what paint_cell_mark draws with this mode for record a beside the
// record's geometry: drawn again with the same look, it draws the same pixels. Returns where
// the cell's characters stand in look, one byte a column from the cell's first column.
std::size_t cell_mark_look(const text_area& a, int mode, std::string& look);
