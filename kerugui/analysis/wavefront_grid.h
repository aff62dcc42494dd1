// The wavefront of one wavelength of the stored spot diagram over the pupil: the value of
// each ray about a chosen reference point, placed in the cell of a square grid its lattice
// coordinates name. The wavefront windows, maps and report panels and the pupil-map array
// command all read it from here.
#pragma once

#include "analysis/spot_store.h"

// Reference kinds: the centroid at the given focus shift, best focus, the given point.
enum wavefront_reference : int { wavefront_ref_centroid = 0, wavefront_ref_best_focus = 1, wavefront_ref_given = 2 };

// How the rays of one wavelength are evaluated: the reference point and focus shift in use
// and the terms of the reference sphere.
struct wavefront_reference_terms {
  int w = 0;
  double x = 0, y = 0, focus = 0;
  double x_chosen = 0, y_chosen = 0;  // the point as chosen, before it is taken from the sphere's centre
  double n_image = 1;
  double c = 0, u = 0;   // sphere curvature term and quadratic term (0: unused)
  double chief_opd = 0;  // the chief ray of w against the spot diagram's own
  double waves = 1;      // lens units to waves, 1 unless OPD is shown in waves
};

// Reference point and terms for wavelength w (the windows' common preparation). x, y and
// focus are read for the given kind (focus also for the centroid); the chief ray of w is
// traced when w is not the spot diagram's wavelength.
wavefront_reference_terms wavefront_reference_for(int w, int kind, double x, double y, double focus);
// The wavefront value of one stored ray, lens units.
double wavefront_value(const wavefront_reference_terms& t, const spot_ray& ray);
// Exit-pupil shape against the entrance-pupil lattice of wavelength w; 1 when not known or
// when lattice coordinates are preferred.
double wavefront_pupil_aspect(int w);
// A range that a clipped or zero-order diffractive pupil needs down (or up) to zero.
void stretch_wavefront_range(double& low, double& high);
// The focus shift as the user gives it: divided by the chief frame's scale when the chief
// ray's frame is in force.
double focus_for_display(double focus);

// Fills grid rows a .. a + n - 1 (cells already 1e20) with the values of wavelength w and
// returns their statistics (see the header comment above); returns 0.
int fill_wavefront_grid(int w, int n, int kind, int a, double** grid, double& min_out, double& max_out, double& x_ref,
                        double& y_ref, double& focus, double& pv_out, double& aspect_out, double& rms_out);
// The grid cell (column or row) of a lattice coordinate for n x n cells; -1 outside.
int wavefront_cell(std::int32_t lattice, int n);
