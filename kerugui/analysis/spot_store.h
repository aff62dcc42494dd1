// The spot-ray store: every pupil ray of the last spot diagram that reached the image, the
// per-ray and per-wavelength arrays beside it and the figures the statistics derive. The
// analysis graphics, the autofocus and every spot computation read it.
#pragma once

#include <cstdint>

#include "analysis/spot_ray.h"
#include "lens/lens.h"

struct spot_wavelength_sums_record {
  double v[spot_sum_count];
};

// Normal equations of one wavelength: covariances of the pupil direction (columns 0-2) and
// the right-hand side (column 3) whose solution removes the wavefront's linear part.
struct spot_moments_record {
  double m[3][4];
};

extern spot_ray* spot_rays;
extern std::int32_t spot_ray_count;
// Records every per-ray array holds: the capacity in force. Preference 11 may differ (a
// value stored while no lens is open waits for the next resize).
extern std::int32_t spot_capacity;
extern std::int32_t* spot_sort_index;  // capacity + 1
extern double* spot_ray_path_before_image;
extern double* spot_ray_last_segment;
extern double* spot_ray_image_dz;

// Per-wavelength arrays, sized by preference 10 at start-up and never again.
extern std::int32_t spot_wavelength_slots;
extern std::int32_t* spot_counts;
extern spot_wavelength_sums_record* spot_wavelength_sums;
extern double* airy_radius;
extern spot_moments_record* spot_wavelength_moments;
extern double* spot_cutoff_x;
extern double* spot_cutoff_y;
extern double* spot_pupil_half_width_x;
extern double* spot_pupil_half_width_y;

extern double sine_table[452];  // sin of 0..451 degrees
extern double spot_moments[spot_moment_count];
extern double spot_total_weight;
// Whether any wavelength with stored rays (k < 0), or wavelength k, has rays and a weight
// above 0: without one the analyses that weigh the rays have nothing to weigh, and
// msg_spot_rays_unweighed says so.
bool spot_rays_weighed(int k = -1);
constexpr int msg_spot_rays_unweighed = -2609;
extern double spot_grid_divisions;
extern double pupil_lattice_unit;     // 1/16200 of the pupil radius
extern double apodization_scale[2];   // y, then x
extern std::int32_t spot_wavelength;  // evaluation wavelength, 0-based
extern byte_t spot_half_pupil;
extern byte_t spot_apodised;
extern byte_t spot_all_wavelengths;
// Whether the stored spot diagram holds the rays of one wavelength only (a lens of one
// wavelength, or a diagram of one): a polychromatic figure of it is that wavelength's, and
// the analyses show it as that wavelength's.
inline bool spot_single_wavelength() { return num_wavelengths < 2 || !spot_all_wavelengths; }
extern byte_t spot_pupil_gaps;

constexpr int spot_growth_step = 10000;

// Start-up allocation at preference 11 (0 or below becomes 10000) and preference 10: 0 or -10.
int alloc_spot_store();
// All per-ray arrays to n records, or none of them: 0 or -10. Clears flags 46-48.
int resize_spot_store(std::int32_t n);
// Room for n records before a generation, all or nothing, keeping the rays stored so far:
// at least twice the capacity when that can be had, else n. Raises preference 11 to the
// capacity reached. 0 (also when n records fit already), or -10 when n is above
// max_spot_ray_capacity or memory runs out.
int reserve_spot_store(std::int64_t n);
// Bytes of memory one record takes in the store with its per-ray arrays.
constexpr int spot_ray_bytes = sizeof(spot_ray) + sizeof(std::int32_t) + 3 * sizeof(double);

// Whether k names one of the per-wavelength slots.
inline bool spot_wavelength_slot(int k) { return k >= 0 && k < spot_wavelength_slots; }
// The slot a command's wavelength number names: 0 the evaluation wavelength, n > 0 the n-th;
// a negative number names none (-1, no slot), the least int included, which has no number
// before it.
inline int spot_wavelength_of(int number) { return number == 0 ? spot_wavelength : number > 0 ? number - 1 : -1; }
// The first ray of wavelength k (the rays of one wavelength are contiguous).
int spot_run_start(int k);
// Wavelengths that the per-wavelength loops visit: preference 10, cut to the slots.
int spot_wavelength_loop_count();
// Empties the store for a new generation.
void reset_spot_counts();
// Names the rays the store holds, a new number for each generation: what is worked out from
// the stored rays alone can be kept while it stays the same.
extern std::uint64_t spot_store_serial;
// Clears flags 46, 47 and 48.
void invalidate_spot_diagram();

// A spot diagram held apart from the store: its rays, the per-ray and per-wavelength arrays,
// the statistics, the lattice and the serial. Exchanging it with the store swaps their
// arrays, so that a diagram worked out once can stand in for the store's and give it back
// without a ray traced again. The flags of the store's validity stay with the store.
class held_spot_diagram {
 public:
  held_spot_diagram() = default;
  ~held_spot_diagram();
  held_spot_diagram(held_spot_diagram&& other) noexcept;
  held_spot_diagram& operator=(held_spot_diagram&& other) noexcept;
  held_spot_diagram(const held_spot_diagram&) = delete;
  held_spot_diagram& operator=(const held_spot_diagram&) = delete;

  // Swaps the held diagram with the store's. An empty holder is first given arrays of the
  // store's sizes, so that the store it hands over can take a generation as the store could:
  // 0, or status_no_room (nothing exchanged).
  int exchange();
  bool empty() const { return rays_ == nullptr; }
  std::uint64_t serial() const { return serial_; }
  double grid_divisions() const { return grid_divisions_; }

 private:
  void release();
  spot_ray* rays_ = nullptr;
  std::int32_t ray_count_ = 0, capacity_ = 0;
  std::int32_t* sort_index_ = nullptr;
  double *path_before_image_ = nullptr, *last_segment_ = nullptr, *image_dz_ = nullptr;
  std::int32_t* counts_ = nullptr;
  spot_wavelength_sums_record* wavelength_sums_ = nullptr;
  double* airy_radius_ = nullptr;
  spot_moments_record* wavelength_moments_ = nullptr;
  double *cutoff_x_ = nullptr, *cutoff_y_ = nullptr, *half_width_x_ = nullptr, *half_width_y_ = nullptr;
  double moments_[spot_moment_count] = {};
  double total_weight_ = 0, grid_divisions_ = 0, opd_pv_ = 0, opd_rms_ = 0;
  byte_t half_pupil_ = 0, pupil_gaps_ = 0;
  std::uint64_t serial_ = 0;
};
