// An independent trace of rays in the meridional plane through spherical and flat
// surfaces, by vector refraction (Snell's law in the form n' t' = n t + (n' cos' - n cos) N),
// for checking the plotted aberrations.
#pragma once

#include <cmath>
#include <vector>

struct meridional_surface {
  double z;       // vertex position on the axis
  double radius;  // 0 for a plane
  double index_after;
};

struct meridional_ray {
  double y, z;    // point
  double ty, tz;  // unit direction
  bool good = true;
};

inline meridional_ray trace_meridional(meridional_ray r, const std::vector<meridional_surface>& surfaces,
                                       double index_before, double image_z) {
  double n = index_before;
  for (const meridional_surface& s : surfaces) {
    double t;  // path length to the surface
    double ny, nz;
    if (s.radius == 0) {
      t = (s.z - r.z) / r.tz;
      ny = 0;
      nz = 1;
    } else {
      const double cz = s.z + s.radius;  // centre of curvature
      const double py = r.y, pz = r.z - cz;
      const double b = py * r.ty + pz * r.tz, c = py * py + pz * pz - s.radius * s.radius;
      const double disc = b * b - c;
      if (disc < 0) return {0, 0, 0, 0, false};
      // The intersection nearer the vertex: the root on the vertex side of the centre.
      t = s.radius > 0 ? -b - std::sqrt(disc) : -b + std::sqrt(disc);
      ny = (r.y + t * r.ty) / s.radius * -1;
      nz = (r.z + t * r.tz - cz) / s.radius * -1;
    }
    r.y += t * r.ty;
    r.z += t * r.tz;
    const double cos_i = r.ty * ny + r.tz * nz;
    const double mu = n / s.index_after;
    const double k = 1 - mu * mu * (1 - cos_i * cos_i);
    if (k < 0) return {0, 0, 0, 0, false};
    const double cos_t = std::sqrt(k) * (cos_i < 0 ? -1 : 1);
    r.ty = mu * r.ty + (cos_t - mu * cos_i) * ny;
    r.tz = mu * r.tz + (cos_t - mu * cos_i) * nz;
    n = s.index_after;
  }
  const double t = (image_z - r.z) / r.tz;
  r.y += t * r.ty;
  r.z += t * r.tz;
  return r;
}
