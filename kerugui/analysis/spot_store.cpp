#include "analysis/spot_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/base.h"
#include "lens/lens.h"
#include "ccl/ccl.h"
#include "numerics/memory.h"

spot_ray* spot_rays = nullptr;
std::int32_t spot_ray_count = 0;
std::int32_t spot_capacity = 0;
std::int32_t* spot_sort_index = nullptr;
double* spot_ray_path_before_image = nullptr;
double* spot_ray_last_segment = nullptr;
double* spot_ray_image_dz = nullptr;

std::int32_t spot_wavelength_slots = 0;
std::int32_t* spot_counts = nullptr;
spot_wavelength_sums_record* spot_wavelength_sums = nullptr;
double* airy_radius = nullptr;
spot_moments_record* spot_wavelength_moments = nullptr;
double* spot_cutoff_x = nullptr;
double* spot_cutoff_y = nullptr;
double* spot_pupil_half_width_x = nullptr;
double* spot_pupil_half_width_y = nullptr;

double sine_table[452];
double spot_moments[spot_moment_count];
double spot_total_weight = 0;
double spot_grid_divisions = 0;
double pupil_lattice_unit = 1.0 / 16200.0;
double apodization_scale[2] = {1.0, 1.0};
std::int32_t spot_wavelength = 0;
byte_t spot_half_pupil = 0;
byte_t spot_apodised = 0;
byte_t spot_all_wavelengths = 0;
byte_t spot_pupil_gaps = 0;

namespace {

// The five per-ray arrays of one capacity, owned until handed over.
struct per_ray_blocks {
  spot_ray* rays = nullptr;
  std::int32_t* sort = nullptr;
  double* path = nullptr;
  double* segment = nullptr;
  double* dz = nullptr;

  bool allocate(std::int32_t n) {
    if (n < 0 || n == INT32_MAX) return false;
    rays = static_cast<spot_ray*>(mem_alloc(std::max(n, 1), sizeof(spot_ray)));
    sort = static_cast<std::int32_t*>(mem_alloc(n + 1, sizeof(std::int32_t)));
    path = static_cast<double*>(mem_alloc(std::max(n, 1), sizeof(double)));
    segment = static_cast<double*>(mem_alloc(std::max(n, 1), sizeof(double)));
    dz = static_cast<double*>(mem_alloc(std::max(n, 1), sizeof(double)));
    if (rays && sort && path && segment && dz) return true;
    release();
    return false;
  }
  void release() {
    rays = mem_free(rays);
    sort = mem_free(sort);
    path = mem_free(path);
    segment = mem_free(segment);
    dz = mem_free(dz);
  }
};

// Replaces the store's per-ray arrays by blocks of capacity n, keeping the first `keep` rays.
void install(per_ray_blocks& b, std::int32_t n, std::int32_t keep) {
  keep = std::clamp(keep, 0, std::min(n, spot_capacity));
  if (keep > 0) {
    std::memcpy(b.rays, spot_rays, sizeof(spot_ray) * keep);
    std::memcpy(b.path, spot_ray_path_before_image, sizeof(double) * keep);
    std::memcpy(b.segment, spot_ray_last_segment, sizeof(double) * keep);
    std::memcpy(b.dz, spot_ray_image_dz, sizeof(double) * keep);
  }
  mem_free(spot_rays);
  mem_free(spot_sort_index);
  mem_free(spot_ray_path_before_image);
  mem_free(spot_ray_last_segment);
  mem_free(spot_ray_image_dz);
  spot_rays = b.rays;
  spot_sort_index = b.sort;
  spot_ray_path_before_image = b.path;
  spot_ray_last_segment = b.segment;
  spot_ray_image_dz = b.dz;
  spot_capacity = n;
  spot_ray_count = std::min(spot_ray_count, keep);
}

template <typename T>
bool alloc_slots(T*& p, std::int32_t w) {
  p = static_cast<T*>(mem_alloc(std::max(w, 1), sizeof(T)));
  return p != nullptr;
}

}  // namespace

int alloc_spot_store() {
  if (pref_int(pref_max_spd_rays) <= 0) set_pref_int(pref_max_spd_rays, spot_growth_step);
  per_ray_blocks b;
  const std::int32_t c = pref_int(pref_max_spd_rays);
  if (!b.allocate(c)) return status_no_room;
  install(b, c, 0);
  for (int i = 0; i < 452; ++i) sine_table[i] = std::sin(i * std::numbers::pi / 180.0);
  // The per-wavelength arrays keep their first size: a later start-up failure of the
  // per-ray arrays cannot leave them shorter than the loops that read them.
  if (spot_counts == nullptr) {
    const std::int32_t w = std::max(pref_int(pref_max_wavelengths), 1);
    if (!alloc_slots(spot_counts, w) || !alloc_slots(spot_wavelength_sums, w) || !alloc_slots(airy_radius, w) ||
        !alloc_slots(spot_wavelength_moments, w) || !alloc_slots(spot_cutoff_x, w) || !alloc_slots(spot_cutoff_y, w) ||
        !alloc_slots(spot_pupil_half_width_x, w) || !alloc_slots(spot_pupil_half_width_y, w))
      return status_no_room;
    std::fill_n(spot_counts, w, 0);
    spot_wavelength_slots = w;
  }
  pupil_lattice_unit = 1.0 / 16200.0;
  spot_ray_count = 0;
  return 0;
}

int resize_spot_store(std::int32_t n) {
  invalidate_spot_diagram();
  per_ray_blocks b;
  if (!b.allocate(n)) return status_no_room;
  install(b, n, 0);
  reset_spot_counts();
  return 0;
}

int reserve_spot_store(std::int64_t n) {
  const std::int32_t j = spot_capacity;
  if (n <= j) return 0;
  if (n > max_spot_ray_capacity) return status_no_room;
  invalidate_spot_diagram();
  // Doubling keeps a run of ever larger diagrams from copying the store again and again.
  const std::int32_t doubled = std::min(2 * j, max_spot_ray_capacity);
  const std::int32_t wanted = static_cast<std::int32_t>(n);
  per_ray_blocks b;
  std::int32_t c = std::max(doubled, wanted);
  if (!b.allocate(c)) {
    c = wanted;
    if (c == doubled || !b.allocate(c)) return status_no_room;
  }
  install(b, c, spot_ray_count);
  set_pref_int_plain(pref_max_spd_rays, c);
  return 0;
}

int spot_run_start(int k) {
  int start = 0;
  for (int i = 0; i < k && i < spot_wavelength_slots; ++i) start += spot_counts[i];
  return start;
}

int spot_wavelength_loop_count() {
  return std::clamp(pref_int(pref_max_wavelengths), 0, static_cast<int>(spot_wavelength_slots));
}

std::uint64_t spot_store_serial = 0;

void reset_spot_counts() {
  ++spot_store_serial;
  for (int k = 0; k < spot_wavelength_slots; ++k) spot_counts[k] = 0;
  spot_ray_count = 0;
}

void invalidate_spot_diagram() {
  for (int flag : {flag_spot_diagram_valid, flag_spot_results_valid, flag_spot_store_valid}) ccl_flag_clear(flag);
}

bool spot_rays_weighed(int k) {
  const auto weighed = [](int i) { return spot_counts[i] > 0 && wavelength_table[i].weight != 0; };
  if (k >= 0) return k < std::min<int>(num_wavelengths, spot_wavelength_slots) && weighed(k);
  for (int i = 0; i < std::min<int>(num_wavelengths, spot_wavelength_slots); ++i)
    if (weighed(i)) return true;
  return false;
}
