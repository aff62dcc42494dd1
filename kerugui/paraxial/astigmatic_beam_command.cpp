// A general astigmatic Gaussian beam followed through the real lens along its chief ray:
// nine exact rays measure the first-order optics from the object to every surface, the
// beam is carried with it and listed as its footprint on each surface and its wavefronts
// and waists across the beam.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "paraxial/astigmatic_beam_state.h"
#include "paraxial/paraxial_builtins.h"

namespace {

constexpr int msg_title = -2116, msg_m_squared = -2157, msg_columns = -2119, msg_waist_columns = -2120,
              msg_no_waist = -2121;
constexpr int msg_uneven_steps = -2126;

// "%3d" and three blanks, then the beam radii, the ellipse's angle, the wavefront radii and
// their angle, each a blank and eleven characters; the waist row under it gives the waist
// radii and, past the angle, the waist distances.
const layout_line beam_line{0,
                            {{"SRF", 6},
                             {"RADIUS Y", 12},
                             {"RADIUS X", 12},
                             {"ANGLE", 12},
                             {"WAVEFR R Y", 12},
                             {"WAVEFR R X", 12},
                             {"ANGLE", 12}}};
const layout_line waist_line{6, {{"WAIST Y", 12}, {"WAIST X", 12}, {"", 12}, {"DIST Y", 12}, {"DIST X", 12}}};
const column_layout beam_rows{"astigmatic beam", {{0, msg_columns}}, " {0,2}\\d{1,3}   ", {beam_line}};
const column_layout beam_and_waist_rows{"astigmatic beam with waists",
                                        {{0, msg_columns, 0, true}, {0, msg_waist_columns}},
                                        " {0,2}\\d{1,3}   ",
                                        {beam_line, waist_line}};
constexpr int status_zero_radius = -2118, status_no_ray_spacing = -2117;

// An object at infinity is traced from a finite object point on the same field angle; the
// lens gets every value this changes back when the command ends, however it ends.
class finite_object_stand_in {
 public:
  finite_object_stand_in() : active_(std::fabs(surface_array[0].TH) > infinite_object) {
    if (!active_) return;
    for (int s = 1; s <= image_surface; ++s) {
      kinds_.push_back({surface_array[s].curvature_kind, surface_array[s].thickness_kind});
      surface_array[s].curvature_kind = surface_array[s].thickness_kind = 0;
    }
    aperture_spec = 0;
    field_spec = 1;
    surface_array[0].TH = 1000;
    lens_setup();
  }
  ~finite_object_stand_in() {
    if (!active_) return;
    for (int s = 1; s <= image_surface && s <= static_cast<int>(kinds_.size()); ++s) {
      surface_array[s].curvature_kind = kinds_[s - 1][0];
      surface_array[s].thickness_kind = kinds_[s - 1][1];
    }
    aperture_spec = aperture_spec_, field_spec = field_spec_;
    ebr_setting = ebr_, object_na = object_na_, image_axial_slope = image_slope_, image_na = image_na_;
    f_number = f_number_, object_height = object_height_, field_angle = field_angle_;
    gaussian_image_height = image_height_;
    surface_array[0].TH = object_thickness_;
    lens_setup();
  }
  finite_object_stand_in(const finite_object_stand_in&) = delete;
  finite_object_stand_in& operator=(const finite_object_stand_in&) = delete;
  bool active() const { return active_; }

 private:
  bool active_;
  std::vector<std::array<byte_t, 2>> kinds_;
  byte_t aperture_spec_ = aperture_spec, field_spec_ = field_spec;
  double ebr_ = ebr_setting, object_na_ = object_na, image_slope_ = image_axial_slope, image_na_ = image_na;
  double f_number_ = f_number, object_height_ = object_height, field_angle_ = field_angle;
  double image_height_ = gaussian_image_height, object_thickness_ = surface_array[0].TH;
};

// Distance along the chief ray from its object point to surface 1.
double chief_path_to_first_surface(int& status) {
  ray_record copy{};
  status = launch_beam_ray(copy, 0);
  if (status != 0) return 0;
  update_global_coordinates(0);
  double from[3], to[3];
  surface_point_to_global(beam_launch.point, surface_array[0], from);
  step_ray_surface(copy);
  surface_point_to_global(copy.pos, surface_array[1], to);
  return std::hypot(to[0] - from[0], to[1] - from[1], to[2] - from[2]);
}

struct printed_range {
  int first, last;
};

printed_range range_of(bool all, int f, int l) {
  if (all) return {0, image_surface};
  if (f != 0) return {f, std::max(f, l)};
  if (l != 0) return {0, l};
  return {image_surface, image_surface};
}

bool chief_valid() { return ccl_flag_test(flag_chief_ray_valid) != 0; }

double index_at_ray(const ray_record& r) {
  if (r.grin_state >= 1) return r.grin_index;
  return r.index_in != nullptr ? r.index_in[r.wavelength] : 1.0;
}

// An empty line ahead of each element: the surface follows air and starts its group.
bool starts_element(int s) {
  const surface_record& before = surface_array[s - 1];
  const bool after_air = before.index_after == nullptr || before.index_after[0] == 1.0;
  const int role = surface_array[s].group_role;
  return s > 1 && after_air && (role == 0 || role == 1);
}

void print_waists(double wy, double wx, double zy, double zx) {
  sink::print_blanks(6);
  print_real_field(wy);
  print_real_field(wx);
  sink::print_blanks(12);
  print_real_field(zy);
  print_real_line(zx);
}

struct listing {
  printed_range range;
  bool waist_rows;
  double m_squared;
};

// Where a listing row stands: its label and whether it is printed; a surface row may
// start an element's block, a row of a step inside a gradient medium never does.
struct row_place {
  int label;
  bool print;
  bool surface;
};

// The beam at the point the nine rays stand at; returns the chief-frame status.
int evaluate_point(const listing& out, ray_record rays[9], row_place at) {
  ray_record& chief = rays[0];
  const ray_record* const neighbours[8] = {&rays[1], &rays[2], &rays[3], &rays[4],
                                           &rays[5], &rays[6], &rays[7], &rays[8]};
  astig_beam_record& w = astig_beam_work;
  const double n = index_at_ray(chief);
  beam_transfer_matrix(0, n, chief, neighbours, w.transfer_matrix);
  surface_frame_values sv = evaluate_beam_surface_frame(n, out.m_squared);
  if (std::fabs(sv.psi) < 0.25) sv.psi = 0;
  if (at.print) {
    if (at.surface && starts_element(at.label)) sink::print_newline();
    sink::print_formatted("%3d   ", at.label);
    print_real_field(sv.w_y);
    print_real_field(sv.w_x);
    print_real_field(sv.psi);
  }
  std::copy(&w.transfer_matrix[0][0], &w.transfer_matrix[0][0] + 16, &w.prev_surface_matrix[0][0]);
  beam_transfer_matrix(1, n, chief, neighbours, w.transfer_matrix);
  chief_frame_values cv;
  const int status = evaluate_beam_chief_frame(n, out.m_squared, cv);
  if (std::fabs(cv.phi) < 0.25) cv.phi = 0;
  if (at.print) {
    print_real_field(cv.R_y);
    print_real_field(cv.R_x);
    print_real_line(cv.phi);
    if (out.waist_rows) {
      if (cv.waist_y <= -1 || cv.waist_x <= -1) {
        sink::msg_print(msg_no_waist);
        sink::print_newline();
      } else {
        print_waists(cv.waist_y, cv.waist_x, cv.distance_y, cv.distance_x);
      }
    }
  }
  std::copy(&w.transfer_matrix[0][0], &w.transfer_matrix[0][0] + 16, &w.prev_chief_matrix[0][0]);
  return status;
}

// The nine rays through one gradient medium, each with the states it passes at every full
// step; false when they do not all take the same number of steps, so that step k of the
// chief ray has no counterpart among its neighbours.
using medium_steps = std::array<std::vector<ray_record>, 9>;
bool cross_medium(ray_record rays[9], medium_steps& steps) {
  for (int k = 0; k < 9; ++k) {
    steps[k].clear();
    grin_step_log = &steps[k];
    step_ray_surface(rays[k]);
  }
  grin_step_log = nullptr;
  return std::all_of(steps.begin() + 1, steps.end(),
                     [&steps](const std::vector<ray_record>& s) { return s.size() == steps[0].size(); });
}

// The rows of the steps inside a medium entered at surface `entry`, labelled by the entry
// surface plus the step's number. Inside the medium there is no surface to fall on: the
// footprint row gives the beam's cross-section.
void evaluate_steps(const listing& out, const medium_steps& steps, int entry) {
  for (std::size_t j = 0; j < steps[0].size(); ++j) {
    ray_record at[9];
    for (int k = 0; k < 9; ++k) at[k] = steps[k][j];
    std::copy(at[0].dir, at[0].dir + 3, at[0].normal);
    at[0].normal_len2 = 1.0;
    evaluate_point(out, at, {entry + static_cast<int>(j) + 1, cond_gprt != 0, false});
  }
}

void identity(beam_matrix& m) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0 : 0.0;
}

void report_chief_failure(const ray_record& chief) {
  sink::msg_print(chief.error, {chief.surface});
  sink::print_newline();
}

}  // namespace

int astigmatic_beam_command() {
  sink::msg_print(msg_title);
  sink::print_newline();
  const double w_y = argument_double(2);
  if (std::fabs(w_y) < 1e-40) return status_zero_radius;
  // The neighbouring rays start EBR x 1e-6 from the chief ray: with no spacing the
  // matrix would be 0 / 0.
  if ((std::fabs(ebr_setting * 1e-6) + 1.0) - 1.0 == 0.0) return status_no_ray_spacing;
  const bool all = argument_int(1) != 0;
  const int f = argument_int(7), l = argument_int(8);
  if (!all) {
    if (const int r = check_listing_range(f, l)) return r;
  }
  listing out{range_of(all, f, l), argument_int(0) != 0, std::max(1.0, argument_double(9))};
  double w_x = argument_double(3);
  if (std::fabs(w_x) < 1e-40) w_x = w_y;
  sink::msg_print(msg_beam_wavelength);
  sink::print_number(wavelength_table[current_wavelength].wavelength);
  sink::print_blanks(3);
  sink::msg_print(msg_m_squared);
  sink::print_number(out.m_squared);
  sink::print_newline();
  print_config_note();
  print_column_headings(out.waist_rows ? beam_and_waist_rows : beam_rows);
  sink::print_newline();

  astig_beam_record& w = astig_beam_work;
  identity(w.prev_surface_matrix);
  identity(w.prev_chief_matrix);
  const finite_object_stand_in stand_in;
  double carry_back = 0;
  if (stand_in.active()) {
    if (const int r = trace_chief_ray()) return r;
    int status = 0;
    carry_back = chief_path_to_first_surface(status);
    if (status != 0) return status;
  } else if (!chief_valid()) {
    if (const int r = trace_chief_ray()) return r;
  }

  ray_record rays[9]{};
  for (int k = 0; k < 9; ++k)
    if (const int r = launch_beam_ray(rays[k], beam_ray_kinds[k])) return r;
  const ray_record& c = chief_ray;
  w.n_obj = surface_array[0].index_after != nullptr ? surface_array[0].index_after[c.wavelength] : 1.0;
  w.wavelength_um = wavelength_table[c.wavelength].wavelength;
  const beam_input in{w_y, w_x, argument_double(4), argument_double(5), argument_double(6), out.m_squared, carry_back};
  double waists[4];
  build_start_state(in, waists);

  if (out.range.first == 0) {
    if (stand_in.active()) {
      sink::msg_print(msg_infinity);
      sink::print_blanks(3);
    } else {
      sink::print_formatted("%3d   ", 0);
    }
    print_real_field(w_y);
    print_real_field(w_x);
    print_real_field(in.theta_deg);
    print_real_field(in.R_y);
    print_real_field(in.R_x);
    print_real_line(in.theta_deg);
    if (out.waist_rows) print_waists(waists[0], waists[1], waists[2], waists[3]);
    sink::print_newline();
  }

  int status = 0;
  ray_record& chief = rays[0];
  const auto neighbour_failed = [&rays] {
    return std::any_of(rays + 1, rays + 9, [](const ray_record& r) { return r.error != 0; });
  };
  medium_steps steps;
  while (chief.surface < image_surface && chief.error == 0 && !neighbour_failed()) {
    const int from = chief.surface;
    const bool medium = chief.grin_state >= 1;
    bool even = true;
    if (medium) even = cross_medium(rays, steps);
    else
      for (ray_record& r : rays) step_ray_surface(r);
    // A ray that failed in the medium is reported as a failure, not as uneven steps.
    if (chief.error != 0 || neighbour_failed()) break;
    if (!even) {
      sink::msg_print(msg_uneven_steps, {from});
      sink::print_newline();
      break;
    }
    if (medium) evaluate_steps(out, steps, from);
    // The row of a surface that opens a gradient medium is the medium's first row: it is
    // printed wherever the range lies.
    const int s = chief.surface;
    const bool opens_medium = chief.grin_state >= 1;
    status = evaluate_point(out, rays, {s, (s >= out.range.first && s <= out.range.last) || opens_medium, true});
  }
  if (chief.error != 0) report_chief_failure(chief);
  return status;
}
