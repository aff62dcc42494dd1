// Gaussian beam completion and transfer against the complex beam parameter: q = (distance
// past the waist) + i zR, a thin lens 1/q -> 1/q - 1/f, a gap q -> q + d, a refraction in
// reduced form. The program's signs: waist distance positive when the waist lies after the
// surface, wavefront radius positive for a converging beam.
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

#include "lens/lens_globals.h"
#include "lens_entry_fixture.h"
#include "paraxial/astigmatic_beam_state.h"
#include "paraxial/gaussian_beam.h"

namespace {

using std::numbers::pi;
using q_type = std::complex<double>;
constexpr double lambda = 0.58756e-3;

struct plane_beam {
  double w, w0, z, R;
};

plane_beam from_q(q_type q, double lam = lambda) {
  const double zr = q.imag();
  const double w0 = std::sqrt(zr * lam / pi);
  return {w0 * std::sqrt(1 + std::pow(q.real() / zr, 2)), w0, -q.real(),
          std::fabs(q.real()) < 1e-40 ? 0.0 : -(q.real() + zr * zr / q.real())};
}

q_type waist_q(double w0, double z, double lam = lambda) { return {-z, pi * w0 * w0 / lam}; }

class gaussian_beam_test : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    restore_beam_defaults();
  }
  // Biconvex singlet R 50/-50, TH 5, n 1.5, the image 40 after it; object distance 100.
  static void singlet() {
    type({"LEN NEW \"singlet\"", "WV 0.58756", "EBR 5", "TH 100", "NXT", "RD 50", "TH 5", "GLA N15 1.5 1.5 1.5", "NXT",
          "RD -50", "TH 40", "END 3"});
    restore_beam_defaults();
  }
  static void given(int first, int second, double v1, double v2) {
    gaussian_beam_record& b = beam_y;
    double* q[4] = {&b.beam_radius, &b.waist_radius, &b.waist_distance, &b.wavefront_radius};
    for (int k = 0; k < 4; ++k) b.given[k] = 0;
    *q[first] = v1, *q[second] = v2;
    b.given[first] = 2, b.given[second] = 1;
  }
};

enum { W = 0, W0 = 1, Z = 2, R = 3 };

TEST_F(gaussian_beam_test, six_completion_cases_against_the_beam_parameter) {
  singlet();
  const double zr = pi * 0.01 / lambda;
  const double z_two = zr * std::sqrt(3.0);
  // w and z: w0^4 - w^2 w0^2 + (lambda z / pi)^2 = 0 has two roots.
  const double a = std::pow(lambda * 50 / pi, 2), disc = std::sqrt(std::pow(0.2, 4) - 4 * a);
  const double w0_big = std::sqrt((0.04 + disc) / 2), w0_small = std::sqrt((0.04 - disc) / 2);
  // w0 and R: z^2 - R z + zR^2 = 0.
  const double zr_r = pi * 0.01 / lambda, d_r = std::sqrt(1000.0 * 1000.0 - 4 * zr_r * zr_r);
  // w and R: 1/q = -1/R - i lambda / (pi w^2) in the standard convention.
  const q_type q_wr = 1.0 / q_type(-1 / 100.0, -lambda / (pi * 0.04));
  struct expectation {
    const char* name;
    int first, second;
    double v1, v2;
    plane_beam one;
    bool two;
    plane_beam other;
  } cases[] = {
      {"w0 z", W0, Z, 0.1, 50, from_q(waist_q(0.1, 50)), false, {}},
      {"w R", W, R, 0.2, 100, from_q(q_wr), false, {}},
      {"w w0", W, W0, 0.2, 0.1, from_q(waist_q(0.1, z_two)), true, from_q(waist_q(0.1, -z_two))},
      {"w z", W, Z, 0.2, 50, from_q(waist_q(w0_big, 50)), true, from_q(waist_q(w0_small, 50))},
      {"w0 R", W0, R, 0.1, 1000, from_q(q_type(-(1000 + d_r) / 2, zr_r)), true,
       from_q(q_type(-(1000 - d_r) / 2, zr_r))},
      {"z R", Z, R, 50, 100, from_q(q_type(-50, std::sqrt(50.0 * 50))), false, {}},
  };
  for (const expectation& e : cases) {
    given(e.first, e.second, e.v1, e.v2);
    ASSERT_EQ(complete_input_beam(), 0) << e.name;
    EXPECT_EQ(beam_two_solutions, e.two ? 1 : 0) << e.name;
    const gaussian_beam_record& b = beam_y;
    EXPECT_NEAR(b.beam_radius, e.one.w, 1e-9) << e.name;
    EXPECT_NEAR(b.waist_radius, e.one.w0, 1e-9) << e.name;
    EXPECT_NEAR(b.waist_distance, e.one.z, 1e-6) << e.name;
    EXPECT_NEAR(b.wavefront_radius, e.one.R, 1e-6 * std::fabs(e.one.R) + 1e-9) << e.name;
    if (!e.two) continue;
    const beam_quantities& s = beam_y_second;
    EXPECT_NEAR(s.beam_radius, e.other.w, 1e-9) << e.name;
    EXPECT_NEAR(s.waist_radius, e.other.w0, 1e-9) << e.name;
    EXPECT_NEAR(s.waist_distance, e.other.z, 1e-6) << e.name;
    EXPECT_NEAR(s.wavefront_radius, e.other.R, 1e-6 * std::fabs(e.other.R)) << e.name;
  }
  EXPECT_NEAR(z_two, 92.61008, 1e-5);
}

TEST_F(gaussian_beam_test, pairs_without_a_solution_leave_the_record) {
  singlet();
  struct refusal {
    const char* name;
    int first, second;
    double v1, v2;
  } cases[] = {
      {"waist above the beam radius", W, W0, 0.1, 0.2},
      {"waist distance beyond the beam radius", W, Z, 0.2, 300},
      {"wavefront inside the waist distance", Z, R, 50, 40},
      {"zero waist", W0, Z, 0, 10},
  };
  for (const refusal& c : cases) {
    given(c.first, c.second, c.v1, c.v2);
    const gaussian_beam_record before = beam_y;
    EXPECT_EQ(complete_input_beam(), -2061) << c.name;
    EXPECT_EQ(std::memcmp(&before, &beam_y, sizeof before), 0) << c.name;
    EXPECT_EQ(beam_y_second.beam_radius, 0) << c.name;
  }
}

TEST_F(gaussian_beam_test, ideal_lens_focuses_the_waist) {
  type({"LEN NEW \"ideal\"", "WV 0.58756", "EBR 5", "TH 0", "NXT", "PFL 100", "TH 100", "END 2"});
  restore_beam_defaults();
  given(W0, Z, 0.1, 0);
  beam_last_surface = 1;
  ASSERT_EQ(complete_input_beam(), 0);
  ASSERT_EQ(beam_transfer(false, beam_y, beam_y_second), 0);
  const plane_beam want = from_q(1.0 / (1.0 / waist_q(0.1, 0) - 1 / 100.0));
  EXPECT_NEAR(beam_out.waist_radius, want.w0, 1e-9);
  EXPECT_NEAR(beam_out.waist_distance, want.z, 1e-7);
  EXPECT_NEAR(beam_out.waist_radius, 0.0881858, 1e-7);
  EXPECT_NEAR(beam_out.waist_distance, 22.23270, 1e-5);
  EXPECT_NEAR(beam_out.wavefront_radius, 100, 1e-9);
  // Evaluated 10 beyond the image surface instead.
  beam_last_surface = 2;
  beam_extra_distance = 10;
  ASSERT_EQ(beam_transfer(false, beam_y, beam_y_second), 0);
  const plane_beam far = from_q(1.0 / (1.0 / waist_q(0.1, 0) - 1 / 100.0) + 110.0);
  EXPECT_NEAR(beam_out.beam_radius, far.w, 1e-9);
  EXPECT_NEAR(beam_out.waist_distance, far.z, 1e-7);
  EXPECT_NEAR(beam_out.wavefront_radius, far.R, 1e-6);
}

TEST_F(gaussian_beam_test, singlet_forward_then_back_returns_the_input) {
  singlet();
  given(W0, Z, 1, 0);
  beam_last_surface = 2;
  ASSERT_EQ(complete_input_beam(), 0);
  ASSERT_EQ(beam_transfer(false, beam_y, beam_y_second), 0);
  // Reduced beam parameter through the two refractions and the glass.
  const double n = 1.5;
  q_type q = waist_q(1, 0) + 100.0;
  q = 1.0 / (1.0 / q - (n - 1) / 50.0);
  q = q + 5 / n;
  q = 1.0 / (1.0 / q - (1 - n) / -50.0);
  const plane_beam want = from_q(q);
  EXPECT_NEAR(beam_out.waist_radius, want.w0, 1e-9);
  EXPECT_NEAR(beam_out.waist_distance, want.z, 1e-7);
  EXPECT_NEAR(beam_out.beam_radius, want.w, 1e-9);
  // The output given at surface 2 and carried back to the object surface.
  const beam_quantities out = beam_out;
  given(W0, Z, out.waist_radius, out.waist_distance);
  beam_first_surface = 2;
  beam_last_surface = 0;
  ASSERT_EQ(complete_input_beam(), 0);
  ASSERT_EQ(beam_transfer(false, beam_y, beam_y_second), 0);
  EXPECT_NEAR(beam_out.waist_radius, 1, 1e-9);
  EXPECT_NEAR(beam_out.waist_distance, 0, 1e-7);
  // The same start found by the listing's walk back from surface 2.
  beam_waist start[2];
  ASSERT_EQ(beam_start(start), 0);
  EXPECT_NEAR(start[0].waist_radius, 1, 1e-9);
  EXPECT_NEAR(start[0].waist_distance, 0, 1e-7);
}

// The astigmatic beam through a 4x4 matrix without x-y coupling: each principal section
// follows its own beam parameter, the coupling stays exactly 0.
void set_matrix(const double m[4][4]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) astig_beam_work.transfer_matrix[i][j] = m[i][j];
}

TEST_F(gaussian_beam_test, astigmatic_beam_without_coupling_follows_each_section) {
  type({"LEN NEW \"air\"", "WV 0.58756", "END 2"});
  astig_beam_work.wavelength_um = 0.58756;
  astig_beam_work.n_obj = 1;
  double waists[4];
  build_start_state({0.2, 0.3, 0, 0, 0, 1, 0}, waists);
  EXPECT_EQ(astig_beam_work.start_state.t, beam_complex(0));
  EXPECT_NEAR(waists[0], 0.2, 1e-12);
  EXPECT_NEAR(waists[2], 0, 1e-12);
  // A gap of 30, a thin lens of focal length 100 (reduced slopes), then 50 more.
  const double d1 = 30, f = 100, d2 = 50;
  const double a = 1 - d2 / f, b = d1 + d2 - d1 * d2 / f, c = -1 / f, d = 1 - d1 / f;
  const double m[4][4] = {{a, 0, b, 0}, {0, a, 0, b}, {c, 0, d, 0}, {0, c, 0, d}};
  set_matrix(m);
  const surface_frame_values s = evaluate_beam_surface_frame(1, 1);
  chief_frame_values cf;
  ASSERT_EQ(evaluate_beam_chief_frame(1, 1, cf), 0);
  const auto through = [&](double w0) {
    q_type q = waist_q(w0, 0) + d1;
    q = 1.0 / (1.0 / q - 1 / f);
    return from_q(q + d2);
  };
  const plane_beam y = through(0.2), x = through(0.3);
  EXPECT_NEAR(s.w_y, y.w, 1e-9);
  EXPECT_NEAR(s.w_x, x.w, 1e-9);
  EXPECT_EQ(s.psi, 0);
  EXPECT_EQ(cf.phi, 0);
  EXPECT_EQ(astig_beam_work.chief_state.t, beam_complex(0));
  EXPECT_NEAR(cf.R_y, y.R, 1e-6 * std::fabs(y.R));
  EXPECT_NEAR(cf.waist_y, y.w0, 1e-9);
  EXPECT_NEAR(cf.distance_x, x.z, 1e-7);
}

TEST_F(gaussian_beam_test, astigmatic_start_at_45_degrees_marks_the_coupling) {
  type({"LEN NEW \"air\"", "WV 0.58756", "END 2"});
  astig_beam_work.wavelength_um = 0.58756;
  double waists[4];
  for (const double theta : {45.0, -45.0}) {
    build_start_state({0.2, 0.3, 0, 0, theta, 1, 0}, waists);
    const beam_state& s = astig_beam_work.start_state;
    EXPECT_EQ(s.t, beam_complex(theta > 0 ? -1e10 : 1e10)) << theta;
    EXPECT_LT(std::abs(s.qx - s.qy), 1e-15) << theta;
  }
  // A rotated beam in free space keeps its axes: psi is the rotation, the radii each
  // section's own.
  build_start_state({0.2, 0.3, 0, 0, 30, 1, 0}, waists);
  const double m[4][4] = {{1, 0, 200, 0}, {0, 1, 0, 200}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  set_matrix(m);
  const surface_frame_values v = evaluate_beam_surface_frame(1, 1);
  EXPECT_NEAR(std::fabs(v.psi), 30, 1e-9);
  const double wa = from_q(waist_q(0.2, 0) + 200.0).w, wb = from_q(waist_q(0.3, 0) + 200.0).w;
  EXPECT_NEAR(std::min(v.w_x, v.w_y), std::min(wa, wb), 1e-9);
  EXPECT_NEAR(std::max(v.w_x, v.w_y), std::max(wa, wb), 1e-9);
}

}  // namespace
