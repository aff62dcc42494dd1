// A lens built directly in the records for the ray-trace tests: surfaces, index arrays and
// the lens-level values the trace reads, all restored when the fixture ends.
#pragma once

#include <cstring>
#include <deque>
#include <vector>

#include "lens/lens_globals.h"
#include "lens/surface_array.h"
#include "raytrace/ray_trace.h"

class test_lens {
 public:
  explicit test_lens(int image) : surfaces_(image + 1) {
    for (surface_record& s : surfaces_) {
      std::memset(&s, 0, sizeof s);
      s.medium_kind = s.medium_kind_before = medium_air;
      s.curvature_factor = s.thickness_factor = 1.0;
    }
    surface_array = surfaces_.data();
    image_surface = image;
    num_wavelengths = 1;
    afocal_mode = 0;
    aperture_check = 1;
    extended_aperture_mode = 0;
    wide_angle_mode = 0;
    telecentric_mode = 0;
    ray_aim_mode = 1;
    cond_sasd = 0.0;
    cond_tanc = 0;
    cond_epxy = 0;
    differentials_allowed = 0;
    aiming_model_valid = 0;
    reference_surface = 1;
    object_height = 0.0;
    chief_ray_entry_height = 0.0;
    entrance_beam_radius = 1.0;
    global_coords_valid = 0;
    reset_ray_trace();
    surfaces_[0].TH = 1e20;
    for (surface_record& s : surfaces_) s.index_after = s.index_before = medium(1.0);
  }
  ~test_lens() {
    surface_array = nullptr;
    image_surface = 0;
    global_coords_valid = 0;
    reset_ray_trace();
  }
  test_lens(const test_lens&) = delete;
  test_lens& operator=(const test_lens&) = delete;

  surface_record& operator[](int i) { return surfaces_[i]; }

  // One index per wavelength, owned by the fixture.
  double* medium(double n) {
    media_.push_back(std::vector<double>(8, n));
    return media_.back().data();
  }
  // The medium after surface i (and before surface i + 1).
  void set_glass(int i, double n) {
    surfaces_[i].index_after = medium(n);
    if (i + 1 < static_cast<int>(surfaces_.size())) surfaces_[i + 1].index_before = surfaces_[i].index_after;
  }

  decentre_tilt_record* record() {
    records_.emplace_back();
    std::memset(&records_.back(), 0, sizeof(decentre_tilt_record));
    return &records_.back();
  }

 private:
  std::vector<surface_record> surfaces_;
  std::deque<std::vector<double>> media_;
  std::deque<decentre_tilt_record> records_;
};
