#include "analysis/spot_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <utility>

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

namespace {

// Every generation's serial: a diagram held apart and given back keeps its own, so the store's
// is not a count.
std::uint64_t generations = 0;

}  // namespace

void reset_spot_counts() {
  spot_store_serial = ++generations;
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

held_spot_diagram::~held_spot_diagram() { release(); }

held_spot_diagram::held_spot_diagram(held_spot_diagram&& other) noexcept { *this = std::move(other); }

held_spot_diagram& held_spot_diagram::operator=(held_spot_diagram&& other) noexcept {
  if (this == &other) return *this;
  release();
  rays_ = std::exchange(other.rays_, nullptr);
  ray_count_ = other.ray_count_;
  capacity_ = other.capacity_;
  sort_index_ = std::exchange(other.sort_index_, nullptr);
  path_before_image_ = std::exchange(other.path_before_image_, nullptr);
  last_segment_ = std::exchange(other.last_segment_, nullptr);
  image_dz_ = std::exchange(other.image_dz_, nullptr);
  counts_ = std::exchange(other.counts_, nullptr);
  wavelength_sums_ = std::exchange(other.wavelength_sums_, nullptr);
  airy_radius_ = std::exchange(other.airy_radius_, nullptr);
  wavelength_moments_ = std::exchange(other.wavelength_moments_, nullptr);
  cutoff_x_ = std::exchange(other.cutoff_x_, nullptr);
  cutoff_y_ = std::exchange(other.cutoff_y_, nullptr);
  half_width_x_ = std::exchange(other.half_width_x_, nullptr);
  half_width_y_ = std::exchange(other.half_width_y_, nullptr);
  std::copy(std::begin(other.moments_), std::end(other.moments_), moments_);
  total_weight_ = other.total_weight_;
  grid_divisions_ = other.grid_divisions_;
  opd_pv_ = other.opd_pv_;
  opd_rms_ = other.opd_rms_;
  half_pupil_ = other.half_pupil_;
  pupil_gaps_ = other.pupil_gaps_;
  serial_ = other.serial_;
  return *this;
}

void held_spot_diagram::release() {
  for (void* p : std::initializer_list<void*>{rays_, sort_index_, path_before_image_, last_segment_, image_dz_, counts_,
                                              wavelength_sums_, airy_radius_, wavelength_moments_, cutoff_x_, cutoff_y_,
                                              half_width_x_, half_width_y_})
    mem_free(p);
  rays_ = nullptr;
  sort_index_ = counts_ = nullptr;
  path_before_image_ = last_segment_ = image_dz_ = airy_radius_ = nullptr;
  wavelength_sums_ = nullptr;
  wavelength_moments_ = nullptr;
  cutoff_x_ = cutoff_y_ = half_width_x_ = half_width_y_ = nullptr;
}

int held_spot_diagram::exchange() {
  if (empty()) {
    per_ray_blocks b;
    if (!b.allocate(spot_capacity)) return status_no_room;
    rays_ = b.rays;
    sort_index_ = b.sort;
    path_before_image_ = b.path;
    last_segment_ = b.segment;
    image_dz_ = b.dz;
    capacity_ = spot_capacity;
    ray_count_ = 0;
    const std::int32_t w = spot_wavelength_slots;
    if (!alloc_slots(counts_, w) || !alloc_slots(wavelength_sums_, w) || !alloc_slots(airy_radius_, w) ||
        !alloc_slots(wavelength_moments_, w) || !alloc_slots(cutoff_x_, w) || !alloc_slots(cutoff_y_, w) ||
        !alloc_slots(half_width_x_, w) || !alloc_slots(half_width_y_, w)) {
      release();
      return status_no_room;
    }
    std::fill_n(counts_, std::max(w, 1), 0);
  }
  std::swap(rays_, spot_rays);
  std::swap(ray_count_, spot_ray_count);
  std::swap(capacity_, spot_capacity);
  std::swap(sort_index_, spot_sort_index);
  std::swap(path_before_image_, spot_ray_path_before_image);
  std::swap(last_segment_, spot_ray_last_segment);
  std::swap(image_dz_, spot_ray_image_dz);
  std::swap(counts_, spot_counts);
  std::swap(wavelength_sums_, spot_wavelength_sums);
  std::swap(airy_radius_, airy_radius);
  std::swap(wavelength_moments_, spot_wavelength_moments);
  std::swap(cutoff_x_, spot_cutoff_x);
  std::swap(cutoff_y_, spot_cutoff_y);
  std::swap(half_width_x_, spot_pupil_half_width_x);
  std::swap(half_width_y_, spot_pupil_half_width_y);
  std::swap(moments_, spot_moments);
  std::swap(total_weight_, spot_total_weight);
  std::swap(grid_divisions_, spot_grid_divisions);
  std::swap(opd_pv_, spot_opd_pv);
  std::swap(opd_rms_, spot_opd_rms);
  std::swap(half_pupil_, spot_half_pupil);
  std::swap(pupil_gaps_, spot_pupil_gaps);
  std::swap(serial_, spot_store_serial);
  return 0;
}
