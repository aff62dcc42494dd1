// The element drawing's indications in the notation of ISO 10110: the texts of a surface
// column, the material column and the texture symbols, each line with its step down from the
// line before and, for long coating and laser texts, the text size it sets.
#pragma once

#include <string>
#include <vector>

struct element_drawing_record;
struct element_surface_part;
struct element_surface_summary;
struct element_summary;

struct indication_line {
  double step = 0;  // below the line before (the first: below the column's start)
  std::string text;
  double size = 0;  // the text size set before this line; 0 keeps the size in effect
};

// A value as the drawing prints it; trimmed drops a ".0" ending; a decimal comma when the
// Element_drawing_commas switch is on.
std::string indication_number(double x, bool trimmed);
// The name of the Fraunhofer line at a wavelength in nm, or null.
const char* fraunhofer_line_name(double nm);
// " CC" for a surface concave as seen from outside the element, else " CX"; side 0 left, 1 right.
const char* radius_sense_text(double radius, int side);
// side 0 left, 1 right.
std::vector<indication_line> surface_indications(const element_surface_summary& s, const element_surface_part& p,
                                                 int side);
std::vector<indication_line> material_indications(const element_summary& e, const element_drawing_record& r);
// The text of a texture symbol: side 0 left, 1 right surface, 2 the edge.
std::string texture_symbol_text(const element_drawing_record& r, int side);
