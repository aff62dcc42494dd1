#include "graphics/stroke_font.h"

#include "ccl/ccl.h"

std::vector<uint16_t> stroke_font;
std::array<int, gfx_glyph_slots> glyph_start{};
int glyph_count = 0;
std::vector<unsigned char> symbol_table;
std::array<int, gfx_symbol_group_slots> symbol_group_start{};
int symbol_group_count = 0;

void gfx_reset_stroke_font() {
  stroke_font.clear();
  glyph_start.fill(0);
  glyph_count = 0;
  symbol_table.clear();
  symbol_group_start.fill(0);
  symbol_group_count = 0;
}

namespace {

// A font file that fails half way must not leave half a font behind.
int fail(int status) {
  gfx_reset_stroke_font();
  return status;
}

}  // namespace

int gfx_load_stroke_font() {
  gfx_reset_stroke_font();
  const int status = amo_open(true, "gsfont.amo", "amgf_03");
  if (status != 0) {
    amo_close_report(status, &amo_file, nullptr);
    return status;
  }

  const int word_count = amo_read_u16be(&amo_file);
  std::vector<unsigned char> block;
  if (!amo_read_block(block, 2 * static_cast<std::size_t>(word_count))) {
    close_file(&amo_file);
    return fail(-1);
  }
  // The words were written in the byte order of the machines the program ran on first:
  // little-endian.
  stroke_font.resize(word_count);
  for (int i = 0; i < word_count; ++i) stroke_font[i] = static_cast<uint16_t>(amo_get_u16le(&block[2 * i]));
  // Entry k starts after the k-th 0 word; only the first 128 glyphs get an entry.
  for (int i = 0; i < word_count && glyph_count < gfx_glyph_slots; ++i) {
    if (stroke_font[i] != 0) continue;
    if (++glyph_count < gfx_glyph_slots) glyph_start[glyph_count] = i + 1;
  }

  const int table_length = amo_read_u16be(&amo_file);
  if (table_length > 0) {
    if (!amo_read_block(symbol_table, table_length)) {
      close_file(&amo_file);
      return fail(-1);
    }
    for (int j = 1; j < table_length && symbol_group_count < gfx_symbol_group_slots; j += 2) {
      if (symbol_table[j] != 0) continue;
      if (++symbol_group_count < gfx_symbol_group_slots) symbol_group_start[symbol_group_count] = j + 1;
    }
  }
  return amo_close_report(0, &amo_file, nullptr);
}
