// Gaussian beams of the beam tools: the input beam completed from any two of its four
// quantities, and its transfer through the lens by the paraxial system matrix, radial
// gradient gaps included. The sheet edits the state below; the listing and the plot walk
// the same matrix surface by surface.
#pragma once

#include <cstdint>

struct beam_quantities {
  double beam_radius = 0, waist_radius = 0, waist_distance = 0, wavefront_radius = 0;
};

// One input beam. given[k] for the quantities in the order above: 1 entered last, 2 entered
// before that, 0 derived.
struct gaussian_beam_record {
  double beam_radius = 0, waist_radius = 1, waist_distance = 0, wavefront_radius = 0;
  double m_squared = 1;
  std::uint8_t given[4] = {0, 1, 2, 0};
};

extern gaussian_beam_record beam_y, beam_x;
extern beam_quantities beam_y_second, beam_x_second, beam_out, beam_out_second;
extern std::uint8_t beam_two_solutions;
extern std::uint8_t beam_section_y;
extern int beam_wavelength;  // 1-based
extern int beam_first_surface, beam_last_surface;
extern double beam_extra_distance;

// The record and second solution of the section shown.
gaussian_beam_record& beam_record();
beam_quantities& beam_second();
// Defaults of a new lens: waist 1 at the surface, surfaces 0 to the image, wavelength 1.
void restore_beam_defaults();

// 0.001 wl M2 / lens_unit_mm: the wavelength in lens units without the medium.
double beam_vacuum_term(double m_squared);
// Unsigned index of the medium after surface s at the beam's wavelength.
double beam_medium_index(int s);
// The vacuum term over that index.
double beam_effective_wavelength(int s, double m_squared);

// The beam radius, wavefront radius and waist values of a beam given by its waist radius and
// the distance to it, in a medium of effective wavelength wle.
beam_quantities beam_from_waist(double w0, double z, double wle);
double beam_divergence(double w0, double wle);
double beam_rayleigh_range(double w0, double wle);

// Completes the record of the section shown from its given pair; 0 or -2061 (the record
// unchanged). Sets beam_two_solutions.
int complete_input_beam();
// beam_out (and beam_out_second with two solutions) from the input beam; 0 or -10.
int beam_transfer(bool two_solutions, const gaussian_beam_record& in, const beam_quantities& second);

// The two paraxial rays of the system matrix: ray 1 from height 1, ray 2 from angle 1. A
// power p adds p x height to an angle, a reduced gap t takes t x angle from a height.
struct beam_rays {
  double h1 = 1, a1 = 0, h2 = 0, a2 = 1;
  void refract(double power);
  void translate(double reduced);
};

// Carries the rays of a walk from the object onto surface k: its power before the image, the
// last gap and the extra distance at the image. Returns the index after k (before the image).
double beam_rays_onto_surface(beam_rays& r, int k);

// Applies the gap after surface i (paraxial arrays built): a plain translation or a radial
// gradient section, which carries on through reflecting surfaces without their own radial
// record until a refracting surface ends it.
class beam_gap_walk {
 public:
  explicit beam_gap_walk(bool y_section) : y_section_(y_section) {}
  void apply(beam_rays& rays, int i);

 private:
  bool y_section_;
  bool continuing_ = false;
  double g_ = 0, G_ = 0, n_ = 0;
};

// The beam after the matrix, forward (waist w0, distance z before it, index n_in of the input
// beam's medium, n_out after) or backward through the matrix's inverse.
struct beam_waist {
  double waist_radius = 0, waist_distance = 0;
};
beam_waist beam_forward(const beam_rays& r, double w0, double z, double t, double n_in, double n_out);
beam_waist beam_backward(const beam_rays& r, double w0, double z, double t, double n_in, double n_out);

// The input beam of each solution carried back from the first surface to where the listing
// and the plot start (the object surface, surface 1 for an object at infinity); the arrays
// are built when the first surface is not 0. 0 or -10.
int beam_start(beam_waist start[2]);
// The surface a walk from the object starts at.
int beam_start_surface();
