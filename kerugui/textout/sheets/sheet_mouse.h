#pragma once
// Where the spreadsheet's cells lie for the mouse: the fixed heading lines above the
// scrolling rows, the field under a pixel, a picked row range stretched to a row, and the
// mouse messages of the sheet.

#include <cstdint>

struct sheet_cell;

// The spreadsheet's first n printed lines (at most 9) stay fixed above its scrolling rows,
// which start below them; 0 lets every line scroll.
void show_heading_lines(int n);
// The field under a client pixel point of the current area (of its heading lines above
// the spreadsheet's top margin) into cell; false, with field code 0, when there is none.
// A click on a label means the value field after it unless the level asked for no snap.
bool hit_test_field(int x, int y, sheet_cell& cell);
// The picked row range reaches extent rows from the current cell (negative: upwards), kept
// in view, and the level hears of its new end; false when that row cannot join the range.
bool stretch_range_to(int extent);
// The picked row range grows or shrinks by one row in the direction (-1 up, +1 down), past
// the lines that belong to the row before them; false when no row lies that way.
bool extend_range(int direction);
// The mouse in the spreadsheet area (3) or the list area (4): the platform's button and
// move messages with their flags and packed client point.
void sheet_mouse(int n, std::uintptr_t flags, std::intptr_t point, std::uint32_t message);
