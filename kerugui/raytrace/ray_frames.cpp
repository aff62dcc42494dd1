#include "raytrace/ray_trace.h"

namespace {

// Into the rotated frame: the dot products with the columns of R (stored column by column).
void rotate_in(const decentre_tilt_record& rec, double v[3]) {
  const double* s = rec.rotation;
  if (rec.rotation_kind == 1) {
    const double y = s[4] * v[1] + s[5] * v[2];
    const double z = s[7] * v[1] + s[8] * v[2];
    v[1] = y;
    v[2] = z;
    return;
  }
  const double a = v[0], b = v[1], c = v[2];
  for (int j = 0; j < 3; ++j) v[j] = s[3 * j] * a + s[3 * j + 1] * b + s[3 * j + 2] * c;
}

// Out of the rotated frame: the columns of R weighted by the components.
void rotate_out(const decentre_tilt_record& rec, double v[3]) {
  const double* s = rec.rotation;
  if (rec.rotation_kind == 1) {
    const double y = s[4] * v[1] + s[7] * v[2];
    const double z = s[5] * v[1] + s[8] * v[2];
    v[1] = y;
    v[2] = z;
    return;
  }
  const double a = v[0], b = v[1], c = v[2];
  for (int i = 0; i < 3; ++i) v[i] = s[i] * a + s[3 + i] * b + s[6 + i] * c;
}

// Pupil vectors always; the field vectors only for the chief ray traced in mode 6.
template <typename Turn>
void turn_differentials(const ray_record& ray, Turn turn) {
  const int vectors = ray.mode == 6 ? 8 : 4;
  for (int i = 0; i < vectors; ++i) turn(&differential_ray_data[3 * i]);
}

void turn_ray(const decentre_tilt_record& rec, ray_record& ray, int with_differentials, bool inward) {
  auto turn = [&rec, inward](double* v) { inward ? rotate_in(rec, v) : rotate_out(rec, v); };
  turn(ray.pos);
  turn(ray.dir);
  if (with_differentials) turn_differentials(ray, turn);
}

}  // namespace

int ray_to_decentred_frame(const decentre_tilt_record& rec, ray_record& ray, int with_differentials) {
  if (rec.DT >= 1) {
    ray.pos[0] -= rec.DCX;
    ray.pos[1] -= rec.DCY;
    ray.pos[2] -= rec.DCZ;
  }
  if (rec.rotation_kind != 0) {
    if (rec.tilt_offset_active)
      for (int i = 0; i < 3; ++i) ray.pos[i] -= rec.tilt_offset_shift[i];
    turn_ray(rec, ray, with_differentials, true);
  }
  if (rec.DT < 0) {
    ray.pos[0] -= rec.DCX;
    ray.pos[1] -= rec.DCY;
    ray.pos[2] -= rec.DCZ;
  }
  return rec.rotation_kind;
}

void ray_from_record_frame(const decentre_tilt_record& rec, ray_record& ray, int with_differentials) {
  if (rec.rotation_kind != 0) turn_ray(rec, ray, with_differentials, false);
  ray.pos[0] += rec.DCX;
  ray.pos[1] += rec.DCY;
  ray.pos[2] += rec.DCZ;
}

void ray_bend_rotation(const decentre_tilt_record* rec, ray_record& ray, int with_differentials) {
  if (rec == nullptr || rec->rotation_kind == 0) return;
  turn_ray(*rec, ray, with_differentials, true);
}

void ray_from_decentred_frame(const decentre_tilt_record& rec, ray_record& ray) {
  if (rec.DT < 0) {
    ray.pos[0] += rec.DCX;
    ray.pos[1] += rec.DCY;
    ray.pos[2] += rec.DCZ;
  }
  if (rec.rotation_kind != 0) {
    turn_ray(rec, ray, 0, false);
    if (rec.tilt_offset_active)
      for (int i = 0; i < 3; ++i) ray.pos[i] += rec.tilt_offset_shift[i];
  }
  if (rec.DT >= 1) {
    ray.pos[0] += rec.DCX;
    ray.pos[1] += rec.DCY;
    ray.pos[2] += rec.DCZ;
  }
}

void ray_into_record_frame(const decentre_tilt_record& rec, ray_record& ray) {
  ray.pos[0] -= rec.DCX;
  ray.pos[1] -= rec.DCY;
  ray.pos[2] -= rec.DCZ;
  if (rec.rotation_kind != 0) turn_ray(rec, ray, 0, true);
}
