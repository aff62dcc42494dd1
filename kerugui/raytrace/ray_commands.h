// The ray and surface-geometry listings the user types: one ray from given field and pupil
// coordinates surface by surface, and a table of sags and normals along a line. The run
// time's wrappers read the arguments and call these.
#pragma once

#include "base/base.h"

struct surface_record;

// What a failed ray gives where a listing would print one of its values: a field showing
// "failed" (the value table keeps failed_ray_value), never a number. Every listing of traced
// rays prints its failed values through these; count fields, then the line's end when asked.
constexpr double failed_ray_value = 1e20;
void print_failed_ray_field();
void print_failed_ray_fields(int count, bool end_line);

// The reference ray: field and pupil coordinates and the wavelength (0-based; -1 keeps the
// current one). Command 747 traces it plainly, 748 with the differential terms and lists
// them, 750 brackets a redraw's own reference ray and gives back the user's afterwards.
// Returns 0, -3211 (SASD with an off-axis field) or status_prepared after a failed
// trace; the listing is printed either way.
struct reference_ray_request {
  double fby, fbx, fbz, fyrf, fxrf;
  int wavelength;
};
int reference_ray_listing(int command, reference_ray_request request);

// A fan of exact rays across the pupil for the reference field, listed against the chief
// ray: y fan (FYRF varies) or x fan, content 0 intercepts, 1 optical path differences, 2
// both. Rays 0 take FANR (about half for an x fan from the axis); the varying coordinate
// runs from start down to end, the other one is fixed. Returns 0, -3210 (a ray missed the
// reference sphere), -3211 or the status of a failed chief-ray trace.
struct ray_fan_request {
  bool x_fan;
  int content;
  int rays;
  double end;
  bool end_given;
  bool direction_is_one;
  double start, fixed;
};
int ray_fan_listing(const ray_fan_request& request);

struct single_ray_request {
  bool normals, global, number_column;
  double fby, fbx, fbz, fyrf, fxrf;
  int wavelength;   // 0-based
  int first, last;  // surface range as typed
  // A ray from a point of the object surface (x, y, z) along the direction cosines
  // (K, L, M) instead of field and pupil coordinates.
  bool from_start_point;
  double start[3], direction[3];
};

// Traces and lists the ray; returns 0.
int single_ray_listing(const single_ray_request& request);

// Longest sag table listed.
constexpr long sag_table_row_limit = 10000;
// Sag table of a surface along y (direction 0) or x; 0, or 1 without printing anything when
// the table would have more rows than the limit.
int sag_table_listing(int direction, int surface, double start, double end, double step, double fixed);

// Sag and unit normal of a surface at (y, x); returns 0.
int sag_normal_listing(int surface, double y, double x);
// One row of both: y, x, sag and the normal (y, x, z components) of the surface there.
void print_sag_normal_row(const surface_record& s, double y, double x);
// Distance between the point (y, x) of surface a and the point of surface b: in the frame
// of the global-coordinates surface, or in the surface's own frame when a is b; 0.
struct surface_pair_points {
  int surface_a, surface_b;
  double y_a, y_b, x_a, x_b;
};
int surface_distance_listing(const surface_pair_points& points);
// The same without printing: the two sags, the difference (x, y, z) from the point of a to
// that of b, its length, and its component along the axis of a (of b when a bends), or dz
// when the frame is not the global one; on_surfaces false when a point lies off its surface.
struct surface_point_pair {
  double sag_a, sag_b;
  double d[3];
  double distance, axial;
  bool on_surfaces;
};
surface_point_pair surface_point_distance(const surface_pair_points& points);
// The axial distance from surface s at its aperture height to surface s + 1 at its own, as
// the thermal expansion measures the spacer at the element's edge; false when it cannot
// be measured.
bool surface_edge_distance_at_apertures(int s, double& distance);
// Phase and local grating periods of a grating, hologram or phase surface at (y, x); a
// surface that does not diffract lists zeros; 0.
int diffraction_period_listing(int surface, double y, double x);
// Index of the medium after a surface at a point of its frame (wavelength 0-based); 0.
int index_at_point_listing(int surface, int wavelength, double y, double x, double z);
