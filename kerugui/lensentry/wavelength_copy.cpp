// The one kept copy of the wavelength table: commands run for another lens's rows (a pasted
// block, an inserted lens file) may change the wavelengths, and the lens gets its own back.
#include <new>
#include <vector>

#include "base/base.h"
#include "lens/lens.h"
#include "lensentry/lens_entry.h"

namespace {

std::vector<wavelength_entry> kept_wavelengths;
bool copy_held = false;

}  // namespace

int save_restore_wavelengths(int restore) {
  if (restore == 0) {
    try {
      kept_wavelengths.assign(wavelength_table, wavelength_table + num_wavelengths);
    } catch (const std::bad_alloc&) {
      std::vector<wavelength_entry>().swap(kept_wavelengths);
      copy_held = false;
      return status_no_room;
    }
    copy_held = true;
    return 0;
  }
  // Without a copy there is nothing to give back: the lens keeps the wavelengths it has
  // rather than being left with none.
  if (!copy_held) return 0;
  num_wavelengths = static_cast<std::int32_t>(kept_wavelengths.size());
  for (std::size_t w = 0; w < kept_wavelengths.size(); ++w) wavelength_table[w] = kept_wavelengths[w];
  std::vector<wavelength_entry>().swap(kept_wavelengths);
  copy_held = false;
  return 0;
}
