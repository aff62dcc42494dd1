// Lens-level data: everything of a lens that belongs to no single surface, the wavelength
// table, the change marks of the setup and the condition records owned elsewhere.
#pragma once

#include <cstdint>

#include "lens/condition_records.h"
#include "lens/surface_record.h"

constexpr int lens_title_capacity = 33;  // 32 characters and a terminator
constexpr int lens_designer_capacity = 11;
constexpr int system_note_capacity = 81;
constexpr int system_note_count = 10;

struct wavelength_entry {
  double wavelength;  // micrometres
  double weight;
};

// Units, object, field and aperture.
extern double lens_unit_mm;             // UNI: millimetres per lens unit
extern double object_height;            // OBH
extern double field_angle;              // ANG, radians
extern double gaussian_image_height;    // GIH
extern double lens_temperature;         // TEM, degrees Celsius
extern double air_pressure;             // PRE, atmospheres
extern double ebr_setting;              // EBR
extern double object_na;                // NAO
extern double image_axial_slope;        // PUK
extern double image_na;                 // NAP
extern double f_number;                 // FNO
extern double entrance_beam_radius;     // working radius of ray aiming
extern double cond_twl;                 // TWL
extern double cond_sasd;                // SASD
extern double extended_aperture_angle;  // XABA, degrees
extern double previous_temperature;     // temperature at which the stored geometry holds

extern std::int32_t image_surface;      // END: last surface
extern std::int32_t stop_surface;       // AST
extern std::int32_t reference_surface;  // RFS
extern std::int32_t current_surface;
extern std::int32_t setup_surface;
extern std::int32_t cond_cbk;   // CBK
extern std::int32_t cond_fanr;  // FANR
extern std::int32_t num_wavelengths;
extern std::int32_t global_coord_surface;
extern std::int32_t ray_aim_mode;           // RAIM
extern std::int32_t tilt_tolerance_units;   // TTUN: 0 degrees, 1 radians, 2 minutes, 3 seconds
extern std::int32_t current_wavelength;     // 0-based
extern std::int32_t current_configuration;  // 1-based
extern std::int32_t num_configurations;

extern byte_t cond_amo;         // AMO: 1 ANG, 2 UNC
// The stop's surface was deleted (the stop stands on the surface after it): the stop of
// surfaces pasted back travels with its surface.
extern byte_t stop_surface_deleted;
extern byte_t wide_angle_mode;  // 2: temporary retry of the chief ray
extern byte_t extended_aperture_mode;
extern byte_t afocal_mode;  // AFO
extern byte_t pupil_symmetry;
extern byte_t rotational_symmetry;
extern byte_t field_spec;       // 1 ANG, 2 GIH, else OBH
extern byte_t aperture_spec;    // 1 NAO, 2 PUK, 3 NAP, 4 FNO, else EBR
extern byte_t ref_sphere_mode;  // WRSP
extern byte_t opd_in_waves;     // OPDW
extern byte_t aperture_check;   // APCK
extern byte_t cond_epxy, cond_cslv, cond_nolc, cond_gprt, cond_grck;
extern byte_t global_coords_valid;
extern byte_t telecentric_mode;
extern byte_t cond_htnu, cond_tanc, cond_zrxr, cond_txyc, cond_evza;
extern byte_t chief_ray_coordinates;

extern char lens_title[lens_title_capacity];
extern char lens_title_copy[lens_title_capacity];  // item 98
extern char lens_designer[lens_designer_capacity];
extern char lens_designer_copy[lens_designer_capacity];  // item 97
extern char system_notes[system_note_count][system_note_capacity];

// Wavelengths: entries 0 .. num_wavelengths - 1 in use, room for preference 10 entries.
extern wavelength_entry* wavelength_table;
extern std::int32_t wavelength_capacity;

// Paraxial set-up results (written by the lens setup).
extern double chief_ray_entry_height;   // chief-ray height at surface 1
extern double entrance_pupil_distance;  // from surface 1; 1e20 at infinity
extern double entrance_pupil_radius;
extern double exit_pupil_distance;
extern double exit_pupil_radius;
extern double x_entry_beam;  // the entry values in the x section
extern double x_chief_entry_height;
extern double axial_ray_height;  // image space, after the setup
extern double axial_ray_slope;
extern double field_slope;
extern double chief_ray_height;  // at the surface reached last
extern std::int32_t mirror_parity;
extern byte_t differentials_allowed;
extern std::int32_t aiming_model_valid;

// Change marks acted on by the lens setup.
extern byte_t indices_changed;
extern byte_t glass_table_changed;
extern byte_t item_dimensions_stale;
extern byte_t thermal_pending;
extern byte_t tolerance_tables_stale;
extern byte_t reading_lens_file;
// Set by a new lens: the Gaussian beam sheet's next opening restores its defaults.
extern byte_t beam_sheet_reset;

// Program-wide lens state.
extern byte_t lens_open;                    // 1 from the first lens until the exit hook
extern std::int32_t pending_max_counts[3];  // surfaces, wavelengths, spot rays

// The switch values the command language passes (items 78 and 79).
extern byte_t ccl_on;
extern byte_t ccl_off;

// Condition records, allocated by their owners (null until then).
extern drawing_conditions_record* drawing_conditions;
extern opt_conditions_record* opt_conditions;
extern spot_settings_record* spot_settings;
extern double spot_opd_pv, spot_opd_rms;  // items 351, 352: waves, evaluation wavelength

// Optimization variables (owned by the optimizer; read by the item accessor).
extern variable_record* variables;
extern std::int32_t last_variable_index;  // -1 when none
extern double* tolerance_index_work;      // one per wavelength, medium kind 20
extern double operand_results[51];        // item 355

// Element-drawing defaults of the lens (zeroed by a new lens).
extern element_defaults_record element_defaults;

// Test glasses (radii in 0.1 micrometre, ascending).
extern double* test_glass_radii;
extern std::int32_t test_glass_count;

// Sets every lens-level value to that of a new lens; the wavelengths come from
// preferences 2 and 3 and the designer from preference 29.
void reset_lens_level_data();

// Enters the addresses of the lens-level globals into the item table.
void register_lens_globals();
