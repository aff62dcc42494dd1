// Tool-button pictures: any bytes of a file in bin/bma either decode into exactly
// width x height pixels or are refused with a reason.
#include <cstdlib>
#include <string>

#include "shell/bmp_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  decoded_bitmap d;
  const std::string why = decode_bmp(data, size, d);
  if (why.empty() && d.pixels.size() != static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height))
    std::abort();
  if (!why.empty() && !d.pixels.empty()) std::abort();
  return 0;
}
