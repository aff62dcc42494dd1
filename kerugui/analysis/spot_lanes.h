// A spot diagram's batch of traced rays on the reference sphere, lane by lane: where each
// ray's line meets the sphere, its pupil direction vector and its amplitude. Plain data only,
// as the kernel is built twice (see raytrace/lane_vectors.h).
#pragma once

#include "raytrace/ray_lanes.h"

// The chief ray's reference sphere (or, afocal, the plane through the chief image point
// across the chief ray) and what the generation makes of a ray's point on it.
struct spot_reference {
  bool afocal;
  double radius;
  double chief_point[3], chief_direction[3];
  double centre[3];  // of the sphere
  // The pupil direction vector: the point on the sphere times scale, else the chief ray's
  // direction less the ray's.
  bool from_point;
  double scale;
  double amplitude;  // of the wavelength, times the root of a ray's intensity
};

struct spot_lanes {
  // In: the rays' points and directions in chief.pos and chief.dir, and their intensities.
  measure_lanes chief;
  double intensity[measure_width];
  // Out.
  double pupil[3][measure_width];
  double pupil_dir[3][measure_width];
  double amplitude[measure_width];
};

// Lanes 0 .. count - 1; returns the lanes (bit per lane) whose lines pass the sphere by.
using spot_kernel_fn = unsigned (*)(const spot_reference& reference, spot_lanes& lanes, int count);
unsigned spot_lanes_avx2(const spot_reference& reference, spot_lanes& lanes, int count);
unsigned spot_lanes_baseline(const spot_reference& reference, spot_lanes& lanes, int count);

struct spot_ray;
struct spot_pupil_extents;
// The statistics' sums over count stored rays added to those given, ray by ray in store
// order, each sum to the last bit what adding one ray at a time makes it: the weighted moments
// (spot_moment_count of them) of any rays; and the plain sums (spot_sum_count) and the pupil
// extents of one wavelength's, rays[0] at store index first.
using spot_moments_fn = void (*)(const spot_ray* rays, int count, double* sums);
void spot_moments_avx2(const spot_ray* rays, int count, double* sums);
void spot_moments_baseline(const spot_ray* rays, int count, double* sums);
using spot_wavelength_sums_fn = void (*)(const spot_ray* rays, int first, int count, double* sums,
                                         spot_pupil_extents& extents);
void spot_wavelength_sums_avx2(const spot_ray* rays, int first, int count, double* sums, spot_pupil_extents& extents);
void spot_wavelength_sums_baseline(const spot_ray* rays, int first, int count, double* sums,
                                   spot_pupil_extents& extents);
