// What an element drawing states about the element, derived from the lens before each
// drawing or sheet: sides, radii, diameters, thickness, material and the tolerances taken
// from the surfaces' tolerance records or, where none is set, from defaults by diameter class.
#pragma once

#include <string>

struct surface_record;

struct element_surface_summary {
  int surface = 0;
  int kind = 0;       // 0 plain, 1 to be cemented, 2 reflective, 3 empty back of a single mirror
  double radius = 0;  // mm, 0 flat
  double full_diameter = 0, clear_diameter = 0;
  double radius_tolerance = 0;
  double power = 0, irregularity = 0;  // fringes, A and B of 3/
  double centering = 0;                // arc minutes, 4/
};

struct element_summary {
  element_surface_summary sides[2];  // left, right
  double thickness = 0, thickness_tolerance = 0;
  double wavelength = 0;  // nm, of the first wavelength
  double index = 0, index_tolerance = 0;
  double abbe = 0, abbe_tolerance = 0;  // the tolerance in per cent
  std::string material;
};

extern element_summary current_element;

// Fills current_element for the element whose first surface is n, which must carry a record;
// raises the record's diameter to the larger surface's full diameter.
void compute_element_summary(int n);
// The sag in mm at height y (mm) of a side's surface, from its shape or the summary's radius.
double element_sag(int surface, double radius, double y);
