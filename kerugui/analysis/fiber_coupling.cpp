#include "analysis/fiber_coupling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "analysis/psf_grid.h"
#include "analysis/pupil_grid.h"
#include "analysis/spot_generation.h"
#include "analysis/wavefront_sampling.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "numerics/memory.h"
#include "numerics/numerics.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr int msg_title = -2630, msg_mode_radius = -2631, msg_step_index = -2635;
constexpr int msg_core_index = -2636, msg_cladding_index = -2637, msg_core_radius = -2638, msg_offset_y = -2639;
constexpr int msg_offset_x = -2640, msg_tilt_a = -2641, msg_tilt_b = -2642, msg_efficiency = -2632;
constexpr int msg_efficiency_db = -2643, msg_db = -2644, msg_coefficient_re = -2633, msg_coefficient_im = -2634;

struct fiber {
  int kind;
  double mode_radius, n_core, n_clad, core_radius;
  double offset_y, offset_x, tilt_a, tilt_b;
};

// Amplitude of the fiber's fundamental mode at distance rho from its axis.
class mode_profile {
 public:
  mode_profile(const fiber& f, double k0) : f_(f) {
    if (f.kind == 0) return;
    const double v = k0 * f.core_radius * std::sqrt(f.n_core * f.n_core - f.n_clad * f.n_clad);
    u_ = 2.414213562373095 * v / (1 + std::pow(4 + v * v * v * v, 0.25));
    w_ = std::sqrt(std::max(0.0, v * v - u_ * u_));
    const double j = std::cyl_bessel_j(0.0, u_), k = bessel_k0(w_);
    j_scale_ = std::fabs(j) > 1e-40 ? 1 / j : j;
    k_scale_ = std::fabs(k) > 1e-40 ? 1 / k : k;
  }
  double at(double rho) const {
    if (f_.kind == 0) {
      const double e = -(rho * rho) / (f_.mode_radius * f_.mode_radius);
      return e < -200 ? 0.0 : std::exp(e);
    }
    const double t = f_.core_radius;
    if (rho <= t) return std::cyl_bessel_j(0.0, rho * u_ / t) * j_scale_;
    return bessel_k0(rho * w_ / t) * k_scale_;
  }

 private:
  const fiber& f_;
  double u_ = 0, w_ = 0, j_scale_ = 1, k_scale_ = 1;
};

void flip_odd_samples(cplx* g, int n) {
  for (int r = 0; r < n; ++r)
    for (int c = (r + 1) % 2; c < n; c += 2) {
      cplx& v = g[static_cast<std::size_t>(r) * n + c];
      v = {-v.re, -v.im};
    }
}

// Each line's first label and its second, padded so that the values stand in two columns
// and no label runs into its number.
constexpr int first_label_width = 28, second_label_width = 18;

void print_rounded(int label, int width, double value) {
  sink::print_label(label, width);
  sink::record_number_field(value);
  sink::print_number_styled(round_significant(value, 4), 0, 0, 0);
}

}  // namespace

int fiber_coupling_command() {
  if (afocal_mode) return msg_fiber_afocal;
  const int number = argument_int(0);
  fiber f{};
  f.kind = argument_int(1);
  if (f.kind != 0 && f.kind != 1) {
    sink::msg_format(msg_fiber_kind, {});
    return status_prepared;
  }
  f.mode_radius = argument_double(2) < 1e-40 ? 0.01 : argument_double(2);
  f.n_core = argument_double(3) < 1 ? 1.5 : argument_double(3);
  f.n_clad = argument_double(4) >= f.n_core ? 0.99 * f.n_core : argument_double(4);
  f.core_radius = argument_double(5) < 1e-40 ? 0.01 : argument_double(5);
  const int n = fft_grid_size(argument_int(7));
  int m = 0;
  if (!pupil_samples_across(argument_int(8), n, m)) return status_prepared;
  f.offset_y = argument_double(9);
  f.offset_x = argument_double(10);
  f.tilt_a = argument_double(11);
  f.tilt_b = argument_double(12);
  if (!ccl_flag_test(flag_chief_ray_valid)) {
    if (const int status = trace_chief_ray(); status != 0) return status;
  }
  const int w = number >= 1 && number <= num_wavelengths ? number - 1 : chief_ray.wavelength;
  auto* field = static_cast<cplx*>(mem_alloc(n * n, sizeof(cplx)));
  if (field == nullptr) return status_no_room;
  pupil_extent extent{};
  if (const int status = exit_pupil_extent_quietly(w, extent); status != 0) {
    mem_free(field);
    return status;
  }
  auto* mode = static_cast<cplx*>(mem_alloc(n * n, sizeof(cplx)));
  if (mode == nullptr) {
    mem_free(field);
    return status_no_room;
  }
  const double wl = wavelength_table[w].wavelength, n_image = image_space_index(w);
  const double radius = chief_ray.ref_sphere_radius;
  const double d = std::max(extent.width_x, extent.width_y);
  const double delta = 0.001 * wl * m / (n * d * lens_unit_mm * n_image) * std::fabs(radius);
  const auto lattice = [&](double width) {
    return std::clamp(static_cast<int>(std::floor(width * m / d + 0.5)), 1, n);
  };
  fill_pupil_grid(field, w, n, lattice(extent.width_x), lattice(extent.width_y));
  const double step = pupil_grid_step;
  flip_odd_samples(field, n);
  fft_2d(field, field, n, n, 0);
  flip_odd_samples(field, n);
  // Wavenumbers per lens unit, so that a lens in inches couples as the same lens in mm.
  const double k0 = 2 * pi * 1000 * lens_unit_mm / wl, kn = k0 * n_image;
  const double q = std::fabs(radius) > 1e-40 ? pi * 1000 * n_image * lens_unit_mm / (wl * radius) : 0.0;
  const double kc = chief_ray.dir[0], lc = chief_ray.dir[1];
  const mode_profile profile(f, k0);
  const bool tilted = std::fabs(f.tilt_a) > 1e-40 || std::fabs(f.tilt_b) > 1e-40;
  const double a = f.tilt_a * pi / 180, b = f.tilt_b * pi / 180;
  double p_re = 0, p_im = 0, sf = 0, sg = 0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const std::size_t i = static_cast<std::size_t>(r) * n + c;
      const double x = (c - n / 2) * delta, y = (n / 2 - r) * delta;
      const double phi = std::fmod(q * (x * x + y * y + 2 * radius * (kc * x + lc * y)) + (n - r - c) * pi / n, 2 * pi);
      const cplx rotated = cplx_mul(cplx_make(std::sin(phi), std::cos(phi)), field[i]);
      field[i] = cplx_conj(rotated);
      const double xf = x - f.offset_x, yf = y - f.offset_y;
      const double amplitude = profile.at(std::hypot(xf, yf));
      if (tilted) {
        const double psi = std::fmod((xf * -std::sin(a) + yf * std::sin(b) * std::cos(a)) * kn, 2 * pi);
        mode[i] = {amplitude * std::cos(psi), amplitude * std::sin(psi)};
      } else {
        mode[i] = {amplitude, 0.0};
      }
      if (r == 0 || c == 0) continue;
      const cplx prod = cplx_mul(field[i], cplx_conj(mode[i]));
      p_re += prod.re;
      p_im += prod.im;
      sf += field[i].re * field[i].re + field[i].im * field[i].im;
      sg += mode[i].re * mode[i].re + mode[i].im * mode[i].im;
    }
  mem_free(field);
  mem_free(mode);
  const double norm = sf * sg < 1e-40 ? 1.0 : std::sqrt(sf * sg);
  const double c_re = p_re / norm, c_im = p_im / norm;
  const double eta = c_re * c_re + c_im * c_im;
  const double db = eta < 1e-40 ? 0.0 : 10 * std::log10(eta);
  sink::msg_print(msg_title, {});
  sink::print_newline();
  sink::msg_print(msg_spread_wavelength, w + 1);
  sink::print_newline();
  print_config_note();
  if (f.kind == 0) {
    sink::print_label(msg_mode_radius, first_label_width);
    sink::print_number(f.mode_radius);
  } else {
    sink::msg_print(msg_step_index, {});
    sink::msg_print(msg_core_index, {});
    sink::print_number(f.n_core);
    sink::msg_print(msg_cladding_index, {});
    sink::print_number(f.n_clad);
    sink::msg_print(msg_core_radius, {});
    sink::print_number(f.core_radius);
  }
  sink::print_newline();
  sink::print_label(msg_offset_y, first_label_width);
  sink::print_number(f.offset_y);
  sink::print_label(msg_offset_x, second_label_width);
  sink::print_number(f.offset_x);
  sink::print_newline();
  sink::print_label(msg_tilt_a, first_label_width);
  sink::print_number(f.tilt_a);
  sink::print_label(msg_tilt_b, second_label_width);
  sink::print_number(f.tilt_b);
  sink::print_newline();
  const byte_t trim = pref_bool(pref_trim_numeric_output);
  set_pref_bool(pref_trim_numeric_output, 1);
  print_rounded(msg_efficiency, first_label_width, eta);
  print_rounded(msg_efficiency_db, second_label_width, db);
  sink::msg_print(msg_db, {});
  sink::print_newline();
  print_rounded(msg_coefficient_re, first_label_width, c_re);
  print_rounded(msg_coefficient_im, second_label_width, c_im);
  sink::print_newline();
  set_pref_bool(pref_trim_numeric_output, trim);
  report_pupil_grid_sampling(false, w, n, m, step);
  return 0;
}

int fiber_coupling_command_2() {
  // The short form lacks the unused text argument: the same values with one left out, so
  // that the line kept in the history is the full command.
  constexpr int full_count = 13, text_argument = 6;
  static char no_text[1] = {0};
  std::array<ccl_value, full_count> values{};
  std::array<ccl_value*, full_count> pointers{};
  for (int i = 0; i < full_count; ++i) {
    pointers[i] = &values[i];
    const int from = i < text_argument ? i : i - 1;
    if (i == text_argument) continue;
    if (const ccl_value* v = builtin_argument(from)) values[i] = *v;
  }
  values[8].type = ccl_type_int;
  values[8].value.i = argument_int(7);
  values[8].dim1 = values[8].dim2 = 0;
  values[text_argument].type = ccl_type_char;
  values[text_argument].value.p = no_text;
  values[text_argument].dim1 = 1;
  values[text_argument].origin = -1;
  values[12].origin = 0;
  ccl_value** const given = ccl_args;
  const int given_count = ccl_nargs;
  ccl_args = pointers.data();
  ccl_nargs = full_count;
  ccl_command = command_fiber_coupling;
  submit_current_command();
  const int status = fiber_coupling_command();
  ccl_args = given;
  ccl_nargs = given_count;
  return status;
}
