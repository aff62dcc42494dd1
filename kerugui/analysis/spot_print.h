// Pieces of text that the spot outputs share.
#pragma once

#include <algorithm>
#include <string>

#include "base/base.h"

// The name of item `item` of a descriptor's choice list, in upper case.
std::string choice_word_upper(int descriptor, int item);

// Rows of up to six wavelengths: blanks and a heading per wavelength, then after `lead`
// blanks the value of each wavelength printed by `value`.
template <typename Value>
void print_wavelength_columns(int heading, int count, int lead, Value value) {
  for (int first = 0; first < count; first += 6) {
    const int last = std::min(count, first + 6);
    sink::print_blanks(2);
    for (int k = first; k < last; ++k) sink::msg_print(heading, k + 1);
    sink::print_newline();
    sink::print_blanks(lead);
    for (int k = first; k < last; ++k) value(k);
    sink::print_newline();
  }
}
