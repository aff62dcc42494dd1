// Frames (rotation and origin) as the placement and transform code composes them.
#pragma once

#include "lens/lens.h"

namespace frame_math {

constexpr double zero_limit = 1e-10;

// m[3r + c] is row r, column c.
struct frame {
  double q[9];
  double p[3];
};

frame identity_frame();

// The 3x3 rotation of a decentre/tilt record, honouring its kind (kind 1 keeps only the
// y-z block; kind 0 is the identity whatever is stored).
void record_rotation(const decentre_tilt_record& rec, double m[9]);

frame from_global(const surface_record& s);
void to_global(const frame& f, surface_record& s);

frame compose(const frame& a, const frame& b);
frame advance(const frame& f, double d);
// Placement of x relative to b: (b^T x_rot, b^T (x_pos - b_pos)).
frame relative(const frame& x, const frame& b);
void mat_vec(const double m[9], const double v[3], double out[3]);
void mat_t_vec(const double m[9], const double v[3], double out[3]);

// 0 identity, 1 about x only, 2 general, classified as the refreshed records are.
int rotation_kind_of(const double m[9]);
bool is_identity(const double m[9]);

// Angle in degrees from a sine p >= 0 and a cosine q, the arcsine taken of the smaller.
double angle_of(double p, double q);
// The angle of (|p|, q) carrying the sign of sign_source, rounded to 10 significant digits
// and 0 below 1e-10.
double signed_angle(double p, double q, double sign_source);
double round_10_digits(double v);

}  // namespace frame_math
