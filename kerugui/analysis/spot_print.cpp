#include "analysis/spot_print.h"

#include <cctype>

#include "ccl/ccl.h"

// A wavelength's column is twelve characters wide: its heading ("    WVL 1   ", after two
// blanks) ends with the real field under it.
const column_layout spot_weight_rows{
    "spot wavelength weights", {{2}, {0, msg_weight_column}}, " *(--|-?\\d)", {{"WVL %d", 12}}, 0, 6};
const column_layout spot_ray_count_rows{
    "spot rays traced", {{2}, {0, msg_ray_column}}, " {6,}\\d+ ", {{"WVL %d", 12}}, 6, 6};
const column_layout spot_ray_table_rows{
    "spot data table rays traced", {{2}, {0, msg_ray_column}}, " *\\d+\\.\\d", {{"WVL %d", 12}}, 0, 6};

std::string choice_word_upper(int descriptor, int item) {
  ccl_load_argument_list(descriptor);
  std::string word;
  if (item >= 0 && item < ccl_list_count && ccl_list[item].name != nullptr) word = skip_item_key(ccl_list[item].name);
  for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return word;
}
