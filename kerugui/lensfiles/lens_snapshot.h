// The whole lens as it is, copied before a file is read into it, so that a file refused half
// way leaves the lens exactly as it was: not written and read back, which would lose what the
// reader cannot read, but every value and record itself.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lens/lens.h"

class lens_snapshot {
 public:
  // Takes the copy; taken() tells whether memory sufficed.
  lens_snapshot();
  ~lens_snapshot();
  lens_snapshot(const lens_snapshot&) = delete;
  lens_snapshot& operator=(const lens_snapshot&) = delete;

  bool taken() const { return taken_; }
  // The lens, its file name and its saved state as they were copied; the copy is used up.
  // The caller sets the lens up.
  void put_back();

 private:
  bool taken_ = false;
  std::vector<unsigned char> values_;
  std::vector<surface_record> surfaces_;
  std::vector<wavelength_entry> wavelengths_;
  std::vector<glass_table_entry> glass_table_;
  int glass_table_count_ = 0, glass_table_capacity_ = 0;
  drawing_conditions_record drawing_{};
  std::vector<drawing_ray_set> ray_sets_;
  spot_settings_record spot_{};
  element_defaults_record element_defaults_;
  std::array<double, 5> ref_ray_{};
  std::function<void()> blocks_;
  std::string file_name_;
  std::array<std::uint16_t, 3> saved_sums_{}, new_lens_sums_{};
  bool new_lens_ = false;
  // A surface number like the lens's own: a lens entry waiting under the sheet goes on at the
  // surface it held before the refused change, not at one the change's insertions moved it to.
  std::int32_t held_entry_surface_ = -1;

  void free_surfaces();
};
