// Movie files: the frame table and every frame are read as a playback reads them; a frame
// the reader takes must be a display list that ends on its terminating word.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_files.h"
#include "graphics/movie_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(fuzz_write("bin/mov/fuzz.mov", data, size).c_str(), "rb");
  if (!f) return 0;
  movie_frames frames;
  if (movie_read_frames(f, frames) == 0) {
    std::vector<std::int16_t> words;
    for (int k = 0; k < frames.count(); ++k)
      if (movie_read_frame(f, frames, k, words) == 0 && (words.empty() || words.back() != 0)) std::abort();
  }
  std::fclose(f);
  return 0;
}
