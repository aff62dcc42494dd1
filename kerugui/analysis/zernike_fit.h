// Least-squares fits of Fringe Zernike polynomials (up to 37 terms) to the wavefront of the
// spot rays, one wavelength or the weight-averaged fits of all.
#pragma once

constexpr int zernike_max_terms = 37;
constexpr int msg_zernike_request = -2577, msg_zernike_kind = -2578, msg_zernike_singular = -2579;

// Terms fitted for a request: 37, 25, 16, 9 or 3 (a request of 1 fits the tilts too); -1
// for a negative request.
int zernike_term_count(int request);
// Z2..Zn at pupil point (p, q) of the unit pupil into t[1] .. t[n - 1].
void zernike_term_values(double p, double q, int n, double* t);
// What a unit coefficient of term j (2..37) adds to the wavefront variance is 1 / divisor.
int zernike_variance_divisor(int j);

// The normal equations of one fit: terms Z2..Zn and the wavefront as column n.
struct zernike_sums {
  int n = 0;
  double count = 0;
  double sum[zernike_max_terms + 1]{};
  double product[zernike_max_terms + 1][zernike_max_terms + 1]{};

  void clear(int terms);
  // One data point: t[1..n-1] the term values, t[n] the wavefront.
  void add(const double* t);
};

struct zernike_result {
  int n = 0;
  double coefficient[zernike_max_terms]{};  // piston, then Z2..Zn
  double residual_rms = 0;
  // The wavefront RMS the coefficients represent (the piston left out).
  double rms() const;
};

// Solves the sums: false when a term is (nearly) a combination of the others over the data
// points, as with fewer distinct pupil points than terms.
bool zernike_least_squares(const zernike_sums& s, zernike_result& out);

int zernike_fit_command();    // slot 207: command 785
int zernike_fit_command_2();  // slot 208: command 786
