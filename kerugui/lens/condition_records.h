// Records owned by other subsystems (drawing, optimization, spot diagrams) whose fields
// the item accessor reaches by code. Only the fields that carry item codes are fixed.
#pragma once

#include <cstdint>
#include <string>

#include "lens/surface_record.h"

struct drawing_ray_set {    // one default ray set of the lens drawing
  double field_y;           // item 293
  double field_x;           // item 296
  double pupil_first;       // item 294
  double pupil_last;        // item 295
  double pupil_offset;      // item 297
  std::int32_t rays;        // item 292; 0 leaves the set undrawn
  std::int32_t wavelength;  // item 299; 1-based
  std::int32_t reserved;    // item 298
  byte_t y_fan;
};

struct drawing_conditions_record {
  double leading[4];  // items 279-282
  drawing_ray_set* ray_sets;
  std::int32_t values[7];  // items 283-289; values[6] is the ray-set count
  std::int32_t ray_sets_allocated;
  std::int32_t after[5];  // items 300, 301, 290, 291, 304
  byte_t flags[2];        // items 302, 303
  byte_t more_flags[3];   // items 305-307
};

// The optimizer's settings (owned by the optimizer, which allocates and initializes it).
struct opt_conditions_record {
  double damping;               // 308
  double initial_damping;       // 309
  double damping_scale;         // 310
  double derivative_increment;  // 311
  double penalty_weight;        // 312
  double stop_change;           // 313
  double constraint_tolerance;  // 320
  double thickness_bounds[4];   // 314-317: air min, air max, glass min, glass max
  char operand_procedure[24];   // command text that fills operand_results
  char spare_text[3][24];
  byte_t auto_steps;  // 318
  byte_t opt_aperture_check;
  byte_t zero_failed_weights;
  byte_t derivative_scaling;  // 319
  byte_t spare_switches[2];   // 321, 322
  byte_t plain_sum;           // 323
};

// Defaults of every spot diagram; set_analysis_defaults (analysis) gives a new lens its values.
struct spot_settings_record {
  double grid_divisions;  // item 341, "SDAD"
  double apod_size_x;     // item 342, "SDGX"
  double apod_size_y;     // item 343, "SDGY"
  double mtf_pv_limit;    // item 344, "SDMS"
  double mtf_frequency;   // item 345, "SDTF"
  byte_t polychromatic;   // item 347, "SDPC Off" when 0
  byte_t apod_kind;       // items 348 and 349: 0 none, 1 lens units, 2 NA
  byte_t sdsa;            // item 350, "SDSA On"
};

// One optimization variable (owned by the optimizer).
struct variable_record {
  std::int32_t type;  // 1 curvature, 3 thickness, 5 index, 6 dispersion ...
  std::int32_t surface;
  std::int32_t configuration;  // 0 all configurations
  std::int32_t sub_index;
  double lower_bound;        // item 363; bounds hold while upper > lower
  double upper_bound;        // item 364
  double step;               // item 366; 0: the default step applies
  double damping_weight;     // item 365
  double value;              // item 362: last written or captured value
  double bound_violation;    // bound minus value at the last check, else 0
  std::int32_t bound_state;  // 0 no bounds, 1 met, -1 violated
  std::int32_t next_sorted;  // evaluation order, -1 after the last
  char name[12];
};

// The lens-wide defaults that new element drawings start from (ELMDF1 to ELMDF3).
struct element_defaults_record {
  // coating imperfection grade, long scratch grade, edge chip size, RMSt, RMSi, RMSa
  double lengths[6];
  // edge texture numbers 1 and 2, coating imperfection count, long scratch count, surface
  // texture numbers 1 and 2
  std::int16_t counts[6];
  // polish grade character (0 none), edge and surface texture value indices
  std::int8_t flags[3];
  std::int8_t set;  // written to lens files only once a defaults command or the sheet set it
  std::string coating, laser_damage;
};
