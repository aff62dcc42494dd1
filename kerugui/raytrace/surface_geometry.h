// Surface shapes, frames and placements: the geometry every exact ray and every drawing
// of the lens stands on.
#pragma once

#include "lens/lens.h"

// Sag and unit normal of a surface at a point of its local frame.
struct sag_normal {
  double x;
  double y;
  double sag;        // z above the vertex plane, toward +z
  double normal[3];  // unit vector, nz > 0
  int miss;          // 1 when the point lies off the surface
};

// Sag and normal at local (x, y); x comes first. Never fails: a point off the surface sets
// miss, and every field is written on every path.
void surface_sag_normal(const surface_record& surface, double x, double y, sag_normal& out);

// Rotations are nine values stored column by column (column j = the rotated frame's j axis).
// Result of the builders: rotation kind 0 identity, 1 about x only, 2 general.

// Tilts in degrees to a rotation. mode is DT (1 for DT = 0), or 0 for a bend surface, whose
// TLC is computed and written back.
int tilt_angles_to_matrix(double tla, double tlb, double& tlc, double rotation[9], int mode);

// The frame whose z axis is the unit direction (a, b, c).
int direction_to_frame(double a, double b, double c, double rotation[9]);

// Tilts (TLC = 0) that turn the z axis into the unit direction (a, b, c).
void direction_to_tilt_angles(double a, double b, double c, double& tla, double& tlb);

// Rewrites surface i's decentre and tilt so it keeps its global placement, relative to
// surface j, or to the previous surface when j is 0.
void global_to_local_decentre_tilt(int i, int j);

// Local point or direction of a surface to the global frame.
void surface_point_to_global(const double point[3], const surface_record& surface, double out[3]);
void surface_xyz_to_global(double x, double y, double z, const surface_record& surface, double out[3]);
void surface_direction_to_global(double x, double y, double z, const surface_record& surface, double out[3]);
// In place, by surface number; numbers outside 0 .. image_surface leave the vector alone.
void surface_vector_to_global(double vector[3], int surface, bool with_translation);
// From surface i's frame into surface j's frame (the global frame when j is 0 or 1).
void surface_to_surface_frame(double vector[3], int i, int j, bool with_translation);

// Places the surfaces in the global frame: 0 all (nothing when still valid), negative all
// always, positive surfaces 1 .. last with their RCO and GC records refreshed.
void update_global_coordinates(int last);
void place_object_surface(double axial_offset);
