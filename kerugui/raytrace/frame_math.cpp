#include "raytrace/frame_math.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace frame_math {

frame identity_frame() { return frame{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}}; }

void record_rotation(const decentre_tilt_record& rec, double m[9]) {
  const double* s = rec.rotation;
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) m[i] = id[i];
  if (rec.rotation_kind == 0) return;
  if (rec.rotation_kind == 1) {
    m[4] = s[4];
    m[5] = s[7];
    m[7] = s[5];
    m[8] = s[8];
    return;
  }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[3 * r + c] = s[3 * c + r];
}

frame from_global(const surface_record& s) {
  frame f;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) f.q[3 * r + c] = s.global_frame[4 * r + c];
    f.p[r] = s.global_frame[4 * r + 3];
  }
  return f;
}

void to_global(const frame& f, surface_record& s) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) s.global_frame[4 * r + c] = f.q[3 * r + c];
    s.global_frame[4 * r + 3] = f.p[r];
  }
}

void mat_vec(const double m[9], const double v[3], double out[3]) {
  const double a = v[0], b = v[1], c = v[2];
  for (int r = 0; r < 3; ++r) out[r] = m[3 * r] * a + m[3 * r + 1] * b + m[3 * r + 2] * c;
}

void mat_t_vec(const double m[9], const double v[3], double out[3]) {
  const double a = v[0], b = v[1], c = v[2];
  for (int r = 0; r < 3; ++r) out[r] = m[r] * a + m[3 + r] * b + m[6 + r] * c;
}

frame compose(const frame& a, const frame& b) {
  frame f;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      f.q[3 * r + c] = a.q[3 * r] * b.q[c] + a.q[3 * r + 1] * b.q[3 + c] + a.q[3 * r + 2] * b.q[6 + c];
  mat_vec(a.q, b.p, f.p);
  for (int i = 0; i < 3; ++i) f.p[i] += a.p[i];
  return f;
}

frame advance(const frame& f, double d) {
  frame g = f;
  for (int r = 0; r < 3; ++r) g.p[r] += d * f.q[3 * r + 2];
  return g;
}

frame relative(const frame& x, const frame& b) {
  frame f;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) f.q[3 * r + c] = b.q[r] * x.q[c] + b.q[3 + r] * x.q[3 + c] + b.q[6 + r] * x.q[6 + c];
  const double d[3] = {x.p[0] - b.p[0], x.p[1] - b.p[1], x.p[2] - b.p[2]};
  mat_t_vec(b.q, d, f.p);
  return f;
}

int rotation_kind_of(const double m[9]) {
  if (std::fabs(m[1]) >= zero_limit || std::fabs(m[2]) >= zero_limit || std::fabs(m[3]) >= zero_limit ||
      std::fabs(m[6]) >= zero_limit || !(m[0] > 0.0))
    return 2;
  if (std::fabs(m[5]) < zero_limit && std::fabs(m[7]) < zero_limit && m[4] > 0.0 && m[8] > 0.0) return 0;
  return 1;
}

bool is_identity(const double m[9]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const double v = m[3 * r + c];
      if (r == c ? !(v > 0.0) : std::fabs(v) >= zero_limit) return false;
    }
  return true;
}

double angle_of(double p, double q) {
  constexpr double deg = 180.0 / std::numbers::pi;
  double a = p <= std::fabs(q) ? std::asin(p) * deg : 90.0 - std::asin(std::fabs(q)) * deg;
  if (q < 0.0) a = 180.0 - a;
  return a;
}

double round_10_digits(double v) {
  // Decimal round trip, as the listings print angles; to_chars keeps it locale-free.
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 9);
  double out = v;
  std::from_chars(buf, res.ptr, out);
  return out;
}

double signed_angle(double p, double q, double sign_source) {
  double a = angle_of(std::fabs(p), q);
  if (sign_source < 0.0) a = -a;
  a = round_10_digits(a);
  return std::fabs(a) < zero_limit ? 0.0 : a;
}

}  // namespace frame_math
