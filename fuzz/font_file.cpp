// The fonts file of the private folder: any bytes give, for each role, either nothing or a
// font with a face name of 1 to 31 characters and a non-zero height.
#include <cstdlib>

#include "shell/font_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* role : {fixed_font_role, variable_font_role}) {
    const auto font = find_font_record(data, size, role);
    if (font && (font->face.empty() || font->face.size() > 31 || font->height == 0)) std::abort();
  }
  return 0;
}
