// Curvature and thickness pickups and solves, applied as the paraxial trace reaches each
// surface. A pickup or solve that cannot be met is reported once and removed, so the
// surface keeps its last value.
#include <cmath>

#include "lens/lens.h"
#include "base/base.h"
#include "raytrace/lens_setup.h"
#include "raytrace/setup_passes.h"
#include "raytrace/surface_geometry.h"

namespace lens_setup_detail {

namespace {

bool solves_active() { return current_configuration == 1 || cond_cslv != 0; }

bool before_stop(int s) { return s < stop_surface; }

// The last surface the trace passes in front of the image.
bool before_last_surface(int s) { return next_surface(s) != image_surface; }

void remove_curvature(surface_record& rec, double cv_old, int error, int s) {
  sink::msg_box(error, {s});
  rec.curvature_value = 0;
  rec.curvature_factor = 1;
  rec.curvature_source = 0;
  rec.curvature_kind = 0;
  rec.CV = cv_old;
}

void remove_thickness(surface_record& rec, double th_old, int error, int s) {
  sink::msg_box(error, {s});
  rec.thickness_value = 0;
  rec.thickness_factor = 1;
  rec.edge_thickness = 0;
  rec.thickness_source = rec.thickness_source2 = 0;
  rec.thickness_kind = 0;
  rec.TH = th_old;
}

// A chief-ray solve needs a final chief ray.
int chief_solve_error(int s) {
  if (before_stop(s) && !para.telecentric) return msg_chief_solve_before_stop;
  if (para.image_height_field) return msg_chief_solve_image_field;
  return 0;
}

// Curvature from a target and a denominator; 0 or the error.
int solved_curvature(surface_record& rec, double numerator, double denominator) {
  if (std::fabs(denominator) < tiny) return msg_zero_denominator;
  rec.CV = numerator / denominator;
  return 0;
}

int curvature_rule(int s, surface_record& rec) {
  const double m = para.m;
  const double target = rec.curvature_value;
  switch (rec.curvature_kind) {
    case 1:
    case 2: {
      const int source = rec.curvature_source;
      if (source < 0 || source > image_surface) return 0;
      return surface_pickup_curvature(surface_array[source], rec);
    }
    case 3:
      if (!solves_active()) return 0;
      if (para.image_space_aperture) return msg_axial_solve_image_aperture;
      return solved_curvature(rec, target - m * para.u, (m - 1) * para.y);
    case 4:
      if (!solves_active()) return 0;
      if (std::fabs((m - 1) * para.yc) < tiny) return msg_zero_denominator;
      if (const int e = chief_solve_error(s)) return e;
      return solved_curvature(rec, target - m * para.uc, (m - 1) * para.yc);
    case 8:
      if (!solves_active()) return 0;
      if (para.image_space_aperture) return msg_axial_solve_image_aperture;
      return solved_curvature(rec, target - para.u, para.y);
    case 9:
      if (!solves_active()) return 0;
      if (std::fabs(para.yc) < tiny) return msg_zero_denominator;
      if (const int e = chief_solve_error(s)) return e;
      return solved_curvature(rec, target - para.uc, para.yc);
    case 10:
      if (!solves_active()) return 0;
      if (para.image_space_aperture) return msg_axial_solve_image_aperture;
      return solved_curvature(rec, (1 / m - m) * para.u, (m - 1) * para.y);
    case 11:
      if (!solves_active()) return 0;
      if (std::fabs((m - 1) * para.yc) < tiny) return msg_zero_denominator;
      if (const int e = chief_solve_error(s)) return e;
      return solved_curvature(rec, (1 / m - m) * para.uc, (m - 1) * para.yc);
    default: return 0;
  }
}

// Sag at height h on the y axis; a point off the surface counts as the sphere's rim.
double edge_sag(const surface_record& rec, double h) {
  sag_normal sn;
  surface_sag_normal(rec, 0.0, h, sn);
  if (!sn.miss) return sn.sag;
  return std::fabs(rec.CV) > tiny && h >= 1 / rec.CV ? 1 / rec.CV : 0.0;
}

int edge_thickness_solve(int s, surface_record& rec) {
  if (s + 1 > image_surface) return 0;
  surface_record& next = surface_array[s + 1];
  double h = rec.thickness_value;
  if (h < tiny) h = rec.AP;
  const double sag_s = edge_sag(rec, h);
  switch (next.curvature_kind) {
    case 3:
    case 4:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14: return msg_et_dependent_curvature;
    default: break;
  }
  const bool aperture_open = before_stop(s) || para.image_height_field || para.image_space_aperture;
  if (rec.aperture_kind == 0 && std::fabs(rec.thickness_value) < tiny && aperture_open)
    return msg_et_aperture_not_final;
  if (next.curvature_kind == 1 || next.curvature_kind == 2) {
    const int source = next.curvature_source;
    if (source >= 0 && source <= image_surface) {
      const int status = surface_pickup_curvature(surface_array[source], next);
      if (status != 0) return status;
    }
  }
  const int status = surface_special_data(s + 1, ahead_of_turn_steps);
  if (status < 0) return status;
  const double sag_n = edge_sag(next, h);
  rec.TH = std::fabs(rec.edge_thickness) > tiny ? rec.edge_thickness + sag_s - sag_n : sag_s - sag_n;
  return 0;
}

// A height solve: the thickness that brings the ray from height to the target along slope;
// on the image surface along the slope the ray came with, which its thickness moves it along.
int height_solve(int s, surface_record& rec, double height, double slope, double approach) {
  const double along = s == image_surface && para.image_approach.taken ? approach : slope;
  if (zero_slope(along, height)) return msg_zero_slope;
  rec.TH = (rec.thickness_value - height) / along;
  return 0;
}

int thickness_rule(int s, surface_record& rec) {
  const auto source_th = [](int k) { return k >= 0 && k <= image_surface ? surface_array[k].TH : 0.0; };
  const auto length = [&rec] {
    const auto vz = [](int k) { return k >= 0 && k <= image_surface ? surface_array[k].vertex_z : 0.0; };
    return vz(rec.thickness_source2) - vz(rec.thickness_source);
  };
  switch (rec.thickness_kind) {
    case 1: rec.TH = (source_th(rec.thickness_source) + rec.thickness_value) * rec.thickness_factor; return 0;
    case 2: rec.TH = (rec.thickness_value - source_th(rec.thickness_source)) * rec.thickness_factor; return 0;
    case 3: rec.TH = (length() + rec.thickness_value) * rec.thickness_factor; return 0;
    case 4: rec.TH = (rec.thickness_value - length()) * rec.thickness_factor; return 0;
    case 5:
      if (!solves_active()) return 0;
      if (para.image_space_aperture && before_last_surface(s)) return msg_py_image_aperture;
      return height_solve(s, rec, para.y, para.u, para.image_approach.u);
    case 6:
      if (!solves_active()) return 0;
      if (zero_slope(para.uc, para.yc)) return msg_zero_slope;
      if (before_stop(s) && !para.telecentric) return msg_chief_solve_before_stop;
      if (para.image_height_field && before_last_surface(s)) return msg_pyc_image_field;
      return height_solve(s, rec, para.yc, para.uc, para.image_approach.uc);
    case 9:
      if (!solves_active()) return 0;
      return edge_thickness_solve(s, rec);
    default: return 0;
  }
}

}  // namespace

void curvature_step(int s) {
  surface_record& rec = surface_array[s];
  const double cv_old = rec.CV;
  if (s == 1 && para.special_error != 0) {
    // The object surface's table error is reported here, once.
    const int error = para.special_error;
    para.special_error = 0;
    remove_curvature(rec, cv_old, error, 0);
    return;
  }
  const int error = curvature_rule(s, rec);
  if (error != 0) remove_curvature(rec, cv_old, error, s);
}

void jumped_surface_pickups(int s) {
  surface_record& rec = surface_array[s];
  if (rec.curvature_kind == 1 || rec.curvature_kind == 2) {
    const double cv_old = rec.CV;
    if (const int error = curvature_rule(s, rec)) remove_curvature(rec, cv_old, error, s);
  }
  if (rec.thickness_kind == 1 || rec.thickness_kind == 2) {
    const double th_old = rec.TH;
    if (const int error = thickness_rule(s, rec)) remove_thickness(rec, th_old, error, s);
  }
}

void thickness_step(int s) {
  surface_record& rec = surface_array[s];
  const double th_old = rec.TH;
  if (para.special_error != 0) {
    const int error = para.special_error;
    para.special_error = 0;
    remove_thickness(rec, th_old, error, s);
    return;
  }
  int error = thickness_rule(s, rec);
  // A result past the largest thickness would save to a file that is not read back.
  if (error == 0 && rec.thickness_kind != 0 && thickness_beyond_bound(rec.TH)) error = msg_thickness_result_beyond;
  if (error != 0) remove_thickness(rec, th_old, error, s);
}

}  // namespace lens_setup_detail
