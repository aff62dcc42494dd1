// Slider-set files: the reader refuses or takes any text, and a set it takes is written
// back as text that reads again as the same set.
#include <cstdlib>
#include <string>

#include "graphics/slider_set_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  slider_set_settings set;
  std::string error;
  if (!parse_slider_set(std::string(reinterpret_cast<const char*>(data), size), set, error)) return 0;
  slider_set_settings again;
  if (!parse_slider_set(format_slider_set(set), again, error) || again.entries != set.entries ||
      again.plot_choice != set.plot_choice || again.callback_number != set.callback_number)
    std::abort();
  return 0;
}
