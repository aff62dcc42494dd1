// What the paraxial walks read of a surface: its medium, curvature and the next surface a
// ray reaches, with the same rules in the trace, the sums and the Petzval radius.
#pragma once

#include "lens/lens.h"

namespace paraxial_detail {

constexpr double tiny = 1e-40;

surface_record& surf(int s);
bool reflects(const surface_record& rec);
// A member inside a non-sequential group, or a paraxial lens: no index step.
bool keeps_medium(const surface_record& rec);
bool group_member(const surface_record& rec);
// Index after surface s at a wavelength (0-based), unsigned: a TIR surface takes that of
// the nearest earlier surface without the flag (1 when there is none), gradient media of
// kinds 11 and 13 their index at the vertex.
double index_after(int s, int wavelength);
// Curvature of the section: CVX for the x section of anamorphic or x-oriented surfaces.
double section_curvature(const surface_record& rec, bool x_section);
// The end of the skip chain that starts at s, never looping on a link back.
int skip_chain_end(int s);
// The surface a ray leaving s reaches next: the group's end from a group's first surface,
// else s + 1 along its skip chain.
int transfer_target(int s);
// Length from s to the target: vertex positions, the image's own thickness added once.
double transfer_length(int s, int target);
// Gradient coefficient k (0-based, c1 = 0) of the medium after s at a wavelength.
double gradient_coefficient(const grin_record& g, int k, int wavelength);
// The r^2 coefficient as the radial transfer uses it (kind 10 and kind 3 forms).
double radial_coefficient(const grin_record& g, double n_after, int wavelength, bool x_section);
bool radial_kind(int kind);
bool coefficient_axial_kind(int kind);
// Linear and quadratic coefficients of the parabola through n(0), n(l/2) and n(l).
void quadratic_through(double n0, double nh, double nl, double l, double& b, double& m);
// Integral of dz / (n0 + b z + m z^2) from 0 to l, in closed form.
double reduced_length(double n0, double b, double m, double l);
// The object thickness the start slopes divide by: the set-up's stand-in of 1e-20 when
// the object lies on the first surface, so that the marginal ray stays a number.
double traced_object_thickness();
// Entrance-pupil distance of the x section, from the x chief-ray start height.
double x_section_pupil_distance();

}  // namespace paraxial_detail
