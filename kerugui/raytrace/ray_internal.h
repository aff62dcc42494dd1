// Pieces shared by the start, the step and the interactions of the exact trace.
#pragma once

#include <span>

#include "lens/lens.h"
#include "raytrace/chief_measure_lanes.h"
#include "raytrace/ray_trace.h"

namespace ray_detail {

// Index of a medium at the ray's wavelength; a medium without an index array is air.
inline double index_at(const double* indices, int wavelength) { return indices != nullptr ? indices[wavelength] : 1.0; }

// Lane i of the measure against the chief ray given a ray at the image: its point, direction,
// optical and chromatic paths, and the medium it arrived in at its wavelength (the medium's
// spread only where the lens is chromatic, three wavelengths or more).
inline void put_measure_input(measure_lanes& l, int i, double x, double y, double z, double k, double ll, double m,
                              double opl, double chroma_path, const double* index_prev, int wavelength,
                              bool chromatic_lens) {
  l.pos[0][i] = x;
  l.pos[1][i] = y;
  l.pos[2][i] = z;
  l.dir[0][i] = k;
  l.dir[1][i] = ll;
  l.dir[2][i] = m;
  l.opl[i] = opl;
  l.chroma_path[i] = chroma_path;
  l.index[i] = index_at(index_prev, wavelength);
  l.spread[i] = chromatic_lens && index_prev != nullptr ? index_prev[1] - index_prev[2] : 0.0;
}

// step_rays_to_image for at most measure_width rays, but a ray the batch kernel carries to the
// image is not copied back into its record: its measure input goes into lane r of lanes (r its
// place in the batch) straight from the kernel's lanes, and its record takes of the step only
// its surface, segment and path. Returns those rays, bit r for ray r.
unsigned step_rays_into_measure(std::span<ray_record> rays, measure_lanes& lanes, bool chromatic_lens);

// Transmission array that stands for a surface's medium after it.
inline const double* medium_after(const surface_record& s) { return s.TN5 != nullptr ? s.TN5 : s.catalog_transmission; }

// The surface a ray's messages name: surfaces stepped over inside a group count too.
inline int reported_surface(const ray_record& ray) {
  return ray.surface + (ray.msg_surface_offset > 0 ? ray.msg_surface_offset : 0);
}

// Where and why a ray failed. The wide-angle retry of a plain lens starts the ray afresh, so
// its own failure, often at the start, would hide where the ray the user asked for missed
// or was reflected; that first failure is kept unless it named no surface.
struct ray_failure {
  int error, surface, offset;
  explicit ray_failure(const ray_record& ray) : error(ray.error), surface(ray.surface), offset(ray.msg_surface_offset) {}
  void keep_over_retry(ray_record& ray) const {
    if (ray.error == 0 || error == 0 || (error == ray_aim_failed && ray.error != ray_aim_failed)) return;
    ray.error = error;
    ray.surface = surface;
    ray.msg_surface_offset = static_cast<std::int16_t>(offset);
  }
};

inline double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Mirror reflection about the surface normal at the ray's point; a forward ray changes its
// direction sense.
inline void reflect_about_normal(ray_record& ray) {
  double gamma = 2.0 * dot3(ray.dir, ray.normal);
  if (ray.normal_len2 != 1.0) gamma /= ray.normal_len2;
  ray.bend_term = gamma;
  for (int i = 0; i < 3; ++i) ray.dir[i] -= gamma * ray.normal[i];
  if (!ray.reverse) ray.reversed ^= 1;
}

// The initialisation both starts share; false when the wavelength or the lens cannot be
// traced (the ray then carries the failure).
bool common_start(ray_record& ray);

// Puts the start point on a curved object surface and applies the object decentre/tilt;
// false after a failure (-3180).
bool place_object_point(ray_record& ray, double& x, double& y, double& z);

// segment of a started ray: its path from the object point (x0, y0) at distance d to the
// point (x1, y1) of surface 1's vertex plane, less the path to the vertex.
void set_relative_path(ray_record& ray, double x0, double y0, double d, double x1, double y1);
// opl and chroma_path of a started ray from its segment.
void set_start_path(ray_record& ray);

// Into the frame of surface s from the frame the transfer left the ray in.
void enter_surface_frame(const surface_record& s, ray_record& ray, int with_differentials);
// Intersection with s in its own frame, path, apertures and the interaction.
void meet_surface(const surface_record& s, ray_record& ray);
// The interaction at a surface the ray has met, by precedence: gradient medium, grating,
// phase surface, hologram, ideal lens, refraction or reflection.
void apply_surface_interaction(const surface_record& s, ray_record& ray);
// The transfer from the current surface to the next one (returns, bends, thickness, skip
// links); false when a skip link leads beyond the image surface.
bool transfer_to_next_surface(ray_record& ray, int with_differentials);

// The surface whose medium a backward ray enters at surface: the nearest earlier entry of
// surface_sequence without TIR; null when the surface is not in the sequence.
const surface_record* backward_medium_surface(int surface);

// Gradient media: the kinds with an index formula, the index and its gradient at a point of
// the medium's frame, h n grad(n) for the ray's medium (sets grin_index), refraction between
// two indices at the ray's point (false after a failure) and the interaction where the ray
// leaves a medium.
bool grin_kind_traced(int kind);
double grin_index_at(const grin_record& g, double nb, const ray_record& ray, double x, double y, double z,
                     double grad[3]);
void grin_gradient(double h, double x, double y, double z, double out[3], ray_record& ray);
bool refract_between(const surface_record& s, ray_record& ray, double n, double n1, bool report);
void exit_grin_medium(const surface_record& s, ray_record& ray);
// Backward traces: entry through s into the medium that surface u's record describes.
void enter_grin_medium_of(const surface_record& s, ray_record& ray, int u);

// Iterated intersection of a surface the quadratic cannot solve, from the ray's point on the
// base conic or vertex plane, with the bracketed search for another root when the first lies
// outside the apertures or is not found. False when the ray failed (reported when asked).
bool iterated_intersection(const surface_record& s, ray_record& ray, double c, double k, bool report);

// The iterative intersection, gradient media, diffraction and the image-space evaluation.
void iterate_intersection(const surface_record& s, ray_record& ray, double c, double k);
int bracket_intersection(const surface_record& s, ray_record& ray, double& lo, double& hi);
int refine_intersection(const surface_record& s, ray_record& ray, double lo, double hi);
void trace_grin_medium(const surface_record& s, ray_record& ray);
void refract_into_grin(const surface_record& s, ray_record& ray);
void diffract_linear_grating(const surface_record& s, ray_record& ray);
void diffract_phase_surface(const surface_record& s, ray_record& ray);
void diffract_hologram(const surface_record& s, ray_record& ray);
void perfect_lens_interaction(const surface_record& s, ray_record& ray);
void step_ray_surface_differential(ray_record& ray);
void evaluate_differential_rays(ray_record& ray, int flag);
void relate_ray_to_chief_ray(ray_record& ray, int flag);
// Starts of a ray aimed at its point of the reference surface by the backward searches, for
// an object at infinity and for the finite object point (x0, y0, z0) at distance d.
void aim_reference_infinite(ray_record& ray);
void aim_reference_finite(ray_record& ray, double x0, double y0, double z0, double d);
// Fractional position of a started ray within the pupil cone of a large aperture, seen from
// the object point (x0, y0) at distance d; left as given when there is no cone.
void pupil_cone_position(const ray_record& ray, double x0, double y0, double d, double& px, double& py);

}  // namespace ray_detail
