#include "analysis/spot_print.h"

#include <cctype>

#include "ccl/ccl.h"

std::string choice_word_upper(int descriptor, int item) {
  ccl_load_argument_list(descriptor);
  std::string word;
  if (item >= 0 && item < ccl_list_count && ccl_list[item].name != nullptr) word = skip_item_key(ccl_list[item].name);
  for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return word;
}
