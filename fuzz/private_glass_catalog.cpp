// The private glass catalog, and the conversion of one in the old binary layout.
#include "fuzz_glass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_write("private/bin/glc/private.glc", data, size);
  fuzz_read_glass_catalogs();
  return 0;
}
