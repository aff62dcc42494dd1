// Pieces of text that the spot outputs share.
#pragma once

#include <algorithm>
#include <string>

#include "base/base.h"

// The name of item `item` of a descriptor's choice list, in upper case.
std::string choice_word_upper(int descriptor, int item);

// The spot diagram's tables of one column per wavelength: the weights, the rays traced as
// the spot diagram counts them (after six blanks, a count and eight blanks) and as the spot
// data table lists them (real fields).
extern const column_layout spot_weight_rows;
extern const column_layout spot_ray_count_rows;
extern const column_layout spot_ray_table_rows;

// Rows of up to six wavelengths: the layout's heading for them, then after the layout's
// indent the value of each wavelength printed by `value`.
template <typename Value>
void print_wavelength_columns(const column_layout& layout, int count, Value value) {
  for (int first = 0; first < count; first += 6) {
    const int last = std::min(count, first + 6);
    print_column_headings(layout, first, last - first);
    sink::print_newline();
    sink::print_blanks(layout.lines.front().indent);
    for (int k = first; k < last; ++k) value(k);
    sink::print_newline();
  }
}
