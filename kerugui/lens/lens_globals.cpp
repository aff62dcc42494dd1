#include "lens/lens_globals.h"

#include <cmath>
#include <cstring>

#include "lens/lens_constants.h"
#include "lens/lens_items.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"

double lens_unit_mm = 1;
double object_height = -1e14;
double field_angle = 9.999999999462034e-7;
double gaussian_image_height = 1;
double lens_temperature = 20;
double air_pressure = 1;
double ebr_setting = 1;
double object_na = 0.05;
double image_axial_slope = -0.05;
double image_na = 0.05;
double f_number = 10;
double entrance_beam_radius = 1;
double cond_twl = 0.54607;
double cond_sasd = 0;
double extended_aperture_angle = 90;
double previous_temperature = 20;

std::int32_t image_surface = 2;
std::int32_t stop_surface = 1;
std::int32_t reference_surface = 1;
std::int32_t current_surface = 0;
std::int32_t setup_surface = 0;
std::int32_t cond_cbk = 0;
std::int32_t cond_fanr = 21;
std::int32_t num_wavelengths = 0;
std::int32_t global_coord_surface = 1;
std::int32_t ray_aim_mode = 1;
std::int32_t tilt_tolerance_units = 0;
std::int32_t current_wavelength = 0;
std::int32_t current_configuration = 1;
std::int32_t num_configurations = 1;

byte_t cond_amo = 0;
byte_t stop_surface_deleted = 0;
byte_t wide_angle_mode = 0;
byte_t extended_aperture_mode = 0;
byte_t afocal_mode = 0;
byte_t pupil_symmetry = 0;
byte_t rotational_symmetry = 0;
byte_t field_spec = 1;
byte_t aperture_spec = 0;
byte_t ref_sphere_mode = 1;
byte_t opd_in_waves = 1;
byte_t aperture_check = 1;
byte_t cond_epxy = 0, cond_cslv = 0, cond_nolc = 0, cond_gprt = 0, cond_grck = 0;
byte_t global_coords_valid = 0;
byte_t telecentric_mode = 0;
byte_t cond_htnu = 0, cond_tanc = 1, cond_zrxr = 0, cond_txyc = 1, cond_evza = 0;
byte_t chief_ray_coordinates = 0;

char lens_title[lens_title_capacity];
char lens_title_copy[lens_title_capacity];
char lens_designer[lens_designer_capacity];
char lens_designer_copy[lens_designer_capacity];
char system_notes[system_note_count][system_note_capacity];

wavelength_entry* wavelength_table = nullptr;
std::int32_t wavelength_capacity = 0;

double chief_ray_entry_height = 0;
double entrance_pupil_distance = 0;
double entrance_pupil_radius = 0;
double exit_pupil_distance = 0;
double exit_pupil_radius = 0;
double x_entry_beam = 0;
double x_chief_entry_height = 0;
double axial_ray_height = 0;
double axial_ray_slope = 0;
double field_slope = 0;
double chief_ray_height = 0;
std::int32_t mirror_parity = 0;
byte_t differentials_allowed = 1;
std::int32_t aiming_model_valid = 0;

byte_t indices_changed = 0;
byte_t glass_table_changed = 0;
byte_t item_dimensions_stale = 0;
byte_t beam_sheet_reset = 1;
byte_t thermal_pending = 0;
byte_t tolerance_tables_stale = 0;
byte_t reading_lens_file = 0;

byte_t lens_open = 0;
std::int32_t pending_max_counts[3] = {};

byte_t ccl_on = 1;
byte_t ccl_off = 0;

drawing_conditions_record* drawing_conditions = nullptr;
opt_conditions_record* opt_conditions = nullptr;
spot_settings_record* spot_settings = nullptr;
double spot_opd_pv = 0, spot_opd_rms = 0;

variable_record* variables = nullptr;
std::int32_t last_variable_index = -1;
double* tolerance_index_work = nullptr;
double operand_results[51] = {};

element_defaults_record element_defaults = {};

double* test_glass_radii = nullptr;
std::int32_t test_glass_count = 0;

namespace {

void copy_text(char* dest, std::size_t capacity, const char* src) {
  const std::size_t length = src ? std::strlen(src) : 0;
  const std::size_t n = length < capacity - 1 ? length : capacity - 1;
  if (n > 0) std::memmove(dest, src, n);
  dest[n] = '\0';
}

// A default wavelength is taken only when it lies in (0, 100] micrometres.
bool usable_wavelength(double w) { return w > 0 && w <= 100; }

void fill_default_wavelengths() {
  num_wavelengths = 0;
  if (!wavelength_table || wavelength_capacity < 1) return;
  std::memset(wavelength_table, 0, sizeof(wavelength_entry) * wavelength_capacity);
  const int limit = wavelength_capacity < 3 ? wavelength_capacity : 3;
  for (int k = 0; k < limit; ++k) {
    double w = std::fabs(pref_real(pref_wavelength_default, k));
    double weight = std::fabs(pref_real(pref_weight_default, k));
    if (k == 0) {
      // The first wavelength is always taken, falling back on the d line.
      if (!usable_wavelength(w)) w = 0.58756;
      if (weight == 0) weight = 1;
    } else if (!usable_wavelength(w)) {
      break;
    }
    wavelength_table[k] = {w, weight};
    num_wavelengths = k + 1;
  }
}

}  // namespace

void reset_lens_level_data() {
  lens_unit_mm = 1;
  object_height = -1e14;
  field_angle = 9.999999999462034e-7;
  gaussian_image_height = 1;
  lens_temperature = 20;
  previous_temperature = 20;
  air_pressure = 1;
  ebr_setting = 1;
  object_na = 0.05;
  image_axial_slope = -0.05;
  image_na = 0.05;
  f_number = 10;
  entrance_beam_radius = 1;
  global_coord_surface = 1;
  cond_sasd = 0;
  extended_aperture_angle = 90;
  image_surface = 2;
  stop_surface = 1;
  reference_surface = 1;
  stop_surface_deleted = 0;
  cond_cbk = 0;
  cond_amo = wide_angle_mode = extended_aperture_mode = afocal_mode = 0;
  pupil_symmetry = rotational_symmetry = 0;
  field_spec = 1;
  aperture_spec = 0;
  ref_sphere_mode = 1;
  opd_in_waves = 1;
  aperture_check = 1;
  cond_epxy = cond_cslv = cond_nolc = cond_gprt = cond_grck = 0;
  cond_twl = 0.54607;
  cond_fanr = 21;
  global_coords_valid = 0;
  telecentric_mode = 0;
  cond_htnu = 0;
  cond_tanc = 1;
  cond_zrxr = 0;
  ray_aim_mode = 1;
  cond_txyc = 1;
  tilt_tolerance_units = 0;
  cond_evza = 0;
  chief_ray_coordinates = 0;
  copy_text(lens_title, lens_title_capacity, "          ");
  copy_text(lens_title_copy, lens_title_capacity, lens_title);
  const char* designer = pref_store ? pref_string(pref_designer) : nullptr;
  copy_text(lens_designer, lens_designer_capacity, designer);
  copy_text(lens_designer_copy, lens_designer_capacity, lens_designer);
  std::memset(system_notes, 0, sizeof system_notes);
  current_wavelength = 0;
  current_configuration = num_configurations = 1;
  current_surface = 0;
  element_defaults = {};
  fill_default_wavelengths();
}

void register_lens_globals() {
  auto bind = [](int code, auto* address) { bind_app_variable(code, address); };
  bind(item_image_surface, &image_surface);
  bind(item_image_surface_2, &image_surface);
  double* doubles[] = {&lens_unit_mm,      &object_height, &field_angle, &gaussian_image_height,
                       &lens_temperature,  &air_pressure,  &ebr_setting, &object_na,
                       &image_axial_slope, &image_na,      &f_number};
  for (int k = 0; k < 11; ++k) bind(item_lens_unit_mm + k, doubles[k]);
  bind(item_cond_sasd, &cond_sasd);
  bind(item_cond_twl, &cond_twl);
  bind(item_stop_surface, &stop_surface);
  bind(item_reference_surface, &reference_surface);
  bind(item_num_wavelengths, &num_wavelengths);
  bind(item_current_wavelength, &current_wavelength);
  bind(item_cond_amo, &cond_amo);
  bind(item_afocal_mode, &afocal_mode);
  bind(item_pupil_symmetry, &pupil_symmetry);
  bind(item_rotational_symmetry, &rotational_symmetry);
  bind(item_global_coord_surface, &global_coord_surface);
  bind(item_cond_txyc, &cond_txyc);
  bind(item_tilt_tolerance_units, &tilt_tolerance_units);
  bind(item_cond_evza, &cond_evza);
  bind(item_aperture_spec, &aperture_spec);
  bind(item_field_spec, &field_spec);
  bind(item_opd_in_waves, &opd_in_waves);
  bind(item_aperture_check, &aperture_check);
  bind(item_cond_epxy, &cond_epxy);
  bind(item_ref_sphere_mode, &ref_sphere_mode);
  bind(item_wide_angle_mode, &wide_angle_mode);
  bind(item_telecentric_mode, &telecentric_mode);
  bind(item_extended_aperture_mode, &extended_aperture_mode);
  bind(item_cond_htnu, &cond_htnu);
  bind(item_cond_tanc, &cond_tanc);
  bind(item_cond_grck, &cond_grck);
  bind(item_cond_zrxr, &cond_zrxr);
  bind(item_ray_aim_mode, &ray_aim_mode);
  bind(item_cond_nolc, &cond_nolc);
  bind(item_cond_gprt, &cond_gprt);
  bind(item_cond_cbk, &cond_cbk);
  bind(item_cond_cbk_2, &cond_cbk);
  bind(item_cond_fanr, &cond_fanr);
  bind(item_extended_aperture_angle, &extended_aperture_angle);
}
