#pragma once
// The tolerance defaults a lens item shows where no value is set. The tolerancing fills the
// table at start-up; until then only the tilt defaults by diameter class are known.

struct tolerance_default_table {
  // The diameter class (0 to 3) of a diameter in millimetres.
  int (*diameter_class)(double diameter_mm);
  // The default of a tolerance kind (tolerance_kind) for a diameter class; NaN when none.
  double (*tolerance_class_default)(int kind, int diameter_class);
  // The centring and tilt defaults of an element's first surface; NaN when none.
  double (*element_tolerance_default)(int kind, int surface);
};

extern tolerance_default_table tolerance_defaults;

void reset_tolerance_defaults();
