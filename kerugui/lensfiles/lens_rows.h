// What the row writers of a lens file share: numbers in their round-trip form and formatted rows
// (texts go in quoted by the command language's own quoting). Inside the lens-files folder only.
#pragma once

#include <string>

// A real as rows write it: the shortest text that reads back as the same double.
std::string row_number(double x);
// The value a row writes for a stored one that reading converts back (a radius for a
// curvature, degrees for radians): of the doubles nearest the converted value whose
// conversion by from_file gives the stored value again the shortest to write, else the
// converted value.
double written_value(double stored, double (*to_file)(double), double (*from_file)(double));
// A row from a printf format (integers and texts; reals come in as row_number texts).
std::string row_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Whether two values differ by more than the rows' tolerance of 1e-40.
inline bool differs(double a, double b) { return !(a - b <= 1e-40 && b - a <= 1e-40); }

void emit_row(const std::string& row);
// "keyword value" ("%s %s").
void emit_value_row(const char* keyword, double value);

// The row writers, each for one surface.
void write_medium_rows(int s);
void write_curvature_rows(int s);
void write_thickness_rows(int s);
void write_surface_rows(int s, const char* header);
void write_asphere_rows(int s);
void write_diffractive_rows(int s);
void write_decenter_rows(int s);
void write_gradient_rows(int s);
void write_special_aperture_rows(int s);
void write_tolerance_rows(int s);
void write_operating_conditions();
// The lens-drawing conditions that differ from a new lens's, after the lens block.
void write_drawing_conditions();
// The spot-diagram settings that differ from a new lens's, after the lens block.
void write_spot_settings();
// The element-drawing defaults (system rows) and a surface's element-drawing record.
void write_element_default_rows();
void write_element_rows(int s);
