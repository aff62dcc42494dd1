// The batch kernel behind step_rays_to_image: its surface table and lane state. Plain
// data only, as the kernel is compiled once for AVX2 and once for the baseline instruction
// set, and neither build may take an inline function of another header with it.
#pragma once

// How the kernel finds a surface.
enum batch_shape : int {
  batch_plane = 0,    // the vertex plane
  batch_quadric = 1,  // the closed-form conic
  batch_asphere = 2,  // Newton's method on the even series from the base conic or the vertex plane
};

// One surface as the kernel meets it, taken from its record by the table builder.
struct batch_surface {
  double c;          // curvature of the quadratic
  double k;          // its conic term, conic constant times curvature (0 without a conic)
  double th;         // thickness to the next surface
  double aperture2;  // square of the clear aperture's radius with its margin
  double sag_cv;     // curvature and conic constant of the sag the iteration follows
  double sag_cc;
  double sag_conic_factor;    // (1 + sag_cc) sag_cv sag_cv of the sag's root
  const double* series;       // even series of an asphere, series_count terms
  const double* index_after;  // medium after the surface
  const double* transmission_after;
  int series_count;
  int shape;       // batch_shape
  bool steppable;  // the step from the previous surface to this one is the kernel's
  bool ap_check;   // clear aperture tested
  bool root_flip;  // the root sign of the quadratic is turned
  bool mirror;
};

struct batch_table {
  const batch_surface* surfaces;  // 0 .. image
  int image;
  double image_th;  // focus shift of the image surface, 0 for an afocal lens
  bool chroma;      // three or more wavelengths: the chromatic path is kept
};

constexpr int batch_width = 8;

// The lanes' points on one surface, x and y.
struct batch_points {
  double x[batch_width];
  double y[batch_width];
};

// Up to batch_width rays at one surface, lane by lane; lanes outside live are left alone. The
// kernel steps the live lanes together while the next surface is steppable; a lane that
// fails, or meets a case the kernel leaves to the single-ray step, stays as it was before
// that surface and leaves live.
struct batch_lanes {
  double pos[3][batch_width];
  double dir[3][batch_width];
  double segment[batch_width];
  double opl[batch_width];
  double chroma_path[batch_width];
  double cos_incidence[batch_width];
  double normal[3][batch_width];
  double normal_len2[batch_width];
  double bend_term[batch_width];
  const double* index_in[batch_width];
  const double* index_prev[batch_width];
  const double* medium_in[batch_width];
  const double* medium_prev[batch_width];
  int surface[batch_width];
  int wavelength[batch_width];
  unsigned char reversed[batch_width];
  unsigned char check_apertures[batch_width];
  int live;  // bit per lane
  // Null, or where the kernel leaves the point each lane reaches on surface s, in trail[s]:
  // valid for the surfaces a lane stepped to.
  batch_points* trail;
};

// The table of the lens in surface_array, surfaces 0 .. image_surface; null without a lens.
// Rebuilt whenever a surface record has changed since it was built.
const batch_surface* batch_surface_table();

using batch_kernel_fn = void (*)(const batch_table& table, batch_lanes& lanes);
void step_lanes_avx2(const batch_table& table, batch_lanes& lanes);
void step_lanes_baseline(const batch_table& table, batch_lanes& lanes);
