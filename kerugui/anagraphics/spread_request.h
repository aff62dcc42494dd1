// What the spread-function windows share: the wavelength they evaluate and the half width of
// the region they show.
#pragma once

struct spread_wavelength {
  bool all = false;  // all wavelengths (one lens wavelength only: the spot wavelength)
  int index = 0;     // wavelength index; past the slots for all wavelengths
};

// From the all-wavelengths switch and the wavelength number among the running command's
// arguments (numbered from 0); on a lens of one wavelength the switch and the number are set
// to 0 in place. 0, or status_prepared after -2492 for a number outside 1 .. num_wavelengths or
// without spot rays, refused before any table is read with it.
int read_spread_wavelength(int all_argument, int number_argument, spread_wavelength& out);

// Half of the given width, or five Airy radii for a width of 0, cut to one significant
// digit (a preset graphics scale serves instead); Graphics_current_scale ends as the whole
// width.
double spread_half_width(double width, const spread_wavelength& w);
