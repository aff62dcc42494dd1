// The stroke font: glyph words and symbol groups.
#include "fuzz_ccl.h"
#include "graphics/stroke_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start_runtime();
  fuzz_write_amo("gsfont.amo", data, size);
  gfx_load_stroke_font();
  gfx_reset_stroke_font();
  ccl_reset_subsystem();
  return 0;
}
