// The passes of the lens setup and the paraxial state they share while one setup runs.
#pragma once

#include <algorithm>
#include <cmath>

#include "lens/lens.h"

namespace lens_setup_detail {

constexpr double tiny = 1e-40;

inline surface_record& surf(int s) { return surface_array[s]; }

// A paraxial slope is zero for the lens when the ray would cross the axis only beyond a
// million million times its height (or the entrance beam's): an afocal lens seen from a far
// object leaves slopes such as 1e-19, which an absolute test takes for a focus at 1e20.
inline bool zero_slope(double u, double height) {
  const double beam = std::max(std::fabs(height), std::fabs(entrance_beam_radius));
  return std::fabs(u) < tiny || std::fabs(u) <= 1e-12 * beam;
}

// The per-surface special-data steps a caller wants.
enum special_step : unsigned {
  step_shape_class = 1,  // surface_type from CV and CC
  step_diffractive = 2,  // diffractive pickup, symmetry, refresh
  step_asphere = 4,
  step_table = 8,
  step_toric = 16,
  step_special_apertures = 32,
  step_other_records = 64,
  step_lens_flags = 128,  // the steps may clear the lens-wide symmetry flags
};
constexpr unsigned main_pass_steps = 0xFF;
constexpr unsigned incremental_steps = step_diffractive | step_asphere | step_table | step_toric | step_lens_flags;
constexpr unsigned object_surface_steps = step_shape_class | step_asphere | step_table | step_toric | step_lens_flags;
constexpr unsigned ahead_of_turn_steps = step_shape_class | step_asphere | step_table | step_toric;

// Runs the chosen steps on surface s; 0, or -405 / -443 for the surface loop to report.
int surface_special_data(int s, unsigned steps);
// The special-data refresh of a setup called while a full setup runs.
void incremental_special_data();

// The running paraxial rays and what the solves need to know about the lens.
struct paraxial_state {
  double th0, n_obj;
  double u0, uc0;
  double y, u, yc, uc;     // meridional axial and chief rays
  double xa, xu, xc, xuc;  // the same in the x section
  double m;                // index ratio at the current surface
  double n_before;
  bool telecentric;
  bool image_space_aperture;
  bool image_height_field;
  int special_error;  // left by the special data of the current surface
  // The first pass reached the image surface without its thickness, a focus shift, for its
  // rule to make: the slopes the rays came with, along which they then move.
  struct {
    bool taken;
    double u, uc, xu, xuc;
  } image_approach;
};
extern paraxial_state para;

// Telecentric case of a finite object, decided by the driver.
extern bool telecentric_active;
// A second pass gave a picked-up aperture its source's final value, and a phase or shape laid
// out over it changed under the rays the first pass had traced on. While the driver runs the
// passes again, the first pass keeps the picked-up apertures as they stand instead of copying
// sources that are not final yet, so the passes settle on the apertures a lens with them fixed
// gives, whatever the lens held before.
extern bool picked_aperture_moved;
extern bool hold_picked_apertures;

// Coordinate pass; returns the last surface whose global reference or return record
// refers to another surface, 0 when none.
int coordinate_pass();
void aiming_checks();

// Object space and the surface loop; 0, -409, or 1 when the lens ends at the object
// space (nothing more to trace). The object surface's special-data error is reported at
// surface 1's curvature step.
int paraxial_surfaces(int object_error);
// Image-space forms, second pass and exit pupil.
void paraxial_image_space();

// Curvature and thickness steps of surface s within the surface loop.
void curvature_step(int s);
void thickness_step(int s);
// A surface the trace jumps over (a skip) still holds what its curvature and thickness
// pickups give: they copy values and need no ray, and a save writes the pickup, not the value.
void jumped_surface_pickups(int s);

// The surface after s on the trace path (SKP chains and groups); invalid links cleared.
int next_surface(int s);
// The last surface of the group that surface a belongs to (0 when a is not grouped).
int group_end_surface(int a);

}  // namespace lens_setup_detail
