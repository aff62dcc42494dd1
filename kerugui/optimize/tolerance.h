// Tolerancing as the rest of the program sees it: the per-surface tolerance records with
// their diameter-class defaults, the element marks, the analysis's result tables and the
// tolerance built-ins.
#pragma once

#include <cstdint>

#include "lens/surface_record.h"

// Installs the tolerance built-ins (slots 271-277) and the tolerance defaults the lens
// items ask for (tolerance_defaults).
void register_tolerance_builtins();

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
