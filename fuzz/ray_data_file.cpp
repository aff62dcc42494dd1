// Ray-data files: each input is read to its end by the plain reader and by the source
// reader (wavelength lines followed, rays placed, lens in inches), and the lens keeps its
// own wavelengths afterwards. Every ray given holds finite numbers, and a reader whose file
// failed to open answers "no more records", so that no reading loop runs for ever.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/lens_items.h"
#include "lens/lens_reset.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lensfiles/ray_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool started = [] {
    reset_lens_database();
    if (pref_store_layout() != 0) return false;
    read_preferences((fuzz_folder() + "/absent.ini").c_str());
    if (alloc_lens() != 0) return false;
    register_lens_globals();
    reset_new_lens_data();
    return true;
  }();
  if (!started) __builtin_trap();
  const std::string path = fuzz_write("input.txt", data, size);
  const int wavelengths = num_wavelengths;
  int version = 0;
  ray_record ray{};
  const auto finite = [&ray] {
    for (double v : ray)
      if (!std::isfinite(v)) __builtin_trap();
  };
  if (open_ray_data(plain_ray_reader(), path, version) == ray_data_done) {
    for (int status; (status = read_plain_ray(plain_ray_reader(), ray)) != ray_data_ended;)
      if (status == ray_data_done) finite();
  } else if (read_plain_ray(plain_ray_reader(), ray) != ray_data_ended) {
    __builtin_trap();
  }
  close_ray_data(plain_ray_reader());
  lens_unit_mm = 25.4;
  if (open_ray_data(source_ray_reader(), path, version) == ray_data_done) {
    set_ray_placement(source_ray_reader(), 10, 20, 30, 1, 2);
    for (int status; (status = read_source_ray(source_ray_reader(), ray)) != ray_data_ended;)
      if (status == ray_data_done) finite();
  } else if (read_source_ray(source_ray_reader(), ray) != ray_data_ended) {
    __builtin_trap();
  }
  close_ray_data(source_ray_reader());
  lens_unit_mm = 1.0;
  if (num_wavelengths != wavelengths) __builtin_trap();
  return 0;
}
