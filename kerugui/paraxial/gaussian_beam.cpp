#include "paraxial/gaussian_beam.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "lens/lens.h"
#include "paraxial/paraxial_arrays.h"
#include "paraxial/paraxial_media.h"

gaussian_beam_record beam_y, beam_x;
beam_quantities beam_y_second, beam_x_second, beam_out, beam_out_second;
std::uint8_t beam_two_solutions = 0;
std::uint8_t beam_section_y = 1;
int beam_wavelength = 1;
int beam_first_surface = 0, beam_last_surface = 0;
double beam_extra_distance = 0;

namespace {

using namespace paraxial_detail;
using std::numbers::pi;

constexpr int status_no_solution = -2061;

int clamp_surface(int s) { return std::clamp(s, 0, std::max(image_surface, 0)); }

double object_thickness() { return surf(0).TH; }

// Index of the medium after s, limited to the surface before the image (0 when not positive).
double index_before_image(int s) { return beam_medium_index(std::max(0, std::min(s, image_surface - 1))); }

// One focusing (G < 0) or defocusing radial gradient section of phase theta.
void radial_section(beam_rays& r, double g, double G, double n, double theta) {
  double Q, P;
  if (G < 0) {
    theta = std::fmod(theta, 2 * pi);
    Q = std::cos(theta);
    P = g * n * std::sin(theta);
  } else {
    theta = std::clamp(theta, -500.0, 500.0);
    Q = std::cosh(theta);
    P = -g * n * std::sinh(theta);
  }
  if (std::fabs(P) >= tiny) {
    const double d = (1 - Q) / P;
    r.translate(d);
    r.refract(P);
    r.translate(d);
  } else if (Q < 0) {
    r = {-r.h1, -r.a1, -r.h2, -r.a2};
  }
}

// Ray 2 moved back along ray 1 by v: a translation ahead of the matrix.
void pre_translate(beam_rays& r, double v) {
  r.h2 -= v * r.h1;
  r.a2 -= v * r.a1;
}

beam_waist waist_of(double w0, double O, double numerator) {
  if (O <= 0) return {};
  return {std::sqrt(w0 * w0 / O), numerator / O};
}

// The two waists from the given pair, case by case; false when the pair has no solution.
bool complete(gaussian_beam_record& b, beam_quantities& second, double wle, bool& two) {
  const double w = b.beam_radius, w0 = b.waist_radius, z = b.waist_distance, R = b.wavefront_radius;
  const bool gw = b.given[0] != 0, gw0 = b.given[1] != 0, gz = b.given[2] != 0, gR = b.given[3] != 0;
  const auto radius_at = [&](double waist, double dist) {
    return std::fabs(dist) > tiny ? dist * (1 + std::pow(pi * waist * waist / (wle * dist), 2)) : 0.0;
  };
  two = false;
  if (gw0 && gz) {
    if (w0 == 0) return false;
    const double E = wle * z / (pi * w0 * w0);
    b.beam_radius = w0 * std::sqrt(1 + E * E);
    b.wavefront_radius = std::fabs(z) > tiny ? z * (1 + 1 / (E * E)) : 0.0;
  } else if (gw && gR) {
    if (w == 0) return false;
    const double E = wle * R / (pi * w * w);
    b.waist_distance = R / (1 + E * E);
    b.waist_radius = std::fabs(R) > tiny ? w / std::sqrt(1 + 1 / (E * E)) : w;
  } else if (gw && gw0) {
    if (std::fabs(w0) > std::fabs(w)) return false;
    const double d = (pi * w0 / wle) * std::sqrt(w * w - w0 * w0);
    b.waist_distance = d;
    b.wavefront_radius = radius_at(w0, d);
    second = {w, w0, -d, -b.wavefront_radius};
    two = true;
  } else if (gw && gz) {
    if (w == 0) return false;
    const double D = std::pow(w, 4) - 4 * wle * wle * z * z / (pi * pi);
    if (D < 0) return false;
    const double S = std::sqrt(D);
    const double a = std::sqrt((w * w + S) / 2);
    const double a2 = w * w - S > tiny ? std::sqrt((w * w - S) / 2) : 0.0;
    b.waist_radius = a;
    b.wavefront_radius = radius_at(a, z);
    second = {w, a2, z, radius_at(a2, z)};
    two = true;
  } else if (gw0 && gR) {
    if (w0 == 0) return false;
    double r1 = w0, r2 = w0;
    if (R != 0) {
      const double F = pi * w0 / (wle * R), a = F * w0;
      if (1 - 4 * a * a < 0) return false;
      const double S = std::sqrt(1 - 4 * a * a);
      r1 = std::sqrt((1 + S) / (2 * F * F));
      const double q2 = (1 - S) / (2 * F * F);
      r2 = q2 > tiny ? std::sqrt(q2) : 0.0;
    }
    const auto distance = [&](double radius) {
      if (std::fabs(R) <= tiny || radius <= tiny) return 0.0;
      return R / (1 + std::pow(wle * R / (pi * radius * radius), 2));
    };
    b.beam_radius = r1;
    b.waist_distance = distance(r1);
    second = {r2, w0, distance(r2), R};
    two = true;
  } else if (gz && gR) {
    if (z * (R - z) <= 0) return false;
    const double a = std::pow(wle * wle * z * (R - z) / (pi * pi), 0.25);
    if (a <= tiny) return false;
    b.waist_radius = a;
    b.beam_radius = std::sqrt(a * a * (1 + std::pow(wle * z / (pi * a * a), 2)));
  } else {
    return false;
  }
  return true;
}

}  // namespace

gaussian_beam_record& beam_record() { return beam_section_y ? beam_y : beam_x; }
beam_quantities& beam_second() { return beam_section_y ? beam_y_second : beam_x_second; }

void restore_beam_defaults() {
  beam_y = beam_x = gaussian_beam_record{};
  beam_wavelength = 1;
  beam_extra_distance = 0;
  beam_section_y = 1;
  beam_first_surface = 0;
  beam_last_surface = image_surface;
}

double beam_vacuum_term(double m_squared) {
  const int w = std::clamp(beam_wavelength - 1, 0, std::max(num_wavelengths - 1, 0));
  const double wl = wavelength_table ? wavelength_table[w].wavelength : 0.0;
  return 0.001 * wl * m_squared / lens_unit_mm;
}

double beam_medium_index(int s) {
  const int w = std::clamp(beam_wavelength - 1, 0, std::max(num_wavelengths - 1, 0));
  const surface_record& r = surf(clamp_surface(s));
  return r.index_after ? std::fabs(r.index_after[w]) : 1.0;
}

double beam_effective_wavelength(int s, double m_squared) { return beam_vacuum_term(m_squared) / beam_medium_index(s); }

beam_quantities beam_from_waist(double w0, double z, double wle) {
  beam_quantities q{w0, w0, z, 0};
  if (std::fabs(z) < tiny) return q;
  const double rho = pi * w0 * w0 / (wle * z);
  q.wavefront_radius = z * (1 + rho * rho);
  if (std::fabs(rho) > tiny) q.beam_radius = w0 * std::sqrt(1 + 1 / (rho * rho));
  return q;
}

double beam_divergence(double w0, double wle) { return std::fabs(w0) <= tiny ? 0.0 : std::atan(wle / (pi * w0)); }

double beam_rayleigh_range(double w0, double wle) { return pi * w0 * w0 / wle; }

int complete_input_beam() {
  gaussian_beam_record& b = beam_record();
  beam_quantities& second = beam_second();
  second = {};
  const double wle =
      beam_effective_wavelength(std::min(clamp_surface(beam_first_surface), image_surface - 1), b.m_squared);
  gaussian_beam_record work = b;
  bool two = false;
  const bool solved = complete(work, second, wle, two);
  beam_two_solutions = two ? 1 : 0;
  if (!solved) {
    second = {};
    return status_no_solution;
  }
  b = work;
  return 0;
}

void beam_rays::refract(double power) {
  a1 += power * h1;
  a2 += power * h2;
}

void beam_rays::translate(double reduced) {
  h1 -= reduced * a1;
  h2 -= reduced * a2;
}

double beam_rays_onto_surface(beam_rays& r, int k) {
  const int img = image_surface;
  if (k < img) {
    r.refract(paraxial_power[k]);
    return beam_medium_index(k);
  }
  r.translate(beam_extra_distance / paraxial_index[img - 1] + paraxial_reduced_gap[img - 1]);
  return beam_medium_index(img - 1);
}

void beam_gap_walk::apply(beam_rays& rays, int i) {
  const surface_record& s = surf(i);
  const double reduced = paraxial_reduced_gap[i];
  const grin_record* gr = s.grin_record;
  const int w = std::clamp(beam_wavelength - 1, 0, std::max(num_wavelengths - 1, 0));
  if (gr && radial_kind(gr->kind) && std::fabs(gradient_coefficient(*gr, 0, w)) > tiny) {
    const double n = std::fabs(paraxial_index[i]);
    const double G = radial_coefficient(*gr, n, w, !y_section_);
    const double g = std::sqrt(2 * std::fabs(G) / n);
    continuing_ = g >= tiny;
    if (!continuing_) {
      rays.translate(reduced);
      return;
    }
    g_ = g, G_ = G, n_ = n;
    radial_section(rays, g, G, n, g * reduced * n);
    return;
  }
  if (continuing_ && reflects(s) && !gr) {
    radial_section(rays, g_, G_, n_, g_ * reduced * std::fabs(paraxial_index[i]));
    return;
  }
  continuing_ = false;
  rays.translate(reduced);
}

beam_waist beam_forward(const beam_rays& r, double w0, double z, double t, double n_in, double n_out) {
  const double N = pi * w0 * w0 / t;
  const double M = r.a1 * z / n_in + r.a2;
  const double O = M * M + r.a1 * r.a1 * N * N;
  return waist_of(w0, O, ((r.h1 * z / n_in + r.h2) * M + N * N * r.a1 * r.h1) * n_out);
}

beam_waist beam_backward(const beam_rays& r, double w0, double z, double t, double n_in, double n_out) {
  const double N = pi * w0 * w0 / t;
  const double X = r.a1 * z / n_in - r.h1;
  const double O = X * X + r.a1 * r.a1 * N * N;
  return waist_of(w0, O, ((r.h2 - r.a2 * z / n_in) * X - N * N * r.a1 * r.a2) * n_out);
}

int beam_transfer(bool two_solutions, const gaussian_beam_record& in, const beam_quantities& second) {
  beam_out_second = {};
  if (const int status = build_paraxial_arrays(beam_section_y != 0, beam_wavelength - 1); status != 0) return status;
  const int img = image_surface;
  const int first = clamp_surface(beam_first_surface), last = clamp_surface(beam_last_surface);
  const bool infinite = std::fabs(object_thickness()) > infinite_object;
  const double extra = beam_extra_distance;
  beam_rays r;
  beam_gap_walk walk(beam_section_y != 0);
  const auto walk_surfaces = [&](int from, int end) {
    for (int i = from; i <= end; ++i) {
      r.refract(paraxial_power[i]);
      if (i == end) break;
      walk.apply(r, i);
    }
  };
  if (last >= first) {
    walk_surfaces(first + 1, last == img ? img - 1 : last);
    double u = extra / paraxial_index[last];
    if (last == img) {
      u = extra / paraxial_index[img - 1] + (first < img ? paraxial_reduced_gap[img - 1] : 0.0);
    }
    if (first == 0) {
      if (!infinite) pre_translate(r, last == 0 ? 0.0 : object_thickness() / beam_medium_index(0));
    } else if (first < img - 1) {
      pre_translate(r, first == last ? 0.0 : paraxial_reduced_gap[first]);
    }
    r.translate(u);
  } else {
    walk_surfaces(last + 1, first == img ? img - 1 : first);
    double v = paraxial_reduced_gap[last] - extra / paraxial_index[last];
    if (last == img - 1) v = -extra / paraxial_index[last];
    if (last == 0) {
      const double n0 = beam_medium_index(0);
      v = infinite ? -extra / n0 : (object_thickness() - extra) / n0;
    }
    pre_translate(r, v);
    r.translate(first == img ? paraxial_reduced_gap[img - 1] : 0.0);
  }
  const double t = beam_vacuum_term(in.m_squared);
  const double n_in = index_before_image(first == img ? img - 1 : first);
  const double n_out = index_before_image(last == img ? img - 1 : last);
  const auto output = [&](double w0, double z) {
    const beam_waist b =
        last >= first ? beam_forward(r, w0, z, t, n_in, n_out) : beam_backward(r, w0, z, t, n_in, n_out);
    return beam_from_waist(b.waist_radius, b.waist_distance, t / n_out);
  };
  beam_out = output(in.waist_radius, in.waist_distance);
  if (two_solutions) beam_out_second = output(second.waist_radius, second.waist_distance);
  return 0;
}

int beam_start_surface() { return std::fabs(object_thickness()) > infinite_object ? 1 : 0; }

int beam_start(beam_waist start[2]) {
  const gaussian_beam_record& rec = beam_record();
  const beam_quantities& sec = beam_second();
  start[0] = {rec.waist_radius, rec.waist_distance};
  start[1] = {sec.waist_radius, sec.waist_distance};
  if (beam_first_surface <= 0) return 0;
  if (const int status = build_paraxial_arrays(beam_section_y != 0, beam_wavelength - 1); status != 0) return status;
  const int img = image_surface;
  const int first = clamp_surface(beam_first_surface);
  const int end = std::min(first, img - 1);
  const double n_obj = beam_medium_index(0);
  beam_rays r;
  if (beam_start_surface() == 0) r.translate(object_thickness() / n_obj);
  beam_gap_walk walk(beam_section_y != 0);
  for (int k = 1; k <= end; ++k) {
    r.refract(paraxial_power[k]);
    if (k == end) break;
    walk.apply(r, k);
  }
  if (first == img) r.translate(beam_extra_distance / paraxial_index[img - 1] + paraxial_reduced_gap[img - 1]);
  const double t = beam_vacuum_term(rec.m_squared);
  const double n_in = index_before_image(first);
  for (int s = 0; s < 2; ++s)
    start[s] = beam_backward(r, start[s].waist_radius, start[s].waist_distance, t, n_in, n_obj);
  return 0;
}
