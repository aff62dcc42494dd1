// Where the pupil lattice meets the rim of the unit pupil. The lattice's points are traced
// only inside the unit circle, so a line's last point stands anywhere from on the rim to a
// whole spacing short of it; integrals over the pupil take the rest of the disc from here
// instead of half a spacing past every end, which overshot or fell short of the rim by up to
// 6 % as the grid count moved.
#pragma once

#include "analysis/zernike_fit.h"

// A run of a lattice line at cross place key (lattice units, rim at rim units) whose end
// point stands at end, the next lattice place at end + step (step negative for the run's
// start): true when that next place lies outside the unit circle, so nothing was traced
// there and the pupil goes on to the rim.
bool run_end_at_rim(double key, double end, double step, double rim);

// The rim's place on a line at cross place key, on the side of sign (lattice units).
double rim_on_line(double key, double sign, double rim);

// Where the beam of wavelength k stops on the lattice line at cross place key (lattice
// units; direction 0: the line runs along x), between the place inner, whose ray passes, and
// the place outer beyond it: outer when its ray passes too (a place on the rim), else the gap
// halved with traced rays down to a thousandth of it.
double beam_edge(int k, int direction, double key, double inner, double outer);

// Where the ray of wavelength k from that lattice place crosses the reference sphere, relative
// to the chief ray's crossing, along the line (lens units; afocal: its place on the plane
// across the chief ray).
double sphere_place(int k, int direction, double key, double place);

// A band's edge a (pupil fraction) with the disc's area term there, which stays while the
// shear changes: worked out once for a row's band at every frequency. The lower edge is taken
// no lower than the axis, the upper no higher than the rim.
struct disc_band_edge {
  double a, area;
};
disc_band_edge disc_band_bottom(double a);
disc_band_edge disc_band_top(double b);

// Twice the integral over the pupil-fraction band a <= y <= b of sqrt(1 - y^2) - u where that
// is positive: the overlap area, within the band, of the unit disc and its copy sheared by 2u
// along the band (a from bottom, b from top, u pupil fractions).
double disc_band_overlap(const disc_band_edge& bottom, const disc_band_edge& top, double u);

// Whether the lattice line at pupil fraction y (>= 0, half spacing h) is the last that holds
// points on its side of the axis: its band then runs on to the rim.
bool last_lattice_line(double y, double h);

// The share of the unit disc that the lattice point (x, y) stands for, in units of its own
// square cell (x, y and the half spacing h in lattice units, rim at rim units): the disc is
// cut into the lines' bands, the outermost band running on to the rim, and each band into
// the points' cells, a line's end points' running on to the rim. 1 for a cell inside the disc.
double lattice_cell_share(double x, double y, double h, double rim);

// The lattice of the stored spot rays, when it is cut to the unit disc: its half spacing h
// and the rim, in lattice units. Rim 0 for the rings of the extended aperture, for rays
// traced over the pupil bounds' rectangle and for grid counts that give no lattice.
struct lattice_disc {
  double h = 0, rim = 0;
};
lattice_disc spot_lattice_disc();

// The wavefront over the whole pupil as one smooth surface (the least-squares fit of the
// Zernike terms to every lattice point, mirror points included): it carries a row on from
// its last lattice point to the rim, where a row's own last three points, standing up to a
// spacing inside the rim, miss how fast the wavefront turns there. The wavefront a
// computation takes is the rays' own plus a weighted sum of three parts linear in its
// reference point and focus; each is fitted once, and a computation combines the fits.
constexpr int wavefront_parts = 4;
class pupil_wavefront_fit {
 public:
  // rim in lattice units; no fit (valid() false) when rim is 0.
  explicit pupil_wavefront_fit(double rim = 0);
  // One lattice point (lattice units) and the parts of its wavefront.
  void add(double x, double y, const double (&parts)[wavefront_parts]);
  // Solves the fits once every point is in; false when the points cannot carry them (too
  // few, or a pupil the terms cannot tell apart over them).
  bool solve();
  // Makes combined() part 0 plus weight[i] times part i + 1.
  void combine(const double (&weight)[wavefront_parts - 1]);
  bool valid() const { return solved_; }
  // Each part's fitted value at a point (lattice units), and the fitted wavefront there from
  // them.
  void parts_at(double x, double y, double (&parts)[wavefront_parts]) const;
  double combined(const double (&parts)[wavefront_parts]) const;

 private:
  double rim_;
  zernike_sums sums_;
  double rhs_[wavefront_parts - 1][zernike_max_terms + 1]{};
  double part_sum_[wavefront_parts - 1]{};
  double fitted_[wavefront_parts][zernike_max_terms]{};
  double weight_[wavefront_parts - 1]{};
  bool solved_ = false;
};
