// The data of an element drawing beyond the lens itself: diameter and its tolerances,
// material and surface indications and the title block, one record per lens element (or
// mirror), owned by the surface record of the element's first surface.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Widths of the texts; longer texts are cut wherever they come from (commands, sheets, files).
constexpr std::size_t element_title_width = 35, element_part_number_width = 15, element_date_width = 14;
constexpr std::size_t element_coating_width = 32, element_laser_width = 34;
constexpr std::size_t default_coating_width = 32, default_laser_width = 30;

// What the drawing states about one of the element's two surfaces.
struct element_surface_part {
  double chamfer_least = 0, chamfer_greatest = 0;  // protective chamfer width, mm
  double imperfection_grade = 0;                   // A of 5/ N x A
  double coating_grade = 0;                        // A of the coating term C N x A
  double long_scratch_grade = 0;                   // A of the long-scratch term L N x A
  double edge_chip = 0;                            // A of the edge-chip term E A, mm
  double symmetric_irregularity = 0;               // C of 3/ A(B/C), fringes
  double rmst = 0, rmsi = 0, rmsa = 0;
  std::int16_t imperfection_count = 0, coating_count = 0, long_scratch_count = 0;
  std::int16_t texture_number_1 = 0, texture_number_2 = 0;
  char polish_grade = 0;                // '0'..'9', 0 none (the symbol shows P alone)
  std::int8_t texture_value_index = 0;  // 0 none, 1..5: 0.5, 1, 2, 5, 10
  std::string coating, laser_damage;
};

struct element_drawing_record {
  double diameter = 0;  // mm; the editor keeps it at least the larger surface's full diameter
  double tolerance_plus = 0, tolerance_minus = 0;  // minus is printed as a positive number
  double bubble_grade = 0;                         // A of 1/ N x A
  element_surface_part parts[2];                   // left, right
  std::int16_t bubble_count = 0;
  std::int16_t stress_birefringence = 0;  // nm/cm, 0 not specified
  std::int16_t edge_texture_number_1 = 0, edge_texture_number_2 = 0;
  std::int8_t inhomogeneity_class = 0, striae_class = 0;  // 0 not specified
  std::int8_t edge_texture_value_index = 0;
  std::int8_t datum_axis = 0;  // 0 none, 1 left and edge, 2 right and edge, 3 left and right
  std::string title, part_number, date;
};

// Today's date for new records, "%d %b %Y" in the C locale; tests set the clock.
extern std::time_t (*element_drawing_clock)();
std::string element_drawing_date(std::time_t when);

// The tolerances and grades by diameter class of a record's diameter (mm).
void fill_element_class_defaults(element_drawing_record& r);
// A new record: class-0 defaults, the lens-wide defaults and today's date. Null without memory.
element_drawing_record* new_element_record();
void free_element_record(element_drawing_record*& r);

// Whether surface n may carry an element drawing: a lens element's first surface (glass
// behind, not the object surface, not the last before the image), a mirror in air, or a
// member of a non-sequential object.
int element_drawing_allowed(int n);
// Frees the records of surfaces that no longer qualify, or every record when all is set.
void element_drawing_prune(int all);
