// Zernike fits: the polynomials and their variance divisors against the textbook radial
// polynomials over the unit disc, the least squares on wavefronts built from them, and
// the fit of the defocused perfect mirror against its wavefront worked out geometrically.
#include <cmath>
#include <map>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "analysis/zernike_fit.h"
#include "base/status_codes.h"
#include "lens/preferences.h"
#include "spot_fixture.h"
#include "../recording_sink.h"

namespace {

using std::numbers::pi;

// Fringe order as (radial degree n, azimuthal order m, sine term) for Z1..Z37.
struct fringe_term {
  int n, m;
  bool sine;
};
constexpr fringe_term fringe[37] = {
    {0, 0, false},  {1, 1, false}, {1, 1, true},  {2, 0, false}, {2, 2, false}, {2, 2, true},  {3, 1, false},
    {3, 1, true},   {4, 0, false}, {3, 3, false}, {3, 3, true},  {4, 2, false}, {4, 2, true},  {5, 1, false},
    {5, 1, true},   {6, 0, false}, {4, 4, false}, {4, 4, true},  {5, 3, false}, {5, 3, true},  {6, 2, false},
    {6, 2, true},   {7, 1, false}, {7, 1, true},  {8, 0, false}, {5, 5, false}, {5, 5, true},  {6, 4, false},
    {6, 4, true},   {7, 3, false}, {7, 3, true},  {8, 2, false}, {8, 2, true},  {9, 1, false}, {9, 1, true},
    {10, 0, false}, {12, 0, false}};

double factorial(int k) { return std::tgamma(k + 1.0); }

// Z_j (1-based) in polar form from the radial polynomial's closed sum.
double polar_zernike(int j, double rho, double theta) {
  const fringe_term f = fringe[j - 1];
  double radial = 0;
  for (int k = 0; k <= (f.n - f.m) / 2; ++k)
    radial += (k % 2 ? -1 : 1) * factorial(f.n - k) /
              (factorial(k) * factorial((f.n + f.m) / 2 - k) * factorial((f.n - f.m) / 2 - k)) *
              std::pow(rho, f.n - 2 * k);
  return radial * (f.sine ? std::sin(f.m * theta) : std::cos(f.m * theta));
}

double program_zernike(int j, double p, double q) {
  if (j == 1) return 1;
  double t[zernike_max_terms + 1];
  zernike_term_values(p, q, zernike_max_terms, t);
  return t[j - 1];
}

TEST(zernike_terms, follow_the_radial_polynomials_and_are_orthogonal_with_their_divisors) {
  // The terms at scattered points, P = rho cos theta, Q = rho sin theta.
  for (double rho : {0.0, 0.3, 0.71, 1.0})
    for (double theta : {0.0, 0.4, 2.2, 4.9})
      for (int j = 2; j <= 37; ++j)
        EXPECT_NEAR(program_zernike(j, rho * std::cos(theta), rho * std::sin(theta)), polar_zernike(j, rho, theta),
                    1e-12)
            << j;
  // Mean over the unit disc of Z_i Z_j: 0, or 1 / divisor on the diagonal. Composite
  // three-point Gauss in s = rho^2 (uniform in area) and equal angles are exact here.
  const int slices = 200, angles = 64;
  const double node[3] = {-std::sqrt(0.6), 0, std::sqrt(0.6)}, weight[3] = {5 / 9.0, 8 / 9.0, 5 / 9.0};
  std::vector<std::vector<double>> mean(38, std::vector<double>(38, 0.0));
  for (int s = 0; s < slices; ++s)
    for (int g = 0; g < 3; ++g) {
      const double area = (s + 0.5 + 0.5 * node[g]) / slices, rho = std::sqrt(area);
      for (int a = 0; a < angles; ++a) {
        const double theta = 2 * pi * a / angles, w = weight[g] / 2 / slices / angles;
        double z[38];
        for (int j = 1; j <= 37; ++j) z[j] = program_zernike(j, rho * std::cos(theta), rho * std::sin(theta));
        for (int i = 1; i <= 37; ++i)
          for (int j = 1; j <= 37; ++j) mean[i][j] += w * z[i] * z[j];
      }
    }
  for (int i = 1; i <= 37; ++i)
    for (int j = 1; j <= 37; ++j) {
      const fringe_term f = fringe[j - 1];
      const double divisor = f.m == 0 ? f.n + 1 : 2 * (f.n + 1);
      if (j > 1) {
        EXPECT_EQ(zernike_variance_divisor(j), divisor) << j;
      }
      EXPECT_NEAR(mean[i][j], i == j ? 1 / divisor : 0.0, 1e-8) << i << " " << j;
    }
}

TEST(zernike_terms, requests_map_to_term_counts) {
  const std::map<int, int> counts = {{0, 37}, {37, 37}, {36, 37}, {25, 37}, {24, 25}, {16, 25}, {15, 16},
                                     {9, 16}, {8, 9},   {4, 9},   {3, 3},   {2, 3},   {1, 3},   {-1, -1}};
  for (const auto& [request, n] : counts) EXPECT_EQ(zernike_term_count(request), n) << request;
}

// Points of a square lattice inside the unit disc.
std::vector<std::pair<double, double>> disc_points(int across) {
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < across; ++i)
    for (int j = 0; j < across; ++j) {
      const double p = -1 + (2 * i + 1.0) / across, q = -1 + (2 * j + 1.0) / across;
      if (p * p + q * q <= 1) points.emplace_back(p, q);
    }
  return points;
}

TEST(zernike_least_squares, reproduces_a_combination_of_its_terms_and_a_constant) {
  for (int n : {37, 25, 16, 9, 3}) {
    SCOPED_TRACE(n);
    std::vector<double> a(n + 1);
    for (int j = 2; j <= n; ++j) a[j] = std::sin(1.7 * j) / j;
    const double piston = 0.37;
    zernike_sums s;
    s.clear(n);
    for (const auto& [p, q] : disc_points(48)) {
      double t[zernike_max_terms + 1];
      zernike_term_values(p, q, n, t);
      const double rho = std::hypot(p, q), theta = std::atan2(q, p);
      t[n] = piston;
      for (int j = 2; j <= n; ++j) t[n] += a[j] * polar_zernike(j, rho, theta);
      s.add(t);
    }
    zernike_result r;
    ASSERT_TRUE(zernike_least_squares(s, r));
    EXPECT_NEAR(r.coefficient[0], piston, 1e-10);
    double variance = 0;
    for (int j = 2; j <= n; ++j) {
      EXPECT_NEAR(r.coefficient[j - 1], a[j], 1e-10) << j;
      variance += a[j] * a[j] / zernike_variance_divisor(j);
    }
    EXPECT_LT(r.residual_rms, 1e-7);
    EXPECT_NEAR(r.rms(), std::sqrt(variance), 1e-10);
  }
}

TEST(zernike_least_squares, refuses_data_that_cannot_tell_the_terms_apart) {
  // Nine terms on five points, and tilts on points along one line: never a non-finite
  // coefficient, a refusal.
  struct data_case {
    int n;
    std::vector<std::pair<double, double>> points;
  };
  const std::vector<data_case> cases = {
      {9, {{0, 0}, {0.5, 0}, {0, 0.5}, {-0.5, 0.2}, {0.3, -0.6}}},
      {3, {{0.1, 0.1}, {0.2, 0.2}, {0.5, 0.5}, {-0.4, -0.4}}},
      {3, {}},
  };
  for (const data_case& c : cases) {
    zernike_sums s;
    s.clear(c.n);
    for (const auto& [p, q] : c.points) {
      double t[zernike_max_terms + 1];
      zernike_term_values(p, q, c.n, t);
      t[c.n] = p * p + 0.2 * q;
      s.add(t);
    }
    zernike_result r;
    EXPECT_FALSE(zernike_least_squares(s, r)) << c.n << " " << c.points.size();
  }
}

class zernike_fit_test : public spot_test {
 protected:
  // The paraboloid with one wavelength only.
  void monochromatic_paraboloid(double defocus) {
    type({"LEN NEW \"paraboloid\"", "EBR 5", "WV 0.58756", "NXT", "RD -200", "CC -1", "RFL",
          "TH " + std::to_string(-100 + defocus), "END 2"});
  }

  void TearDown() override {
    cond_zrxr = 0;
    set_pref_bool(pref_entrance_pup_wvfrnt_coords, 0);
    spot_test::TearDown();
  }

  // The printed coefficients by term number (0 the piston), the coefficient RMS (-1) and
  // the residual RMS (-2) of a fit command.
  static std::map<int, double> fit(const std::string& line) {
    printed();
    EXPECT_EQ(run(line), 0) << line << "\n" << recorded_output;
    const std::string text = printed();
    std::map<int, double> out;
    static const std::regex coefficient(" (\\S+)<message (-\\d+)>\\n");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), coefficient); it != std::sregex_iterator(); ++it)
      out[-2518 - std::stoi((*it)[2])] = std::stod((*it)[1]);
    static const std::regex totals("<message -2555> (\\S+)<message -2556> (\\S+)\\n");
    std::smatch m;
    if (std::regex_search(text, m, totals)) {
      out[-1] = std::stod(m[1]);
      out[-2] = std::stod(m[2]);
    }
    return out;
  }
};

TEST_F(zernike_fit_test, the_defocused_mirror_fits_its_geometric_defocus) {
  // The image lies delta = 1 before the focus of the paraboloid (f 100, entrance radius 5).
  // The ray of pupil fraction rho reaches the focus at angle theta, tan(theta / 2) =
  // rho / 40; against the reference sphere of radius R = 99 about the image its path
  // differs by W = delta cos(theta) + sqrt(R^2 - delta^2 sin^2(theta)) - delta - R. The
  // focus coefficient is 3 times the disc mean of W (2 rho^2 - 1).
  paraboloid(1.0);
  set_pref_bool(pref_entrance_pup_wvfrnt_coords, 1);
  ASSERT_EQ(compute(64), 0);
  const double delta = 1, radius = 99, lambda = wavelength_mm();
  double c4 = 0;
  const int steps = 20000;
  for (int i = 0; i < steps; ++i) {
    const double rho = (i + 0.5) / steps, u = rho / 40;
    const double sin_t = 2 * u / (1 + u * u), cos_t = (1 - u * u) / (1 + u * u);
    const double w = delta * cos_t + std::sqrt(radius * radius - delta * delta * sin_t * sin_t) - delta - radius;
    c4 += 3 * w / lambda * (2 * rho * rho - 1) * 2 * rho / steps;
  }
  const std::map<int, double> z = fit("zernike_fit 13 1 0 0 0 0");
  ASSERT_EQ(z.size(), 39u);
  EXPECT_NEAR(std::fabs(z.at(3)), std::fabs(c4), 1e-3 * std::fabs(c4));
  for (int j = 1; j < 37; ++j)
    if (j != 3) {
      EXPECT_LT(std::fabs(z.at(j)), 1e-3 * std::fabs(z.at(3))) << "Z" << j + 1;
    }
  EXPECT_LT(z.at(-2), 1e-4);
  // The fitted RMS is the wavefront's own: the focus report's, about the same centroid.
  printed();
  ASSERT_EQ(run("wavefront_focus 1 1 0 0 0"), 0);
  const std::string report = printed();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(report, m, std::regex("<message -2485>\\n (\\S+) (\\S+) ")));
  EXPECT_NEAR(z.at(-1), std::stod(m[2]), 0.01 * std::stod(m[2]));
  // Fitted on the reference sphere instead, the focus term stays within the lattice's
  // reach of the same value.
  set_pref_bool(pref_entrance_pup_wvfrnt_coords, 0);
  EXPECT_NEAR(std::fabs(fit("zernike_fit 13 1 0 0 0 0").at(3)), std::fabs(c4), 0.03 * std::fabs(c4));
}

TEST_F(zernike_fit_test, a_shifted_reference_point_tilts_the_wavefront_along_the_first_or_second_coordinate) {
  // A reference point dy = 0.001 off the focus adds W = dy sin(theta) cos(phi): a tilt of
  // dy sin(theta_max) / lambda at the pupil edge, sin(theta_max) = 2 (1/40) / (1 + 1/1600).
  paraboloid();
  set_pref_bool(pref_entrance_pup_wvfrnt_coords, 1);
  ASSERT_EQ(compute(32), 0);
  const double tilt = 0.001 * (1.0 / 20) / wavelength_mm();
  for (int zrxr : {0, 1}) {
    cond_zrxr = static_cast<byte_t>(zrxr);
    const std::map<int, double> z = fit("zernike_fit 12 1 0.001 0 0 8");
    ASSERT_EQ(z.size(), 11u);
    const int along = zrxr ? 2 : 1, across = zrxr ? 1 : 2;
    EXPECT_NEAR(std::fabs(z.at(along)), tilt, 2e-3 * tilt) << zrxr;
    EXPECT_EQ(z.at(across), 0.0) << zrxr;
  }
}

TEST_F(zernike_fit_test, a_half_pupil_fits_nothing_odd_in_x) {
  // Each traced ray stands for its mirror image too: with the reference on the y axis the
  // terms odd in x (the second coordinate) vanish, the others do not.
  paraboloid(0.5);
  ASSERT_EQ(compute(24, true), 0);
  ASSERT_TRUE(spot_half_pupil);
  const std::map<int, double> z = fit("zernike_fit 12 1 0.002 0 0 0");
  for (int j : {2, 5, 7, 10, 12, 14, 17, 19, 21, 23, 26, 28, 30, 32, 34}) EXPECT_EQ(z.at(j), 0.0) << "Z" << j + 1;
  EXPECT_NE(z.at(1), 0.0);
  EXPECT_NE(z.at(3), 0.0);
}

TEST_F(zernike_fit_test, the_fit_of_all_wavelengths_with_one_equals_the_fit_of_that_one) {
  monochromatic_paraboloid(0.3);
  ASSERT_EQ(compute(32), 0);
  EXPECT_EQ(fit("zernike_fit 10 1 0.001 -0.002 0.1 16"), fit("zernike_fit_all 10 0.001 -0.002 0.1 16"));
  EXPECT_EQ(fit("zernike_fit 11 0 0 0 0 3"), fit("zernike_fit_all 11 0 0 0 3"));
}

TEST_F(zernike_fit_test, arguments_the_fits_do_not_define_are_refused_before_output) {
  monochromatic_paraboloid(0);
  ASSERT_EQ(compute(16), 0);
  struct refusal {
    const char* line;
    int message;
  };
  for (const refusal& r :
       {refusal{"zernike_fit 13 1 0 0 0 -1", msg_zernike_request}, refusal{"zernike_fit 3 1 0 0 0 0", msg_zernike_kind},
        refusal{"zernike_fit_all 14 0 0 0 0", msg_zernike_kind}, refusal{"zernike_fit 13 -1 0 0 0 0", -2492},
        refusal{"zernike_fit 13 2 0 0 0 0", -2492}, refusal{"zernike_fit 13 100000 0 0 0 0", -2492}}) {
    printed();
    EXPECT_EQ(run(r.line), status_prepared) << r.line;
    const std::string text = printed();
    EXPECT_NE(text.find("<formatted " + std::to_string(r.message) + ">"), std::string::npos) << r.line << text;
    EXPECT_EQ(text.find("<message -2518>"), std::string::npos) << r.line;
  }
  // A lattice of a few points cannot carry 37 terms: refused, never non-finite.
  ASSERT_EQ(compute(2), 0);
  printed();
  EXPECT_EQ(run("zernike_fit 13 1 0 0 0 0"), status_prepared);
  EXPECT_TRUE(reported("formatted", msg_zernike_singular)) << recorded_output;
}

}  // namespace
