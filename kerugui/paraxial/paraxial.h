// Paraxial optics: the first-order trace of the axial and chief rays, the aberration sums it
// accumulates (first-order colour, third order, pupil, fifth order), the paraxial constants,
// the Petzval radius, lens scaling and the listings the user types.
#pragma once

#include <cstdint>

#include "paraxial/beam_listing.h"
#include "paraxial/gaussian_beam.h"
#include "paraxial/paraxial_arrays.h"
#include "paraxial/paraxial_media.h"
#include "paraxial/paraxial_setup_values.h"

// The nine third-order terms of one surface, or their sums over surfaces.
struct third_order_set {
  double sa, co, as, di, pe;  // spherical, coma, astigmatism, distortion, Petzval
  double psa, pco, pas, pdi;  // the same of the pupil imagery (no pupil Petzval)
};

// Fifth-order coefficients of the current surface and their sums.
struct fifth_order_record {
  double I[12], J[12], T[12];  // intrinsic, induced, total
  double sum_T[12], sum_I[12], sum_J[12];
  double C13, sum_C13;
  double sigma13, sum_sigma13;
  double c2, c3, E6, OQ;  // aspheric working values
};

// What one surface adds, kept for the fifth order of the same surface.
struct surface_working_values {
  double ratio, dn, q, c;      // n/n', n - n', n/n' - 1, curvature used
  double i_after, ibar_after;  // refraction angles
  double n_before;
  double colour[4];  // axial 2-1, axial 2-3, lateral 2-1, lateral 2-3
  double K, Kbar, P;
  double CC, A4, A6, A8, D4, O;
  double y2, ybar2;
  double O4, O3, O2, O1, O0;  // O y^4, O y^3 ybar, ..., O ybar^4
  third_order_set terms;
};

struct paraxial_trace_record {
  double medium_index;  // signed by the propagation direction
  double axial_start_factor = 1;
  double y, u, i, u_after;
  double chief_start_factor = 1;
  double ybar, ubar, ibar, ubar_after;
  double entrance_pupil_radius;
  double lagrange_invariant;
  double colour_sums[4];  // axial 2-1, axial 2-3, lateral 2-1, lateral 2-3
  third_order_set sums;
  third_order_set previous_sums;
  double dispersions[2];  // n2 - n1 and n2 - n3 after the last surface, signed
  double aberration_scale, colour_scale, pupil_scale;
  surface_working_values surface;
  fifth_order_record fifth;
  std::int32_t print_first_surface, print_last_surface;
  std::int32_t trace_wavelength;
  std::int32_t direction_sign = 1;
  std::int32_t listing_kind;  // 0 none, 1 ray rows, 2 colour, 3 third, 4 pupil, 5-7 fifth
  std::int32_t trace_surface;
  std::int32_t last_direction_sign = 1;
  std::uint8_t print_enabled;
  std::uint8_t aspheric_surface;
};

extern paraxial_trace_record paraxial_trace_state;

// The six first-order constants (focal: EFL, NA, F-number, magnification, Gaussian image
// height, Petzval radius; afocal: angular magnification, exit-pupil distance and radius,
// optical invariant, Petzval radius, 0).
// What the paraxial quantities stand at when they are infinite (a vanishing divisor).
constexpr double paraxial_infinity = 1e40;

struct paraxial_constants_record {
  double value[6];
  // False when the lens has neither power nor the afocal mode: it has no constants to give.
  bool has_constants = false;
};

void paraxial_trace(bool x_section);
// Fills the record (print off) or prints the constants.
void paraxial_constants(bool print, bool x_section, paraxial_constants_record* record);
// 1e40 for a flat field.
double petzval_radius(bool x_section);
// Message -2115 when some surface carries data the paraxial model leaves out.
void print_special_data_warning();

// Installs the paraxial built-ins (slots 125-129) into the run time's table.
void register_paraxial_builtins();
