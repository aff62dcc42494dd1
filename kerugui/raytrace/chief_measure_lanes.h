// The measure of traced rays against the chief ray, a group of rays at a time: what the chief
// ray and the settings give every ray, and the group's lanes. Plain data only, as the kernel
// is built twice (see lane_vectors.h).
#pragma once

// What every ray is measured against, read from the chief ray and the settings once.
struct chief_reference {
  double pos[3], dir[3];
  double slope_x, slope_y;  // the chief ray's; flat: it runs across the axis
  bool flat;
  bool afocal;
  bool sphere;  // the path is corrected to the reference sphere
  double radius, radius2;
  double opl, chroma_path;
};

// Rays measured in one group: a batch of traced rays of the usual size.
constexpr int measure_width = 32;

// Up to measure_width rays at the image surface, lane by lane (lanes past the group's count, up
// to the widest build's vector, repeat one of its rays). The kernel sets the outputs of every
// lane. The measure's figures of a ray are those of a mode-4 ray (the path not in waves).
struct measure_lanes {
  // In: the ray's point and direction, path and chromatic path, the index of the medium it
  // arrived in at its wavelength and that medium's spread (index 1 minus index 2; 0 where the
  // lens is not chromatic).
  double pos[3][measure_width];
  double dir[3][measure_width];
  double opl[measure_width];
  double chroma_path[measure_width];
  double index[measure_width];
  double spread[measure_width];
  // Out: intercept, slope differences and the path difference on the reference sphere, that
  // difference times the index, the optical and the chromatic path differences.
  double result[5][measure_width];
  double path_index[measure_width];
  double opd[measure_width];
  double chroma[measure_width];
};

// Measures lanes 0 .. count - 1; returns the lanes (bit per lane) whose points lie beyond the
// reach of the reference sphere.
using measure_kernel_fn = unsigned (*)(const chief_reference& chief, measure_lanes& lanes, int count);
unsigned measure_lanes_avx2(const chief_reference& chief, measure_lanes& lanes, int count);
unsigned measure_lanes_baseline(const chief_reference& chief, measure_lanes& lanes, int count);
