// Whether the lens is saved: its sums against those of the last open or save, or of the
// empty start-up lens while it has no file name.
#include <filesystem>
#include <system_error>

#include "lens/lens.h"
#include "lensfiles/lens_files.h"
#include "lensfiles/lens_state.h"
#include "lensfiles/lens_writer.h"

std::array<std::uint16_t, 3> saved_checksums{};
std::array<std::uint16_t, 3> new_lens_checksums{};

void take_new_lens_checksums() { new_lens_checksums = lens_checksum_pass(); }

void record_saved_checksums() { saved_checksums = lens_checksum_pass(); }

// A lens with a file name is compared with the sums of its last open or save, one without with
// those of the empty start-up lens.
bool lens_modified() {
  const auto sums = lens_checksum_pass();
  return sums != (pref_string(pref_lens_file)[0] ? saved_checksums : new_lens_checksums);
}

void update_recent_files(const std::string& path) {
  // A path not in the list counts as found in the last place, so the oldest entry drops out. With
  // the path at 3, entry 2 moves to 3, entry 1 to 2, and the path goes in at 1.
  int found = 20;
  for (int k = 1; k <= 20; ++k)
    if (path == pref_string(pref_mru_file_1 + k - 1)) {
      found = k;
      break;
    }
  for (int k = found; k > 1; --k) {
    const std::string previous = pref_string(pref_mru_file_1 + k - 2);
    set_pref_string(pref_mru_file_1 + k - 1, previous.c_str());
  }
  set_pref_string(pref_mru_file_1, path.c_str());
}

void forget_missing_recent_file(const std::string& path) {
  std::error_code error;
  // When the file system cannot tell whether the file exists, the entry stays.
  if (path.empty() || std::filesystem::exists(path, error) || error) return;
  int found = 0;
  for (int k = 1; k <= 20 && found == 0; ++k)
    if (path == pref_string(pref_mru_file_1 + k - 1)) found = k;
  if (found == 0) return;
  // With the path at 18, entry 19 moves to 18, 20 to 19, and place 20 is emptied.
  for (int k = found; k < 20; ++k) {
    const std::string next = pref_string(pref_mru_file_1 + k);
    set_pref_string(pref_mru_file_1 + k - 1, next.c_str());
  }
  set_pref_string(pref_mru_file_1 + 19, "");
}
