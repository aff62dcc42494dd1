#pragma once
// Pictures of the spreadsheet window for documentation: Alt+F11 writes its client area in a
// one-pixel black frame, Alt+F12 the whole window, each into the next free numbered file
// "0001.bmp", "0002.bmp", ... of the private folder, as a 16-colour run-length bitmap.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Messages.h"

// 0, or status_prepared with the message prepared (-174 no picture, -7 the file not written).
int capture_sheet_bitmap(int whole);
// The keys above, when the output log is on and the command window shown.
bool route_capture_key(const platform::Message& m);

// The file a 16-colour bitmap of palette indexes (rows top down) is written as: the file
// header, the 40-byte information header (4 bits, run-length compressed), the palette, the
// runs. Indexes above 15 are taken modulo 16.
std::vector<std::uint8_t> rle4_bitmap_file(const std::vector<std::uint8_t>& indexes, int width, int height);
// The first "nnnn.bmp" of the folder after `after` whose file does not exist yet.
int next_capture_number(const std::string& folder, int after);
