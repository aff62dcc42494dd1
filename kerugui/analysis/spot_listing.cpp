#include "analysis/spot_listing.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/spot_compute.h"
#include "analysis/spot_generation.h"
#include "analysis/spot_print.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_statistics.h"
#include "analysis/spot_store.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"

namespace {

constexpr int msg_centroid_title = -2501, msg_chief_title = -2500, msg_columns_afocal = -2502, msg_columns = -2503;
constexpr int msg_wavefront_title = -2493, msg_given_point = -2494, msg_wavefront_columns = -2495;
constexpr int msg_last_surface_title = -2496, msg_last_surface_columns = -2497;
constexpr int msg_intensity_title = -2498, msg_intensity_columns = -2499;
constexpr int msg_reference_line = -2504, msg_focus_line = -2505;
constexpr int msg_half_pupil = -2605;

bool given(int i) { return typed_in_call(builtin_argument(i)); }

void heading(int message) {
  sink::msg_print(message, {});
  sink::print_newline();
}

// "%3d" with the ray, then a real field (a blank and eleven characters) per value; each
// wavelength's rays follow a line "WV" and its number.
std::vector<layout_column> ray_columns(std::initializer_list<std::string_view> names) {
  std::vector<layout_column> columns{{"#", 3}, {"PUPIL Y", 12}, {"PUPIL X", 12}};
  for (std::string_view name : names) columns.push_back({name, 12});
  return columns;
}
constexpr std::string_view ray_row_start = "( {0,2}\\d{1,3} |WV\\d)";
const column_layout displacement_rows{
    "spot positions", {{0, msg_columns}}, ray_row_start, ray_columns({"Y", "X", "DY", "DX"})};
const column_layout afocal_displacement_rows{
    "spot positions, afocal", {{0, msg_columns_afocal}}, ray_row_start, ray_columns({"DY (RAD)", "DX (RAD)"})};
const column_layout wavefront_rows{"wavefront points",
                                   {{0, msg_wavefront_columns}},
                                   ray_row_start,
                                   ray_columns({"Y", "X", "Z", "WAVEFRONT", "SPHERE Y", "SPHERE X", "SPHERE Z"})};
const column_layout last_surface_rows{
    "points on the last surface", {{0, msg_last_surface_columns}}, ray_row_start, ray_columns({"Y", "X", "Z", "PATH"})};
const column_layout intensity_rows{"intensities and image points",
                                   {{0, msg_intensity_columns}},
                                   ray_row_start,
                                   ray_columns({"INTENSITY", "Y", "X", "Z"})};

void headings(const column_layout& layout) {
  print_column_headings(layout);
  sink::print_newline();
}

// The image-surface point and direction of a stored ray, in the image surface's frame.
void image_point(const spot_ray& r, int b, double p[3], double d[3]) {
  const ray_record& c = chief_ray;
  const double m = c.dir[2];
  const double a = (std::fabs(m) > 1e-40 ? c.dir[0] / m : 0.0) + r.dx_slope;
  const double bb = (std::fabs(m) > 1e-40 ? c.dir[1] / m : 0.0) + r.dy_slope;
  double cz = 1.0 / std::sqrt(1.0 + a * a + bb * bb);
  if (m < 0.0) cz = -cz;
  d[0] = a * cz;
  d[1] = bb * cz;
  d[2] = cz;
  p[0] = r.dx + c.pos[0];
  p[1] = r.dy + c.pos[1];
  p[2] = spot_ray_image_dz[b] + c.pos[2];
  if (!chief_ray_coordinates || c.chief_ray_frame == nullptr) return;
  const ref_frame& f = *c.chief_ray_frame;
  const double* q = f.rotation;
  const auto back = [&](double v[3]) {
    if (f.kind == 1) {
      const double y = q[4] * v[1] + q[7] * v[2], z = q[5] * v[1] + q[8] * v[2];
      v[1] = y;
      v[2] = z;
    } else if (f.kind == 2) {
      const double x = q[0] * v[0] + q[3] * v[1] + q[6] * v[2];
      const double y = q[1] * v[0] + q[4] * v[1] + q[7] * v[2];
      const double z = q[2] * v[0] + q[5] * v[1] + q[8] * v[2];
      v[0] = x;
      v[1] = y;
      v[2] = z;
    }
  };
  back(p);
  back(d);
  for (int i = 0; i < 3; ++i) p[i] += f.origin[i];
}

// Whether points must be carried into the frame of the surface before the image by the
// global placements rather than by the two thicknesses.
bool placed_apart() {
  update_global_coordinates(0);
  for (int s : {image_surface - 1, image_surface}) {
    const surface_record& rec = surface_array[s];
    const double* g = rec.global_frame;
    if (rec.global_rotated || std::fabs(g[3]) > 1e-10 || std::fabs(g[7]) > 1e-10) return true;
  }
  return false;
}

void to_last_surface_frame(double p[3], bool apart) {
  if (apart) {
    surface_to_surface_frame(p, image_surface, image_surface - 1, true);
    return;
  }
  p[2] += surface_array[image_surface - 1].TH;
  if (!afocal_mode) p[2] += surface_array[image_surface].TH;
}

// Wavefront-error terms of the listing's reference point (y0, x0) at focus f.
struct wavefront_reference {
  bool sphere = false;
  double y = 0, x = 0, t = 0, u = 0, f = 0;
};

double wavefront_error(const spot_ray& r, const wavefront_reference& w) {
  const double n = image_space_index(r.wavelength_index);
  if (w.sphere) {
    double e = r.opd + w.t * n * (w.y * r.pupil_y + w.x * r.pupil_x);
    if (std::fabs(w.u) > 1e-40) e += n * w.u * (r.pupil_x * r.pupil_x + r.pupil_y * r.pupil_y + r.pupil_z * r.pupil_z);
    return e;
  }
  if (!ref_sphere_mode || afocal_mode) return r.opd + n * (w.x * r.dir_x + w.y * r.dir_y + w.f * r.dir_z);
  return r.opd;
}

}  // namespace

int spot_display_command() {
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  const int kind = argument_int(0);
  const int first = given(2) ? argument_int(2) : 1;
  const int last = std::max(first, std::min(given(3) ? argument_int(3) : spot_ray_count, spot_ray_count));
  double y0 = 0, x0 = 0, f0 = 0;
  bool from_chief_ray = false;
  switch (kind) {
    case 0:
    case 1:
      heading(kind == 0 ? msg_centroid_title : msg_chief_title);
      f0 = argument_double(6);
      print_config_line();
      headings(afocal_mode ? afocal_displacement_rows : displacement_rows);
      break;
    case 2:
      sink::msg_print(msg_wavefront_title, {});
      if (argument_int(1) == -2) {
        sink::print_blanks(1);
        sink::msg_print(msg_given_point, {});
        y0 = argument_double(4);
        x0 = argument_double(5);
        f0 = argument_double(6);
        from_chief_ray = true;
      } else {
        f0 = argument_double(6);
        spot_centroid(spot_wavelength, y0, x0, f0);
        y0 += argument_double(4);
        x0 += argument_double(5);
      }
      sink::print_newline();
      print_config_line();
      headings(wavefront_rows);
      break;
    case 3:
      heading(msg_last_surface_title);
      print_config_line();
      headings(last_surface_rows);
      break;
    default:
      heading(msg_intensity_title);
      print_config_line();
      headings(intensity_rows);
      break;
  }
  const double f = chief_frame_active() ? f0 * chief_frame_cz() : f0;
  const ray_record& c = chief_ray;
  // A point given from the chief ray's image point is, at a focus shift, from where the
  // chief ray meets the shifted plane; the reference sphere is centred there.
  const image_offset chief = chief_ray_point_at_focus(f0);
  wavefront_reference w;
  w.y = from_chief_ray ? chief.y + y0 : y0;
  w.x = from_chief_ray ? chief.x + x0 : x0;
  w.f = f;
  if (kind == 2 && ref_sphere_mode && !afocal_mode && std::fabs(c.dir[2]) > 1e-40) {
    const double r = c.ref_sphere_radius;
    w.sphere = true;
    w.y -= chief.y;
    w.x -= chief.x;
    const double s = f / c.dir[2] + r;
    w.t = std::fabs(s) > 1e-40 ? 1.0 / s : s;
    w.u = 0.5 * (1.0 / r - w.t);
  }
  const double* m = spot_moments;
  const int wavelengths = spot_wavelength_loop_count();
  for (int i = 0, start = 0; i < wavelengths; start += spot_counts[i], ++i) {
    if (start >= spot_ray_count) continue;
    sink::print_formatted("%s%d\n", "WV", i + 1);
    const bool apart = (kind == 2 || kind == 3) && placed_apart();
    for (int b = start; b < start + spot_counts[i]; ++b) {
      if (b + 1 < first || b + 1 > last) continue;
      const spot_ray& r = spot_rays[b];
      sink::print_int3(b + 1);
      print_real_field(r.lattice_y * pupil_lattice_unit);
      print_real_field(r.lattice_x * pupil_lattice_unit);
      if (kind == 0 || kind == 1) {
        if (afocal_mode) {
          print_real_field(r.dy_slope - (kind == 0 ? m[mom_mean_dy_slope] : 0.0));
          print_real_field(r.dx_slope - (kind == 0 ? m[mom_mean_dx_slope] : 0.0));
        } else {
          double y = r.dy + r.dy_slope * f, x = r.dx + r.dx_slope * f;
          if (kind == 0) {
            y -= m[mom_mean_dy] + m[mom_mean_dy_slope] * f;
            x -= m[mom_mean_dx] + m[mom_mean_dx_slope] * f;
          }
          print_real_field(y);
          print_real_field(x);
          print_real_field(r.dy_slope);
          print_real_field(r.dx_slope);
        }
        sink::print_newline();
        continue;
      }
      double p[3], d[3];
      image_point(r, b, p, d);
      if (kind == 4) {
        print_real_field(r.weight * r.weight);
        print_real_field(p[1]);
        print_real_field(p[0]);
        print_real_line(p[2]);
        continue;
      }
      double s = spot_ray_last_segment[b];
      if (kind == 2) {
        const double chief_before = c.opl - c.segment * image_space_index(c.wavelength);
        s += (spot_ray_path_before_image[b] - chief_before) / image_space_index(r.wavelength_index);
      }
      for (int k = 0; k < 3; ++k) p[k] -= s * d[k];
      to_last_surface_frame(p, apart);
      print_real_field(p[1]);
      print_real_field(p[0]);
      print_real_field(p[2]);
      if (kind == 3) {
        print_real_line(spot_ray_path_before_image[b]);
        continue;
      }
      const double e = wavefront_error(r, w);
      print_real_field(opd_in_waves ? e * lens_unit_mm / (0.001 * wavelength_table[r.wavelength_index].wavelength) : e);
      print_real_field(r.pupil_y);
      print_real_field(r.pupil_x);
      print_real_field(r.pupil_z);
      sink::print_newline();
    }
  }
  if (!afocal_mode && kind != 3) {
    if (kind == 2) {
      sink::msg_print(msg_reference_line, {});
      sink::print_blanks(3);
      print_real_field(y0);
      print_real_field(x0);
      print_real_line(f0);
    } else {
      sink::msg_print(msg_focus_line, {});
      print_real_line(kind == 4 ? 0.0 : f0);
    }
  }
  return 0;
}

int spot_data_table_command() {
  if (const int status = ensure_spot_diagram(); status != 0) return status;
  const spot_settings_record& s = spot_settings_in_force();
  sink::msg_print(msg_object_point, ref_ray_settings[1], ref_ray_settings[0], ref_ray_settings[2]);
  sink::print_formatted(" %s ", choice_word_upper(1224, spot_all_wavelengths ? 1 : 0).c_str());
  if (spot_apodised) sink::print_formatted("%s", choice_word_upper(1223, 1).c_str());
  sink::print_newline();
  sink::msg_print(msg_spot_grid, {});
  print_real_line(spot_grid_divisions);
  if (!spot_all_wavelengths) {
    print_int_note(spot_wavelength + 1);
    sink::print_newline();
  }
  heading(msg_spot_weights);
  const int count = std::min<int>(num_wavelengths, spot_wavelength_slots);
  print_wavelength_columns(spot_weight_rows, count, [](int k) { print_real_field(wavelength_table[k].weight); });
  if (spot_apodised) {
    sink::msg_print(s.apod_kind == 2 ? msg_apod_na : msg_apod_sizes, {});
    print_real_field(s.apod_size_y);
    print_real_line(s.apod_size_x);
  }
  heading(msg_rays);
  print_wavelength_columns(spot_ray_table_rows, count, [](int k) {
    print_real_field(static_cast<double>(spot_counts[k]) * (1 + spot_half_pupil));
  });
  sink::msg_print(msg_percent, {});
  print_real_line(spot_total_weight > 0.0 ? 100.0 * spot_moments[mom_weight_sum] / spot_total_weight : 0.0);
  sink::msg_print(msg_half_pupil, {});
  print_real_line(spot_half_pupil);
  return 0;
}
