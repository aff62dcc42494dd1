// The ray and surface-geometry listings the user types: one ray from given field and pupil
// coordinates surface by surface, and a table of sags and normals along a line. The run
// time's wrappers read the arguments and call these.
#pragma once

struct surface_record;

struct single_ray_request {
  bool normals, global, number_column;
  double fby, fbx, fbz, fyrf, fxrf;
  int wavelength;                        // 0-based
  int first, last;                       // surface range as typed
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
// Index of the medium after a surface at a point of its frame (wavelength 0-based); 0.
int index_at_point_listing(int surface, int wavelength, double y, double x, double z);
