#include "paraxial/paraxial_setup_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/base.h"
#include "lens/lens.h"
#include "ccl/ccl.h"
#include "raytrace/raytrace.h"
#include "paraxial/paraxial.h"
#include "paraxial/paraxial_arrays.h"
#include "paraxial/paraxial_media.h"

paraxial_setup_record paraxial_setup_values;
bool setup_afocal = false;
bool setup_image_distance_given = false, setup_magnification_given = false, setup_refocus = false;

namespace {

using namespace paraxial_detail;

constexpr double degrees = 57.29577951308232;
constexpr int msg_title = -2076, msg_marker = -2164;
constexpr int msg_aperture = -2078, msg_ebr = -2079, msg_image_slope = -2103, msg_object_na = -2080;
constexpr int msg_fno_efl_epd = -2104, msg_image_na = -2082, msg_working_fno = -2083;
constexpr int msg_field = -2084, msg_field_angle = -2113, msg_object_height = -2086;
constexpr int msg_image_height = -2145, msg_chief_height = -2087;
constexpr int msg_conjugates = -2088, msg_object_distance = -2089, msg_front_principal = -2141;
constexpr int msg_image_distance = -2146, msg_to_rear_principal = -2151, msg_lens_length = -2094;
constexpr int msg_total_track = -2095, msg_magnification = -2093, msg_to_image = -2091;
constexpr int msg_pupils = -2147, msg_ep_radius = -2096, msg_ep_distance = -2097, msg_xp_radius = -2098;
constexpr int msg_to_exit_pupil = -2099, msg_focal_length = -2101;
constexpr int msg_spot_settings = -2183, msg_pupil_sampling = -2174, msg_apodization = -2175, msg_apod_radii = -2176;
constexpr int msg_apod_aperture = -2177, msg_apod_none = -2178, msg_apod_na_x = -2179, msg_apod_na_y = -2180;
constexpr int msg_apod_size_x = -2181, msg_apod_size_y = -2182;

// Heights and angles of the two rays of the system matrix at the last surface.
struct system_rays {
  double h1 = 1, a1 = 0, h2 = 0, a2 = 1;
};

// Ray 1 from height 1, ray 2 from angle 1, through surfaces 1 to image - 1: a power adds
// p * height to an angle, a reduced gap takes t * angle from a height.
system_rays system_matrix() {
  system_rays r;
  if (image_surface < 2) return r;
  const int last = image_surface - 1;
  for (int s = 1; s <= last; ++s) {
    r.a1 += paraxial_power[s] * r.h1;
    r.a2 += paraxial_power[s] * r.h2;
    if (s == last) break;
    r.h1 -= paraxial_reduced_gap[s] * r.a1;
    r.h2 -= paraxial_reduced_gap[s] * r.a2;
  }
  return r;
}

double vertex(int s) { return surf(s).vertex_z; }

void marker(bool specified) {
  if (specified) sink::msg_print(msg_marker);
  else sink::print_blanks(1);
}

void field(int label, bool specified, double value) {
  sink::msg_print(label);
  marker(specified);
  print_real_field(value);
}

void line(int label, bool specified, double value) {
  sink::msg_print(label);
  marker(specified);
  print_real_line(value);
}

// "   Srf n" and a label, in the place of the other lines' label and marker: their values
// then stand in one column, and a blank always parts the label from its value.
void surface_note(int label) {
  constexpr int label_and_marker = 27;
  char text[32];
  std::snprintf(text, sizeof text, "   Srf %d", image_surface - 1);
  const char* rest = sink::msg_text(label);
  const std::string shown = std::string(text) + (rest ? rest : "");
  sink::print_formatted("%s", shown.c_str());
  sink::print_blanks(std::max(1, label_and_marker - static_cast<int>(shown.size())));
}

void heading(int label) {
  sink::msg_print(label);
  sink::print_newline();
}

void print_spot_settings(const spot_settings_record& spot) {
  heading(msg_spot_settings);
  field(msg_pupil_sampling, false, spot.grid_divisions);
  sink::msg_print(msg_apodization);
  marker(false);
  // Kind 1 gives the Gaussian's radii in lens units, kind 2 as object-space apertures.
  sink::msg_print(spot.apod_kind == 1 ? msg_apod_radii : spot.apod_kind == 2 ? msg_apod_aperture : msg_apod_none);
  sink::print_newline();
  const bool apertures = spot.apod_kind == 2;
  field(apertures ? msg_apod_na_x : msg_apod_size_x, false, spot.apod_size_x);
  line(apertures ? msg_apod_na_y : msg_apod_size_y, false, spot.apod_size_y);
}

// A magnification or image distance that puts the object past the largest thickness puts it
// at infinity, as a magnification of 0 does: the lens then saves to a file that reads back.
double within_bound(double t) { return thickness_beyond_bound(t) ? std::copysign(largest_thickness, t) : t; }

}  // namespace

int compute_paraxial_setup() {
  const int w = current_wavelength;
  if (int r = build_paraxial_arrays(true, w)) return r;
  const system_rays r = system_matrix();
  setup_afocal = std::fabs(r.a1) < 1e-10;
  paraxial_setup_record& v = paraxial_setup_values;
  const double n0 = paraxial_index[0];
  const double nk = image_surface >= 1 ? paraxial_index[image_surface - 1] : n0;
  if (setup_magnification_given) {
    setup_magnification_given = false;
    if (!setup_afocal) {
      const double m = v.magnification;
      surface_array[0].TH = std::fabs(m) <= tiny ? largest_thickness : within_bound(-n0 * (1 / m - r.a2) / r.a1);
      setup_refocus = true;
      if (int status = lens_setup()) return status;
    }
  }
  if (setup_image_distance_given) {
    setup_image_distance_given = false;
    const double d = v.image_distance;
    const double denominator = r.a1 * d / nk - r.h1;
    surface_array[0].TH =
        std::fabs(denominator) <= tiny ? largest_thickness : within_bound(-n0 * (r.h2 - d * r.a2 / nk) / denominator);
    if (int status = lens_setup()) return status;
  }
  const double t0 = surf(0).TH, h = object_height;
  const double n01 = index_after(0, 0);
  const double G = r.a2 - r.a1 * t0 / n0;

  v.entrance_beam = ebr_setting;
  v.object_aperture = object_na;
  const double a = std::fabs(t0) > infinite_object ? 0.0 : object_na / n0;
  v.image_aperture = 1 - a * a < 0 ? 0.0 : std::fabs(nk * axial_ray_slope * std::sqrt(1 - a * a));
  v.working_fnumber = v.image_aperture > tiny ? 1 / (2 * v.image_aperture) : 1e40;
  v.image_slope = axial_ray_slope;
  v.field_angle_deg = field_angle * degrees;
  double angle = std::atan2(-h, t0 + entrance_pupil_distance) * degrees;
  if (angle > 90) angle -= 180;
  if (angle < -90) angle += 180;
  v.pupil_field_angle = angle;
  v.object_size = h;
  v.object_distance = t0;
  v.image_distance = std::fabs(G) <= tiny ? 0.0 : (r.h2 - t0 * r.h1 / n0) * nk / G;
  if (setup_afocal || afocal_mode) v.magnification = n0 * r.a2 / nk;
  else v.magnification = std::fabs(G) <= tiny ? 0.0 : 1 / G;
  v.image_size = v.magnification * h;
  v.image_chief_height = chief_ray_height;
  if (setup_refocus) {
    setup_refocus = false;
    if (image_surface >= 1) surface_array[image_surface - 1].TH = v.image_distance;
    if (int status = lens_setup()) return status;
  }

  const bool no_power = std::fabs(r.a1) <= tiny;
  v.front_principal = no_power ? 0.0 : n0 * (1 - r.a2) / r.a1;
  v.rear_principal = no_power ? 0.0 : -nk * (r.h1 - 1) / r.a1;
  v.object_from_principal = t0 + v.front_principal;
  v.image_from_principal = v.image_distance + v.rear_principal;
  const int last = image_surface - 1;
  v.lens_length = image_surface >= 2 ? vertex(last) - vertex(1) : 0.0;
  v.last_to_image = image_surface >= 1 ? vertex(image_surface) - vertex(last) + surf(image_surface).TH : 0.0;
  v.total_track = t0 + v.lens_length + v.last_to_image;
  v.focal_length = std::fabs(r.a1) < tiny ? 0.0 : nk / r.a1;
  const double e = entrance_beam_radius * h * n01;
  v.optical_invariant = std::fabs(t0) < tiny ? e * 1e40 : e / t0;
  v.petzval = petzval_radius(false);
  return 0;
}

double system_focal_length(bool y_section, int wavelength) {
  if (build_paraxial_arrays(y_section, wavelength) != 0) return 0;
  const system_rays r = system_matrix();
  const double nk = image_surface >= 1 ? paraxial_index[image_surface - 1] : paraxial_index[0];
  return std::fabs(r.a1) < tiny ? 0.0 : nk / r.a1;
}

int setup_listing_command() {
  if (int r = compute_paraxial_setup()) return r;
  const paraxial_setup_record& v = paraxial_setup_values;
  sink::msg_print(msg_title);
  if (current_wavelength != 0) sink::print_formatted(" (WAVELENGTH %d)", current_wavelength + 1);
  sink::print_newline();
  print_config_note();

  heading(msg_aperture);
  field(msg_ebr, aperture_spec == 0, v.entrance_beam);
  line(msg_image_slope, aperture_spec == 2, v.image_slope);
  field(msg_object_na, aperture_spec == 1, v.object_aperture);
  const double epr = std::fabs(entrance_pupil_radius);
  line(msg_fno_efl_epd, false, epr > tiny ? v.focal_length / (2 * epr) : 0.0);
  field(msg_image_na, aperture_spec == 3, v.image_aperture);
  line(msg_working_fno, aperture_spec == 4, v.working_fnumber);

  heading(msg_field);
  field(msg_field_angle, field_spec == 1, v.pupil_field_angle);
  line(msg_object_height, field_spec == 0, v.object_size);
  field(msg_image_height, field_spec == 2, v.image_size);
  line(msg_chief_height, false, v.image_chief_height);

  heading(msg_conjugates);
  field(msg_object_distance, false, v.object_distance);
  line(msg_front_principal, false, v.front_principal);
  field(msg_image_distance, false, v.image_distance);
  surface_note(msg_to_rear_principal);
  print_real_line(-v.rear_principal);
  field(msg_lens_length, false, v.lens_length);
  line(msg_total_track, false, v.total_track);
  field(msg_magnification, false, v.magnification);
  surface_note(msg_to_image);
  print_real_line(v.last_to_image);

  heading(msg_pupils);
  field(msg_ep_radius, false, epr);
  line(msg_ep_distance, false, entrance_pupil_distance);
  field(msg_xp_radius, false, std::fabs(exit_pupil_radius));
  surface_note(msg_to_exit_pupil);
  print_real_line(exit_pupil_distance);
  field(msg_invariant, false, v.optical_invariant);
  line(msg_petzval, false, v.petzval);
  line(msg_focal_length, false, v.focal_length);
  if (spot_settings) print_spot_settings(*spot_settings);

  print_special_data_warning();
  if (!ccl_flag_test(flag_setup_sheet_shown) && !ccl_flag_test(flag_beam_sheet_open)) free_paraxial_arrays();
  return 0;
}
