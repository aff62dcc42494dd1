// Per-surface tolerance records with their diameter-class defaults and the element marks,
// and the result tables of the sensitivity analysis. The lens creates and frees them with
// the surfaces; the tolerancing fills them.
#pragma once

#include <cstdint>
#include <vector>

#include "lens/surface_record.h"

// ---- records and defaults

// Class 0..3 of an aperture radius in millimetres (diameter up to 10, 30, 100 mm, larger).
int diameter_class(double radius_mm);
// The record of surface s at its initial state: every value 0, every status 0 but those of
// the kinds without a default, which count as set.
void init_surface_tolerances(int s);
// The record of surface s, created at the initial state when absent; null without memory.
surface_tolerances* ensure_surface_tolerances(int s);
// Stores the defaults of every unset kind of surface s (1 <= s < image_surface).
void fill_default_tolerances(int s, const int* marks);
// Marks 1 first, 2 inside, 3 last surface of a complete element, else 0, for surfaces
// 0..count-1; the number of complete elements.
int mark_elements(int* marks, int count);
// The element decentration (lens units) and element tilt (tilt units) defaults of the
// element from surface first to surface last.
double element_decentre_default(int first, int last);
double element_tilt_default(int first, int last);
// Whether kind k has a class or element default (the others always hold their own value).
bool tolerance_kind_has_default(int kind);
// The kind an edit of this one is copied to while x and y tolerances are coupled; -1 none.
int coupled_tolerance_kind(int kind);

// Shared by the tolerance code.

// Index of the medium behind surface s at the first wavelength (1 before any set-up).
double index_behind(int s);
// Air behind s: that index is 1 within 1e-40.
bool air_behind(int s);
// The default of a surface kind on surface s as the rules compute it now (not stored).
double surface_tolerance_default(int s, int kind);
// The element from first to last carries tilts of its own, so its wedge gives no tilt.
bool element_tilt_blocked(int first, int last);
// Test-plate diameter (mm) of a diameter class; 0: the full aperture is tested.
double fringe_test_plate_mm(int cls);
// The element marks of surfaces 0..image_surface-1.
std::vector<int> element_marks();
// The last surface of the element that begins at first (marked 1).
int element_last_surface(const std::vector<int>& marks, int first);
// The class table's value of a kind: fringes (SPT, IRT), millimetres (THT, DCT, DXT),
// arc minutes (TLT, TBT), the index and Abbe-number steps; NaN for the other kinds.
double tolerance_class_value(int kind, int cls);
// The default the lens item of an element kind on surface s shows; NaN when it has none.
double element_item_default(int kind, int s);

// ---- result tables of the sensitivity analysis

struct tolerance_result {
  double plus_change;
  double minus_change;
  double plus_compensated;
  double minus_compensated;
  double* plus_compensators;
  double* minus_compensators;
  double* tolop_changes;
  byte_t done;
  byte_t valid;
};

extern tolerance_result* tolerance_results[tolerance_kind_count];
extern std::int32_t tolerance_result_rows;
extern std::int32_t compensator_result_slots;
extern byte_t tolerance_results_resize;
extern byte_t compensator_results_stale;

void reset_tolerance_result(tolerance_result& entry);
// A tolerance of kind k on surface s changed: its result entry no longer holds.
void reset_tolerance_entry(int kind, int s);
// The test wavelength changed: the power and irregularity entries of every surface.
void reset_fringe_entries();
void free_tolerance_results();
void free_compensator_results();

// Positive, negative and squared sums of error-function changes, uncompensated and
// compensated, and the same six per tolerance operand.
struct tolerance_statistics_sums {
  double positive, negative, squares;
  double positive_compensated, negative_compensated, squares_compensated;
  double* operand_sums[6];
};
extern tolerance_statistics_sums tolerance_statistics;
// Adds one entry (its compensated pair when variables exist) and its first tolops
// tolerance-operand quadruples.
void accumulate_tolerance_statistics(const tolerance_result& entry, int tolops);
