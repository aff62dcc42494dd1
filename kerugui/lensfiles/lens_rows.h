// What the row writers of a lens file share: numbers in the long form, formatted rows and
// quoted texts. Inside the lens-files folder only.
#pragma once

#include <string>

// Numbers in their round-trip form instead of the long form (in-memory copies).
extern bool exact_numbers;
// A real in the long number form (style 2, kind 0) of the text output.
std::string long_number(double x);
// A row from a printf format (integers and texts; reals come in as long_number texts).
std::string row_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text as a quoted text of a row holds it: a backslash before each double quote and
// each backslash, so that reading the row gives the text back.
std::string escape_text(const char* text);
// Whether two values differ by more than the rows' tolerance of 1e-40.
inline bool differs(double a, double b) { return !(a - b <= 1e-40 && b - a <= 1e-40); }

void emit_row(const std::string& row);
// "keyword value" with the value in the long form ("%s %s").
void emit_value_row(const char* keyword, double value);

// The row writers, each for one surface.
void write_medium_rows(int s);
void write_curvature_rows(int s);
void write_thickness_rows(int s);
void write_pickup_row(const char* keyword, int source, double offset, double factor, int s);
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
