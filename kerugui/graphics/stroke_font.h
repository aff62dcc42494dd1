#pragma once
// The stroke font of graphics text and markers, loaded once at start-up from the public
// "gsfont.amo" and kept for the whole run.
//
// Word glyphs: 16-bit words, glyph c runs from glyph_start[c] to the next 0 word. Bit 15 is
// pen down, bits 8..14 the abscissa, bits 0..7 y with the height above the baseline 68 - y.
// Symbol glyphs ("@A".."@Z"): byte pairs from symbol_group_start[n]; a pair whose second
// byte is 0 ends the group.

#include <array>
#include <cstdint>
#include <vector>

constexpr int gfx_glyph_slots = 128;
constexpr int gfx_symbol_group_slots = 64;

extern std::vector<uint16_t> stroke_font;
extern std::array<int, gfx_glyph_slots> glyph_start;
// Number of complete glyphs (0 words read), at most 128; glyph_start holds their starts.
extern int glyph_count;
extern std::vector<unsigned char> symbol_table;
extern std::array<int, gfx_symbol_group_slots> symbol_group_start;
// Number of complete symbol groups, at most 64.
extern int symbol_group_count;

// 0, the status of opening the file (-7, -8, -6, reported), or -1 when a part of the file
// cannot be read into memory (reported by the block reader). The tables stay empty on
// failure.
int gfx_load_stroke_font();

// Empties the font tables (tests).
void gfx_reset_stroke_font();
