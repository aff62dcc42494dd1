// The paraxial trace, its third- and fifth-order sums and the constants of lenses typed as
// a user types them, against thick-lens optics and the textbook Seidel sums.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "lens/lens_globals.h"
#include "base/report_sink.h"
#include "lens_entry_fixture.h"
#include "paraxial/paraxial.h"
#include "seidel_reference.h"

namespace {

const double five_degrees = std::tan(5 * std::numbers::pi / 180);

class paraxial_trace_test : public lens_entry_test {
 protected:
  // Singlet R +50 / -50, TH 5, n 1.5, object at infinity, image at the paraxial focus.
  void singlet(double ebr, double thickness = 5, const char* angle = "ANG 5") {
    type({"LEN NEW \"singlet\"", "EBR " + std::to_string(ebr), angle, "NXT", "RD 50", "TH " + std::to_string(thickness),
          "GLA N15 1.5 1.5 1.5", "NXT", "RD -50", "TH 40", "PY 0", "END 3"});
  }

  static paraxial_constants_record constants() {
    paraxial_constants_record r{};
    paraxial_constants(false, false, &r);
    return r;
  }

  // A quiet trace that accumulates the sums of a listing kind.
  static const paraxial_trace_record& trace(int kind) {
    paraxial_trace_state.listing_kind = kind;
    paraxial_trace_state.print_enabled = 0;
    paraxial_trace_state.trace_wavelength = current_wavelength;
    paraxial_trace(false);
    return paraxial_trace_state;
  }

  static std::vector<double> raw(const third_order_set& t) { return {t.sa, t.co, t.as, t.pe, t.di}; }
  static std::vector<double> minus(const seidel_result& r, int surface) {
    return {-r.S[0][surface], -r.S[1][surface], -r.S[2][surface], -r.S[3][surface], -r.S[4][surface]};
  }
};

void expect_all_near(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(got[k], want[k], tolerance * std::max(1.0, std::fabs(want[k]))) << "term " << k;
}

TEST_F(paraxial_trace_test, singlet_constants_match_thick_lens_optics) {
  singlet(5);
  const double f = 1 / (0.5 * (2.0 / 50 - 0.5 * 5 / (1.5 * 50 * 50)));  // lensmaker, thick
  const paraxial_constants_record c = constants();
  EXPECT_NEAR(c.value[0], 50.847458, 1e-6);
  EXPECT_NEAR(c.value[0], f, 1e-9);
  EXPECT_NEAR(surface(2).TH, 49.152542, 1e-6);  // back focal length
  EXPECT_NEAR(c.value[1], 5 / f, 1e-9);         // NA = EBR / f in air
  EXPECT_NEAR(c.value[2], f / 10, 1e-9);        // F/# = f / EPD
  EXPECT_NEAR(c.value[5], -75.0, 1e-9);         // Petzval radius -n f of a thin lens of this power
}

TEST_F(paraxial_trace_test, thin_singlet_gives_lensmaker_focal_length_and_petzval) {
  singlet(5, 1e-6);
  const double f = 1 / ((1.5 - 1) * (1 / 50.0 + 1 / 50.0));
  const paraxial_constants_record c = constants();
  EXPECT_NEAR(c.value[0], f, 1e-5);
  EXPECT_NEAR(c.value[5], -1.5 * f, 1e-5);
}

TEST_F(paraxial_trace_test, surface_terms_are_minus_the_textbook_seidel_terms) {
  singlet(5);
  const seidel_result ref = seidel_sums({{1 / 50.0, 5, 1.5}, {-1 / 50.0, surface(2).TH, 1.0}}, 5, five_degrees, 0);
  const paraxial_trace_record& st = trace(3);
  expect_all_near(raw(st.previous_sums), minus(ref, 0), 1e-9);
  std::vector<double> second = raw(st.sums);
  const std::vector<double> first = raw(st.previous_sums);
  for (std::size_t k = 0; k < second.size(); ++k) second[k] -= first[k];
  expect_all_near(second, minus(ref, 1), 1e-9);
  // Printed transverse spherical aberration: S_I / (2 n' u').
  EXPECT_NEAR(st.aberration_scale * st.sums.sa, -0.0767765, 1e-7);
  EXPECT_NEAR(st.aberration_scale * st.sums.sa, ref.total[0] / (2 * ref.u_image), 1e-12);
}

TEST_F(paraxial_trace_test, colour_terms_are_minus_the_textbook_c1_and_c2) {
  // Index 1.5 at the first wavelength, 1.51 at the second and 1.49 at the third: the glass
  // disperses by n2 - n1 = 0.01 and n2 - n3 = 0.02.
  type({"LEN NEW \"singlet\"", "EBR 5", "ANG 5", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.51 1.49", "NXT", "RD -50",
        "TH 40", "PY 0", "END 3"});
  ASSERT_EQ(num_wavelengths, 3);
  const paraxial_trace_record& st = trace(2);
  // Surface terms: the last surface's are kept, the first's are the sums less those.
  const double* last = st.surface.colour;
  const double first[4] = {st.colour_sums[0] - last[0], st.colour_sums[1] - last[1], st.colour_sums[2] - last[2],
                           st.colour_sums[3] - last[3]};
  const double* terms[2] = {first, last};
  for (int pair = 0; pair < 2; ++pair) {
    const double dn = pair == 0 ? 0.01 : 0.02;  // 2-1, then 2-3
    const seidel_result ref =
        seidel_sums({{1 / 50.0, 5, 1.5, dn}, {-1 / 50.0, surface(2).TH, 1.0, 0}}, 5, five_degrees, 0);
    for (int s = 0; s < 2; ++s) {
      EXPECT_NEAR(terms[s][pair], -ref.C[0][s], 1e-12) << "axial, pair " << pair << ", surface " << s + 1;
      EXPECT_NEAR(terms[s][pair + 2], -ref.C[1][s], 1e-12) << "lateral, pair " << pair << ", surface " << s + 1;
    }
    // The singlet is not achromatic: both colours are there.
    EXPECT_GT(std::fabs(ref.C[0][0] + ref.C[0][1]), 1e-4);
  }
}

TEST_F(paraxial_trace_test, x_section_of_a_round_lens_repeats_the_y_section_scaled_by_its_factors) {
  singlet(5);
  const paraxial_trace_record y = trace(3);
  paraxial_trace_state.axial_start_factor = 2;
  paraxial_trace_state.chief_start_factor = 1;
  paraxial_trace_state.listing_kind = 3;
  paraxial_trace(true);
  const paraxial_trace_record& x = paraxial_trace_state;
  EXPECT_NEAR(x.u_after, 2 * y.u_after, 1e-15);
  EXPECT_NEAR(x.ubar_after, y.ubar_after, 1e-15);
  // Spherical aberration grows with the fourth power of the aperture.
  EXPECT_NEAR(x.sums.sa, 16 * y.sums.sa, 1e-12);
  paraxial_trace_state.axial_start_factor = 1;
}

// Every number the ray listing prints, at full precision.
std::vector<double> listed_numbers;
void keep_number(double v, int) { listed_numbers.push_back(v); }

TEST_F(paraxial_trace_test, lagrange_invariant_is_the_same_at_every_surface_of_the_ray_listing) {
  // The singlet behind a plane stop 10 in front of it: the chief ray crosses the axis at
  // the stop, the marginal ray does not, and the invariant mixes both at each surface.
  type({"LEN NEW \"stop\"", "EBR 5", "ANG 5", "NXT", "TH 10", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT",
        "RD -50", "TH 40", "PY 0", "END 4"});
  const report_sink saved = current_report_sink();
  report_sink keeping = saved;
  keeping.recorded_number = keep_number;
  set_report_sink(keeping);
  listed_numbers.clear();
  paraxial_trace_state.listing_kind = 1;
  paraxial_trace_state.print_enabled = 1;
  paraxial_trace_state.print_first_surface = 1;
  paraxial_trace_state.print_last_surface = image_surface;
  paraxial_trace_state.trace_wavelength = current_wavelength;
  paraxial_trace(false);
  set_report_sink(saved);
  // Rows of PY PU PI PYC PUC PIC with the slopes after the surface: n' (PUC PY - PU PYC).
  const double index_after[] = {1.0, 1.5, 1.0, 1.0};
  ASSERT_EQ(listed_numbers.size(), 6u * 4);
  const double h = 5 * five_degrees;  // n u-bar y at the stop: the field angle times the beam
  for (int s = 0; s < 4; ++s) {
    const double* row = &listed_numbers[6 * s];
    EXPECT_NEAR(index_after[s] * (row[4] * row[0] - row[1] * row[3]), h, 1e-12) << "surface " << s + 1;
  }
  EXPECT_NEAR(paraxial_trace_state.lagrange_invariant, h, 1e-12);
}

TEST_F(paraxial_trace_test, moved_stop_obeys_the_stop_shift_equations) {
  singlet(5);
  const third_order_set at_lens = trace(3).sums;
  // The same lens behind a plane stop 10 in front of it.
  type({"LEN NEW \"stop\"", "EBR 5", "ANG 5", "NXT", "TH 10", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT",
        "RD -50", "TH 40", "PY 0", "END 4"});
  const third_order_set shifted = trace(3).sums;
  const double E = (10 * five_degrees) / 5;    // (ybar* - ybar) / y at the lens
  const std::vector<double> a = raw(at_lens);  // sa, co, as, pe, di
  const std::vector<double> predicted = {a[0], a[1] + E * a[0], a[2] + 2 * E * a[1] + E * E * a[0], a[3],
                                         a[4] + E * (3 * a[2] + a[3]) + 3 * E * E * a[1] + E * E * E * a[0]};
  expect_all_near(raw(shifted), predicted, 1e-9);
  const seidel_result ref = seidel_sums({{1 / 50.0, 5, 1.5}, {-1 / 50.0, 40, 1.0}}, 5, five_degrees, 10);
  EXPECT_NEAR(shifted.sa, -ref.total[0], 1e-12);
  EXPECT_NEAR(shifted.di, -ref.total[4], 1e-12);
}

TEST_F(paraxial_trace_test, aperture_scaling_of_third_and_fifth_order_spherical_aberration) {
  struct sample {
    double sa3, t1;
  };
  std::vector<sample> samples;
  for (double ebr : {2.5, 5.0}) {
    singlet(ebr);
    const paraxial_trace_record& st = trace(6);
    samples.push_back({st.aberration_scale * st.sums.sa, st.aberration_scale * st.fifth.sum_T[0]});
  }
  EXPECT_NEAR(samples[1].sa3 / samples[0].sa3, 8.0, 1e-9);
  EXPECT_NEAR(samples[1].t1 / samples[0].t1, 32.0, 1e-9);
  // Third plus fifth order come close to the exact ray (-0.0789747 at EBR 5): the sum
  // printed by the listings.
  EXPECT_NEAR(samples[1].sa3 + samples[1].t1, -0.0789085, 1e-7);
  EXPECT_NEAR(samples[0].sa3 + samples[0].t1, -0.00966369, 1e-8);
}

TEST_F(paraxial_trace_test, lens_without_field_keeps_fifth_order_finite) {
  singlet(5);
  // The set-up never leaves a lens without field; the trace is handed one directly.
  object_height = 0;
  chief_ray_entry_height = 0;
  const paraxial_trace_record& st = trace(7);
  for (int k = 0; k < 12; ++k) {
    EXPECT_TRUE(std::isfinite(st.fifth.sum_T[k])) << k;
    EXPECT_EQ(st.fifth.J[k], 0.0) << k;
  }
  EXPECT_TRUE(std::isfinite(st.fifth.sum_sigma13));
  EXPECT_EQ(st.fifth.sum_C13, 0.0);
}

TEST_F(paraxial_trace_test, axial_gradient_gap_to_the_image_takes_the_image_thickness_once) {
  // A block whose index grows along the axis, n(z) = 1.6 + 0.02 z, 10 long, with the image
  // plane 3 behind its end (the image surface's thickness, in the same medium). The chief
  // ray enters at the stop on the front face with n u = tan 5 deg and keeps n u on its way,
  // so at the image plane it stands tan 5 deg times the integral of dz / n(z) over 0..13
  // (Simpson's rule) from the axis; the thickness taken twice would integrate to 16.
  type({"LEN NEW \"block\"", "EBR 5", "ANG 5", "NXT", "TH 10", "GLA N16 1.6 1.6 1.6", "NXT", "TH 3", "END 2"});
  double none[3] = {0, 0, 0}, linear[3] = {0.02, 0.02, 0.02};
  grin_record block{};
  block.kind = 1;
  block.coefficients[0] = none;
  block.coefficients[4] = linear;
  surface(1).grin_record = &block;
  const paraxial_trace_record& st = trace(0);
  surface(1).grin_record = nullptr;
  const auto path = [](double length) {
    const int steps = 1000;
    double sum = 0;
    for (int i = 0; i <= steps; ++i) {
      const double weight = i == 0 || i == steps ? 1 : (i % 2 ? 4 : 2);
      sum += weight / (1.6 + 0.02 * length * i / steps);
    }
    return sum * length / steps / 3;
  };
  EXPECT_NEAR(st.ybar, five_degrees * path(13), 1e-9);
  EXPECT_GT(std::fabs(five_degrees * (path(16) - path(13))), 1e-3);
  EXPECT_NEAR(st.ubar, five_degrees / (1.6 + 0.02 * 13), 1e-12);
}

TEST_F(paraxial_trace_test, concave_mirror_focuses_at_half_its_radius) {
  type({"LEN NEW \"mirror\"", "EBR 5", "ANG 1", "NXT", "RD -100", "TH -40", "RFL", "PY 0", "END 2"});
  const paraxial_trace_record& st = trace(3);
  EXPECT_LT(st.medium_index, 0);
  EXPECT_EQ(st.last_direction_sign, -1);
  // Transverse third-order spherical aberration of a mirror: y^3 / (2 R^2).
  EXPECT_NEAR(std::fabs(st.aberration_scale * st.sums.sa), 125.0 / 20000, 1e-12);
  const paraxial_constants_record c = constants();
  EXPECT_NEAR(std::fabs(c.value[0]), 50.0, 1e-9);
  EXPECT_NEAR(c.value[5], -50.0, 1e-9);  // R / 2
}

TEST_F(paraxial_trace_test, ideal_lens_bends_by_its_power_without_changing_the_medium) {
  type({"LEN NEW \"ideal\"", "EBR 5", "NXT", "PFL 100", "TH 100", "END 2"});
  const paraxial_trace_record& st = trace(0);
  EXPECT_NEAR(st.u, -5.0 / 100, 1e-15);
  EXPECT_NEAR(constants().value[0], 100.0, 1e-9);
  EXPECT_NEAR(st.medium_index, 1.0, 0);
}

TEST_F(paraxial_trace_test, a_skip_link_back_ends_the_chain_instead_of_looping) {
  singlet(5);
  surface(2).SKP = 1;
  const paraxial_trace_record& st = trace(3);
  EXPECT_EQ(st.trace_surface, image_surface);
  surface(2).SKP = 0;
}

}  // namespace
