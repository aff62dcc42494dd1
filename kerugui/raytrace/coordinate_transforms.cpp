#include <cmath>
#include <numbers>

#include "lens/lens.h"
#include "raytrace/frame_math.h"
#include "raytrace/surface_geometry.h"

using namespace frame_math;

namespace {

double clean(double v) { return std::fabs(v) < zero_limit ? 0.0 : v; }

bool surface_in_range(int s) { return surface_array != nullptr && s >= 0 && s <= image_surface; }

}  // namespace

int tilt_angles_to_matrix(double tla, double tlb, double& tlc, double s[9], int mode) {
  constexpr double rad = std::numbers::pi / 180.0;
  if (mode == 0) tlc = 0.0;
  const double ca = std::cos(tla * rad), sa = std::sin(tla * rad);
  if (tlb == 0.0 && tlc == 0.0) {
    if (tla == 0.0) return 0;
    s[4] = ca;
    s[5] = -sa;
    s[7] = sa;
    s[8] = ca;
    return 1;
  }
  const double cb = std::cos(tlb * rad), sb = std::sin(tlb * rad);
  double cg = 1.0, sg = 0.0;
  if (mode == 0) {
    // A bend turns the axis twice; this roll keeps the doubly turned frame free of twist.
    if (tla != 0.0) {
      sg = -sa * sb / (1.0 + ca * cb);
      cg = (ca + cb) / (1.0 + ca * cb);
    }
    tlc = signed_angle(sg, cg, sg);
  } else {
    cg = std::cos(tlc * rad);
    sg = std::sin(tlc * rad);
  }
  if (mode >= 0) {
    const double v[9] = {cb * cg,
                         ca * sg + sa * sb * cg,
                         ca * sb * cg - sa * sg,
                         -cb * sg,
                         ca * cg - sa * sb * sg,
                         -(sa * cg + ca * sb * sg),
                         -sb,
                         sa * cb,
                         ca * cb};
    for (int i = 0; i < 9; ++i) s[i] = v[i];
  } else {
    const double v[9] = {cb * cg,
                         cb * sg,
                         sb,
                         sa * sb * cg - ca * sg,
                         sa * sb * sg + ca * cg,
                         -sa * cb,
                         -(ca * sb * cg + sa * sg),
                         sa * cg - ca * sb * sg,
                         ca * cb};
    for (int i = 0; i < 9; ++i) s[i] = v[i];
  }
  return 2;
}

int direction_to_frame(double a, double b, double c, double s[9]) {
  a = clean(a);
  b = clean(b);
  c = clean(c);
  if (a == 0.0 && b == 0.0) return 0;
  if (a == 0.0) {
    s[4] = c;
    s[5] = -b;
    s[7] = b;
    s[8] = c;
    return 1;
  }
  if (b == 0.0 && c == 0.0) {
    const double v[9] = {0, 0, -a, 0, 1, 0, a, 0, 0};
    for (int i = 0; i < 9; ++i) s[i] = v[i];
    return 2;
  }
  const double d = std::sqrt(b * b + c * c);
  const double v[9] = {d, -a * b / d, -a * c / d, 0, c / d, -b / d, a, b, c};
  for (int i = 0; i < 9; ++i) s[i] = v[i];
  return 2;
}

void direction_to_tilt_angles(double a, double b, double c, double& tla, double& tlb) {
  a = clean(a);
  b = clean(b);
  c = clean(c);
  if (a == 0.0) {
    tlb = 0.0;
    tla = b == 0.0 ? 0.0 : signed_angle(b, c, b);
    return;
  }
  if (b == 0.0 && c == 0.0) {
    tla = 0.0;
    tlb = a < 0.0 ? 90.0 : -90.0;
    return;
  }
  const double d = std::sqrt(b * b + c * c);
  tla = signed_angle(b / d, c / d, b);
  tlb = signed_angle(a, d, -a);
}

void global_to_local_decentre_tilt(int i, int j) {
  if (!surface_in_range(i) || i < 1 || !surface_in_range(j)) return;
  surface_record& si = surface_array[i];
  decentre_tilt_record* rec = si.coordinate_record;
  if (rec == nullptr) return;
  update_global_coordinates(0);

  surface_record& prev = surface_array[i - 1];
  frame b;
  if (j != 0) {
    b = from_global(surface_array[j]);
  } else if (prev.return_record != nullptr && surface_in_range(prev.return_record->ref_surface)) {
    b = from_global(surface_array[prev.return_record->ref_surface]);
  } else {
    b = from_global(prev);
    if (prev.BEN && prev.coordinate_record != nullptr && prev.coordinate_record->rotation_kind != 0) {
      frame turn = identity_frame();
      record_rotation(*prev.coordinate_record, turn.q);
      b = compose(b, turn);
    }
  }
  const frame rel = relative(from_global(si), b);
  const double* m = rel.q;
  const double t = m[2];
  if (std::fabs(t) < zero_limit) {
    rec->TLB = 0.0;
    rec->TLA = signed_angle(m[5], m[8], m[5]);
    rec->TLC = signed_angle(m[1], m[0], -m[1]);
  } else if (std::fabs(m[5]) < zero_limit && std::fabs(m[8]) < zero_limit) {
    rec->TLC = 0.0;
    rec->TLB = t > 0.0 ? -90.0 : 90.0;
    rec->TLA = signed_angle(m[3], m[4], t > 0.0 ? -m[3] : m[3]);
  } else {
    const double g = std::sqrt(m[5] * m[5] + m[8] * m[8]);
    rec->TLB = signed_angle(t, g, -t);
    rec->TLC = signed_angle(m[1] / g, m[0] / g, -m[1]);
    rec->TLA = signed_angle(m[5] / g, m[8] / g, m[5]);
  }
  const double vx = clean(rel.p[0]), vy = clean(rel.p[1]), vz = clean(rel.p[2]);
  rec->DCX = vx;
  rec->DCY = vy;
  if (j == 0) {
    prev.TH = vz;
    rec->DCZ = 0.0;
  } else {
    rec->DCZ = vz;
    prev.TH = 0.0;
  }
  prev.thickness_kind = 0;
  rec->DT = 1;
  rec->ref_surface = 0;
  rec->pickup_kind = 0;
  rec->rotation_kind = 0;
  rec->TOX = rec->TOY = rec->TOZ = 0.0;
  rec->tilt_offset_active = 0;
}

void surface_xyz_to_global(double x, double y, double z, const surface_record& surface, double out[3]) {
  const frame f = from_global(surface);
  const double p[3] = {x, y, z};
  if (surface.global_rotated) mat_vec(f.q, p, out);
  else
    for (int i = 0; i < 3; ++i) out[i] = p[i];
  for (int i = 0; i < 3; ++i) out[i] += f.p[i];
}

void surface_point_to_global(const double point[3], const surface_record& surface, double out[3]) {
  surface_xyz_to_global(point[0], point[1], point[2], surface, out);
}

void surface_direction_to_global(double x, double y, double z, const surface_record& surface, double out[3]) {
  const frame f = from_global(surface);
  const double v[3] = {x, y, z};
  mat_vec(f.q, v, out);
}

void surface_vector_to_global(double v[3], int surface, bool with_translation) {
  if (!surface_in_range(surface)) return;
  const surface_record& s = surface_array[surface];
  const frame f = from_global(s);
  if (s.global_rotated) mat_vec(f.q, v, v);
  if (with_translation)
    for (int i = 0; i < 3; ++i) v[i] += f.p[i];
}

void surface_to_surface_frame(double v[3], int i, int j, bool with_translation) {
  if (!surface_in_range(i)) return;
  if (j <= 1 || j > image_surface) {
    surface_vector_to_global(v, i, with_translation);
    return;
  }
  const frame rel = relative(from_global(surface_array[i]), from_global(surface_array[j]));
  mat_vec(rel.q, v, v);
  if (with_translation)
    for (int k = 0; k < 3; ++k) v[k] += rel.p[k];
}
