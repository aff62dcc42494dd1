#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lens/glass_reset.h"
#include "lens/glass_table.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "../recording_sink.h"
#include "ccl/ccl_flags.h"
#include "raytrace/lens_setup.h"
#include "lens/surface_array.h"
#include "../lens/lens_fixture.h"

// A lens database with the glass code started, and the reference singlet of the setup
// tests at hand: object at infinity, stop on surface 1, entrance beam radius 10, radii
// 100 and -100, centre thickness 5, index 1.5 at every wavelength, image distance solved
// for a paraxial focus (PY 0), field angle 5 degrees.
class setup_test : public LensDatabaseTest {
 protected:
  static constexpr double degree = 0.017453292519943295;

  void SetUp() override {
    LensDatabaseTest::SetUp();
    reset_glass_subsystem();
    create_glass_table();
    add_constant_glass("N15", 1.5);
  }

  void TearDown() override {
    free_records();
    reset_glass_subsystem();
    LensDatabaseTest::TearDown();
  }

  static void free_records() {
    for (int s = 0; s < surface_capacity; ++s) {
      surface_record& r = surface_array[s];
      free_special_record(r.asphere_record);
      free_special_record(r.diffractive_record);
      free_special_record(r.table_data);
      free_special_record(r.coordinate_record);
      free_special_record(r.return_record);
      free_special_record(r.global_ref_record);
      r.asphere_record = nullptr;
      r.diffractive_record = nullptr;
      r.table_data = nullptr;
      r.coordinate_record = r.return_record = r.global_ref_record = nullptr;
    }
  }

  // A glass of one index at every wavelength, named for table media.
  static void add_constant_glass(const char* name, double n) {
    glass_table_entry e;
    std::snprintf(e.name, sizeof e.name, "%-10s", name);
    e.dispersion_kind = dispersion_model;
    const int k = add_glass_entry(e);
    glass_table[static_cast<size_t>(k)].dispersion_kind = dispersion_model;
    std::vector<double> w(25, 0.0), v(25, 0.0);
    w[0] = 0.55;
    v[0] = n;
    glass_table[static_cast<size_t>(k)].model_wavelengths = w;
    glass_table[static_cast<size_t>(k)].model_values = v;
  }

  static void set_glass(int s, const char* name) {
    surface_record& r = surface_array[s];
    r.medium_kind = medium_table_unresolved;
    std::snprintf(r.glass_name, sizeof r.glass_name, "%-10s", name);
    indices_changed = 1;
  }

  static void set_air(int s) {
    surface_record& r = surface_array[s];
    r.medium_kind = medium_air;
    std::snprintf(r.glass_name, sizeof r.glass_name, "%-10s", "AIR");
    indices_changed = 1;
  }

  static void reference_singlet() {
    free_records();
    reset_new_lens_data();
    image_surface = 3;
    stop_surface = 1;
    reference_surface = 1;
    surface_array[0].TH = 1e20;
    surface_array[1].CV = 0.01;
    surface_array[1].TH = 5;
    surface_array[2].CV = -0.01;
    surface_array[2].thickness_kind = 5;  // PY
    surface_array[2].thickness_value = 0;
    set_glass(1, "N15");
    aperture_spec = 0;
    ebr_setting = 10;
    field_spec = 1;
    field_angle = 5 * degree;
  }

  static surface_record& surf(int s) { return surface_array[s]; }

  // Messages shown through the message box since the last call.
  static std::vector<int> boxes() {
    std::vector<int> numbers;
    std::size_t at = 0;
    while ((at = recorded_output.find("<box ", at)) != std::string::npos) {
      numbers.push_back(std::atoi(recorded_output.c_str() + at + 5));
      at += 5;
    }
    recorded_output.clear();
    return numbers;
  }

  static bool flag(int f) { return ccl_flag_test(f) != 0; }
};
