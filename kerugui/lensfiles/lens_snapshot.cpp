/*
 * Copies the lens in memory and can later put that copy back over whatever was built in its place.
 * The constructor takes the lens-level values as one run of bytes, the surface records as copies
 * owning their own data, then the tables, settings, file name and sums. put_back depends on
 * for_each_lens_level_value visiting the same values in the same order both times, since the bytes
 * carry no names. A copy that could not be completed stays untaken, and put_back then changes
 * nothing.
 */
#include "lensfiles/lens_snapshot.h"

#include <algorithm>
#include <cstring>

#include "base/base.h"
#include "lensentry/lensentry.h"
#include "lensfiles/lens_file_blocks.h"
#include "lensfiles/lens_state.h"
#include "raytrace/raytrace.h"

lens_snapshot::lens_snapshot() {
  for_each_lens_level_value([this](const auto& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    values_.insert(values_.end(), bytes, bytes + sizeof value);
  });
  surfaces_.resize(std::size_t(std::max(surface_capacity, 0)));
  bool complete = true;
  // After the first record that cannot be copied, the remaining ones are emptied instead, so that
  // free_surfaces below meets full copies or empty records and no half-made one.
  for (std::size_t s = 0; s < surfaces_.size(); ++s) {
    if (!complete) surfaces_[s] = {};
    else if (!copy_surface_data(surface_array[s], surfaces_[s])) {
      surfaces_[s] = {};
      complete = false;
    }
  }
  if (!complete) {
    free_surfaces();
    return;
  }
  if (wavelength_table) wavelengths_.assign(wavelength_table, wavelength_table + std::max(wavelength_capacity, 0));
  glass_table_ = glass_table;
  glass_table_count_ = glass_table_count;
  glass_table_capacity_ = glass_table_capacity;
  if (drawing_conditions) {
    drawing_ = *drawing_conditions;
    if (drawing_.ray_sets)
      ray_sets_.assign(drawing_.ray_sets, drawing_.ray_sets + std::max(drawing_.ray_sets_allocated, 0));
  }
  if (spot_settings) spot_ = *spot_settings;
  element_defaults_ = element_defaults;
  std::copy(std::begin(ref_ray_settings), std::end(ref_ray_settings), ref_ray_.begin());
  // keep() hands back a function that restores the registered blocks; it waits in blocks_ until
  // put_back calls it.
  if (const auto keep = registered_lens_file_blocks().keep) blocks_ = keep();
  file_name_ = pref_string(pref_lens_file);
  saved_sums_ = saved_checksums;
  new_lens_sums_ = new_lens_checksums;
  new_lens_ = ccl_flag_test(flag_new_lens);
  held_entry_surface_ = held_entry_surface;
  taken_ = true;
}

lens_snapshot::~lens_snapshot() { free_surfaces(); }

void lens_snapshot::free_surfaces() {
  for (surface_record& r : surfaces_) free_surface_data(r);
  surfaces_.clear();
}

void lens_snapshot::put_back() {
  if (!taken_) return;
  // Cleared first, so a second call returns at once: the steps below move the glass table out and
  // hand the surface records over.
  taken_ = false;
  // The lens the open sheets were opened on is back.
  replace_held_lens(false);
  std::size_t at = 0;
  for_each_lens_level_value([this, &at](auto& value) {
    std::memcpy(static_cast<void*>(&value), values_.data() + at, sizeof value);
    at += sizeof value;
  });
  // The records the file built go; the copies take their places, owning what they hold.
  const std::size_t kept = std::min(surfaces_.size(), std::size_t(std::max(surface_capacity, 0)));
  // What the live record holds is freed before it is overwritten, and the copy is emptied
  // afterwards. Each record's data thus has one owner, and neither free_surfaces below nor the
  // destructor frees it again.
  for (std::size_t s = 0; s < kept; ++s) {
    free_surface_data(surface_array[s]);
    surface_array[s] = surfaces_[s];
    surfaces_[s] = {};
  }
  free_surfaces();
  if (wavelength_table)
    std::copy_n(wavelengths_.begin(), std::min<std::size_t>(wavelengths_.size(), std::size_t(std::max(wavelength_capacity, 0))),
                wavelength_table);
  glass_table = std::move(glass_table_);
  glass_table_count = glass_table_count_;
  glass_table_capacity = glass_table_capacity_;
  if (drawing_conditions) {
    drawing_ray_set* sets = drawing_conditions->ray_sets;
    const int allocated = drawing_conditions->ray_sets_allocated;
    *drawing_conditions = drawing_;
    // The copied record carries the array pointer and count of the time of the copy, which may no
    // longer hold. The live array keeps its place, and the sets go into it once it has room for
    // them.
    drawing_conditions->ray_sets = sets;
    drawing_conditions->ray_sets_allocated = allocated;
    if (grow_ray_sets(int(ray_sets_.size())) && drawing_conditions->ray_sets)
      std::copy(ray_sets_.begin(), ray_sets_.end(), drawing_conditions->ray_sets);
  }
  if (spot_settings) *spot_settings = spot_;
  element_defaults = element_defaults_;
  std::copy(ref_ray_.begin(), ref_ray_.end(), std::begin(ref_ray_settings));
  if (blocks_) blocks_();
  set_pref_string(pref_lens_file, file_name_.c_str());
  saved_checksums = saved_sums_;
  new_lens_checksums = new_lens_sums_;
  if (new_lens_) ccl_flag_set(flag_new_lens);
  else ccl_flag_clear(flag_new_lens);
  // A negative number means that no entry is waiting, and it stays so; the surface goes back just
  // to an entry that is still held.
  if (held_entry_surface >= 0) held_entry_surface = held_entry_surface_;
  // The surfaces' borrowed indices led into the glass table the file may have changed.
  indices_changed = glass_table_changed = item_dimensions_stale = 1;
  update_item_dimensions();
}
