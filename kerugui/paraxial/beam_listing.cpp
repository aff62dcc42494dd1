#include "paraxial/beam_listing.h"

#include <cmath>
#include <numbers>

#include "base/base.h"
#include "lens/lens.h"
#include "paraxial/gaussian_beam.h"
#include "paraxial/paraxial_arrays.h"
#include "paraxial/paraxial_media.h"

namespace {

using namespace paraxial_detail;
using std::numbers::pi;

constexpr int msg_heading_y = -2068, msg_heading_x = -2133, msg_m_squared = -2110;
constexpr int msg_two_solutions = -2106, msg_columns = -2107, msg_second = -2109, msg_extra = -2111;

// "%3d " with the surface, then a real field (a blank and eleven characters) per value.
const column_layout beam_rows{"Gaussian beam",
                              {{0, msg_columns}},
                              " {0,2}\\d{1,3} ",
                              {{"SRF", 4},
                               {"BEAM RAD", 12},
                               {"DIVERGENCE", 12},
                               {"WAIST RAD", 12},
                               {"WAIST DIST", 12},
                               {"R BEFORE", 12},
                               {"R AFTER", 12},
                               {"RAYLEIGH", 12}}};

void line(int message) {
  sink::msg_print(message);
  sink::print_newline();
}

void row(const beam_quantities& q, double wle, double r_in, double r_out) {
  print_real_field(q.beam_radius);
  print_real_field(beam_divergence(q.waist_radius, wle));
  print_real_field(q.waist_radius);
  print_real_field(q.waist_distance);
  print_real_field(r_in);
  print_real_field(r_out);
  print_real_line(beam_rayleigh_range(q.waist_radius, wle));
}

// The wavefront radius met a distance d further on by a beam of waist w0 at distance z.
double radius_after(double w0, double z, double d, double wle) {
  const double z1 = z - d;
  return std::fabs(z1) > tiny ? z1 * (1 + std::pow(pi * w0 * w0 / (wle * z1), 2)) : 0.0;
}

void list_solution(const beam_waist& start, double t) {
  const int img = image_surface;
  const bool infinite = beam_start_surface() == 1;
  const double n_obj = beam_medium_index(0);
  const double wle0 = t / n_obj;
  const beam_quantities q0 = beam_from_waist(start.waist_radius, start.waist_distance, wle0);
  if (infinite) {
    sink::msg_print(msg_infinity);
  } else {
    sink::print_int3(0);
    sink::print_blanks(1);
  }
  row(q0, wle0, q0.wavefront_radius, q0.wavefront_radius);
  double r_in =
      infinite ? q0.wavefront_radius : radius_after(start.waist_radius, start.waist_distance, surf(0).TH, wle0);
  beam_rays r;
  if (!infinite) r.translate(surf(0).TH / n_obj);
  beam_gap_walk walk(beam_section_y != 0);
  for (int k = skip_chain_end(1); k <= img; k = skip_chain_end(k + 1)) {
    const double n_out = beam_rays_onto_surface(r, k);
    const double wle = t / n_out;
    const beam_waist b = beam_forward(r, start.waist_radius, start.waist_distance, t, n_obj, n_out);
    const beam_quantities q = beam_from_waist(b.waist_radius, b.waist_distance, wle);
    const surface_record& before = surf(k - 1);
    if (before.index_after && before.index_after[0] == 1.0) sink::print_newline();
    sink::print_int3(k);
    sink::print_blanks(1);
    row(q, wle, r_in, q.wavefront_radius);
    if (k == img) break;
    double d = paraxial_reduced_gap[k] * paraxial_index[k] + (k == img - 1 ? beam_extra_distance : 0.0);
    if (d < 0 && paraxial_index[k] < 0) d = -d;
    r_in = radius_after(b.waist_radius, b.waist_distance, d, wle);
    if (k < img - 1) walk.apply(r, k);
  }
  if (std::fabs(beam_extra_distance) > tiny) {
    sink::msg_print(msg_extra);
    sink::print_number(beam_extra_distance);
    sink::print_newline();
  }
}

}  // namespace

int beam_listing() {
  line(beam_section_y ? msg_heading_y : msg_heading_x);
  // The arrays are built here also when the input beam is given at the object, so that the
  // walk never reads those of another section or wavelength.
  if (const int status = build_paraxial_arrays(beam_section_y != 0, beam_wavelength - 1); status != 0) return status;
  beam_waist start[2];
  if (const int status = beam_start(start); status != 0) return status;
  const gaussian_beam_record& rec = beam_record();
  const double t = beam_vacuum_term(rec.m_squared);
  sink::msg_print(msg_beam_wavelength);
  sink::print_number(beam_vacuum_term(1) * lens_unit_mm * 1000);
  sink::msg_print(msg_m_squared);
  sink::print_number(rec.m_squared);
  sink::print_newline();
  const bool two = beam_two_solutions != 0;
  if (two) line(msg_two_solutions);
  print_column_headings(beam_rows);
  sink::print_newline();
  list_solution(start[0], t);
  if (two) {
    line(msg_second);
    print_column_headings(beam_rows);
    sink::print_newline();
    list_solution(start[1], t);
  }
  return 0;
}
