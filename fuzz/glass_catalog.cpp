// A public glass catalog: its index lines and the glass records read from it.
#include "fuzz_glass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_write("public/bin/glc/fuzz.glc", data, size);
  fuzz_read_glass_catalogs();
  return 0;
}
