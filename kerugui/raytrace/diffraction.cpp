// Surfaces that turn a ray by their optical data instead of the law of refraction: linear
// gratings, phase polynomials, two-point holograms and ideal lenses.
#include <cmath>

#include "raytrace/ray_internal.h"

using ray_detail::dot3;
using ray_detail::index_at;

std::vector<std::int16_t> surface_sequence;
double saved_grin_index = 1.0;

namespace {

void renormalise(double* d) {
  const double s = 1.0 - dot3(d, d);
  if (s != 0.0)
    for (int i = 0; i < 3; ++i) d[i] += d[i] * s / 2.0;
}

// Scales the ray's normal to unit length, with the cosine alike.
void unit_normal(ray_record& ray) {
  if (ray.normal_len2 == 1.0) return;
  const double len = std::sqrt(ray.normal_len2);
  for (double& n : ray.normal) n /= len;
  ray.cos_incidence /= len;
  ray.normal_len2 = 1.0;
}

// Wavelength of the ray in micrometres (0 without a wavelength table: the diffracting
// surfaces then refuse the ray), and in lens units.
double wavelength_um(const ray_record& ray) {
  return wavelength_table != nullptr ? wavelength_table[ray.wavelength].wavelength : 0.0;
}
double to_lens_units(double um) { return um / (1000.0 * lens_unit_mm); }
double chromatic_wavelengths() {
  return num_wavelengths >= 3 && wavelength_table != nullptr
             ? wavelength_table[1].wavelength - wavelength_table[2].wavelength
             : 0.0;
}

void fail(ray_record& ray, int code, bool reverse_exempt) {
  if (reverse_exempt && ray.reverse) ray.error = code;
  else report_ray_failure(ray, code);
}

struct index_pair {
  double n, n1, mu;
  bool mirror;
};

// The medium after the surface and the two indices of the interaction. While a ray is traced
// backwards the medium is that after the nearest earlier surface of the tracing order that
// does not reflect totally.
index_pair choose_medium(const surface_record& s, ray_record& ray, bool mirror_changes_medium) {
  const int w = ray.wavelength;
  const int kind = ray.reverse ? s.medium_kind_before : s.medium_kind;
  const double* after = ray.reverse ? s.index_before : s.index_after;
  const double* transmission = ray.reverse ? s.transmission_before : ray_detail::medium_after(s);
  if (ray_errors_quiet) {
    const surface_record* m = ray_detail::backward_medium_surface(ray.surface);
    if (m != nullptr) {
      after = m->index_after;
      transmission = ray_detail::medium_after(*m);
    }
  }
  index_pair p{};
  p.mirror = kind == medium_reflect;
  if (p.mirror && !mirror_changes_medium) {
    p.n = p.n1 = ray.grin_state >= 1 ? ray.grin_index : index_at(ray.index_prev, w);
    p.mu = 1.0;
    return p;
  }
  ray.index_in = after;
  ray.medium_in = transmission;
  p.n1 = ray.grin_state >= 1 ? ray.grin_index : index_at(after, w);
  p.n = ray.grin_state == 2 ? saved_grin_index : ray.grin_state == -1 ? ray.grin_index : index_at(ray.index_prev, w);
  p.mu = p.n / p.n1;
  return p;
}

void reflect(ray_record& ray) {
  const double* n = ray.normal;
  const double d = dot3(ray.dir, n);
  for (int i = 0; i < 3; ++i) ray.dir[i] -= 2.0 * d * n[i];
  if (!ray.reverse) ray.reversed ^= 1;
}

}  // namespace

namespace ray_detail {

const surface_record* backward_medium_surface(int surface) {
  const int count = static_cast<int>(surface_sequence.size());
  int place = -1;
  for (int i = 0; i < count; ++i)
    if (surface_sequence[i] == surface) {
      place = i;
      break;
    }
  if (place < 0) return nullptr;
  if (place == 0) return &surface_array[surface];
  int i = place - 1;
  while (i > 0 && surface_sequence[i] >= 0 && surface_array[surface_sequence[i]].TIR) --i;
  const int k = surface_sequence[i] >= 0 ? surface_sequence[i] : surface;
  return &surface_array[k];
}

void diffract_linear_grating(const surface_record& s, ray_record& ray) {
  double* nrm = ray.normal;
  const double wl = wavelength_um(ray);
  if (nrm[2] <= 1e-40 || wl <= 0.0) {
    report_ray_failure(ray, ray_grating_failed);
    return;
  }
  const double len = std::sqrt(dot3(nrm, nrm));
  const double ux = nrm[0] / len, uy = nrm[1] / len, uz = nrm[2] / len;
  const double f = std::sqrt(ux * ux + uz * uz);
  const double g[3] = {-ux * uy / f, f, -uy * uz / f};
  index_pair p = choose_medium(s, ray, false);
  if (p.mirror) p.mu = 1.0;
  const double e = ray.normal_len2;
  const double d = dot3(ray.dir, nrm);
  const double b = p.n1 * s.GSP * std::sqrt(1.0 + (nrm[1] / nrm[2]) * (nrm[1] / nrm[2]));
  const double c = s.DOR * wl / (1000.0 * lens_unit_mm * b);
  const double q = e * c * (2.0 * p.mu * dot3(g, ray.dir) + c);
  double root = 0.0;
  if (p.mirror) {
    const double disc = d * d - q;
    if (disc < 0.0) {
      report_ray_failure(ray, ray_grating_failed);
      return;
    }
    if (!ray.reverse) ray.reversed ^= 1;
    root = -std::sqrt(disc);
  } else {
    const double disc = p.mu * p.mu * (d * d - e) + e - q;
    if (disc < 0.0) {
      report_ray_failure(ray, ray_grating_failed);
      return;
    }
    root = std::sqrt(disc);
  }
  double gamma = (d * p.mu < 0.0 ? -root : root) - d * p.mu;
  if (e != 1.0) gamma /= e;
  ray.bend_term = gamma;
  for (int i = 0; i < 3; ++i) ray.dir[i] = p.mu * ray.dir[i] + gamma * nrm[i] + c * g[i];
  const double term = s.DOR * to_lens_units(wl) * ray.pos[1] / s.GSP;
  ray.opl += term;
  if (num_wavelengths >= 3) ray.chroma_path += term * chromatic_wavelengths() / wl;
  renormalise(ray.dir);
}

// Kinds whose phase deviates no ray (DFX, DXA, ZRX and the bare polynomial) are refused:
// tracing them as plain surfaces would give a wrong ray with no sign of it.
void diffract_phase_surface(const surface_record& s, ray_record& ray) {
  const diffractive_record& doe = *s.diffractive_record;
  const int kind = doe.doe_kind;
  const double wl = wavelength_um(ray);
  if ((kind != 0 && kind != 2 && kind != 4) || wl <= 0.0 || doe.DWV == 0.0) {
    report_ray_failure(ray, ray_phase_failed);
    return;
  }
  const bool order_zero = (ray.mode == 0 || ray.mode == 6) && kind == 4 && chief_ray_busy && doe.doe_option == 0;
  const double order = order_zero ? 0.0 : s.DOR;
  unit_normal(ray);
  const index_pair p = choose_medium(s, ray, true);
  const double x = ray.pos[0], y = ray.pos[1];
  const double rho2 = x * x + y * y;
  const int count = doe.working != nullptr ? doe.working_count : 0;
  const double* c = doe.working;
  double phi = count > 0 ? c[0] : 0.0, px = 0.0, py = 0.0;
  if (kind == 0 || kind == 4) {
    double sum = 0.0, power = 1.0;
    for (int k = 1; k < count; ++k) {
      sum += 2.0 * k * c[k] * power;
      power *= rho2;
      phi += c[k] * power;
    }
    px = x * sum;
    py = y * sum;
  } else {
    const double rho = std::sqrt(rho2);
    if (rho >= 1e-40) {
      double sum = 0.0, power = 1.0;
      for (int k = 1; k < count; ++k) {
        sum += k * c[k] * power;
        power *= rho;
        phi += c[k] * power;
      }
      px = x / rho * sum;
      py = y / rho * sum;
    }
  }
  const double* nrm = ray.normal;
  double w = 0.0, t[3] = {0.0, 0.0, 0.0};
  if (px != 0.0 || py != 0.0) {
    px /= doe.DWV;
    py /= doe.DWV;
    const double along = px * nrm[0] + py * nrm[1];
    t[0] = -(px - along * nrm[0]);
    t[1] = -(py - along * nrm[1]);
    t[2] = along * nrm[2];
    const double tl = std::sqrt(dot3(t, t));
    if (tl == 0.0) {
      report_ray_failure(ray, ray_phase_failed);
      return;
    }
    for (double& v : t) v /= tl;
    w = order * wl * (px * t[0] + py * t[1]) / p.n1;
  }
  const double d = dot3(ray.dir, nrm);
  const double disc = p.mu * p.mu * (d * d - 1.0) + 1.0 - w * (2.0 * p.mu * dot3(t, ray.dir) + w);
  if (disc < 0.0) {
    report_ray_failure(ray, ray_phase_failed);
    return;
  }
  const double root = std::sqrt(disc);
  const double h = (d * p.mu < 0.0 ? -root : root) - d * p.mu;
  ray.bend_term = h;
  double in[3];
  for (int i = 0; i < 3; ++i) {
    in[i] = ray.dir[i];
    ray.dir[i] = p.mu * ray.dir[i] + h * nrm[i] + w * t[i];
  }
  if (s.medium_kind == medium_reflect) {
    reflect(ray);
    double change[3];
    for (int i = 0; i < 3; ++i) change[i] = ray.dir[i] - in[i];
    ray.bend_term = dot3(nrm, change);
  }
  const double scaled = phi * order / doe.DWV;
  ray.opl += wl * scaled;
  if (num_wavelengths >= 3) ray.chroma_path += scaled * chromatic_wavelengths();
  renormalise(ray.dir);
}

void diffract_hologram(const surface_record& s, ray_record& ray) {
  const hologram_record& h = *s.hologram_record;
  const double s1 = h.HV1 ? -1.0 : 1.0, s2 = h.HV2 ? -1.0 : 1.0;
  const double* p = ray.pos;
  const double c1[3] = {h.HX1, h.HY1, h.HZ1}, c2[3] = {h.HX2, h.HY2, h.HZ2};
  double r1[3], r2[3];
  for (int i = 0; i < 3; ++i) {
    r1[i] = p[i] - c1[i];
    r2[i] = p[i] - c2[i];
  }
  const double l1 = std::sqrt(dot3(r1, r1)), l2 = std::sqrt(dot3(r2, r2));
  const double m1 = std::sqrt(dot3(c1, c1)), m2 = std::sqrt(dot3(c2, c2));
  const double pp = dot3(p, p);
  const auto difference = [pp, p](const double* c, double l, double m) {
    return l + m > 0.0 ? (pp - 2.0 * dot3(p, c)) / (l + m) : 0.0;
  };
  const double phi = s1 * difference(c1, l1, m1) - s2 * difference(c2, l2, m2);
  const double wl = wavelength_um(ray);
  if (h.HWV == 0.0 || wl <= 0.0) {
    fail(ray, ray_missed, true);
    return;
  }
  const index_pair ip = choose_medium(s, ray, false);
  if (std::fabs(p[2] - h.HZ1) <= 1e-40 || std::fabs(p[2] - h.HZ2) <= 1e-40 || l1 == 0.0 || l2 == 0.0) {
    fail(ray, ray_missed, true);
    return;
  }
  const double a = h.HOR * wl / h.HWV;
  unit_normal(ray);
  const double* nrm = ray.normal;
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = ip.n * ray.dir[i] + a * (s1 * r1[i] / l1 - s2 * r2[i] / l2);
  const double pv = dot3(nrm, v);
  const double disc = ip.n1 * ip.n1 - dot3(v, v) + pv * pv;
  if (disc < 0.0) {
    fail(ray, ray_missed, true);
    return;
  }
  const double t = pv >= 0.0 ? std::sqrt(disc) - pv : -(std::sqrt(disc) + pv);
  const double in[3] = {ray.dir[0], ray.dir[1], ray.dir[2]};
  const double k = (v[0] + t * nrm[0]) / ip.n1;
  const double l = (v[1] + t * nrm[1]) / ip.n1;
  const double mm = 1.0 - k * k - l * l;
  const double m = std::sqrt(mm > 0.0 ? mm : 0.0);
  ray.dir[0] = k;
  ray.dir[1] = l;
  ray.dir[2] = in[2] < 0.0 ? -m : m;
  if (ip.mirror) reflect(ray);
  ray.bend_term = dot3(nrm, ray.dir) - ip.n / ip.n1 * dot3(nrm, in);
  ray.opl += a * phi;
  if (num_wavelengths >= 3) ray.chroma_path += h.HOR * phi / h.HWV * chromatic_wavelengths();
}

void perfect_lens_interaction(const surface_record& s, ray_record& ray) {
  const perfect_lens_record& pl = *s.perfect_lens_record;
  double f = pl.PFL, m = pl.PFM;
  if (ray_errors_quiet) {
    f = -pl.PFL;
    m = std::fabs(pl.PFM) < 1e-40 ? 1e7 : 1.0 / pl.PFM;
  }
  if (std::fabs(m) > 1e7) m = m < 0.0 ? -1e7 : 1e7;
  const index_pair ip = choose_medium(s, ray, false);
  if (ray.mode == 3)
    for (int i = 0; i < 3; ++i) ray.result[i] = ray.pos[i];
  if (std::fabs(f) < 1e-40 || std::fabs(1.0 - m) < 1e-40) {
    ray.bend_term = 0.0;
    return;
  }
  const double a = ray.dir[0], b = ray.dir[1], c = ray.dir[2];
  const double x = ray.pos[0], y = ray.pos[1];
  const double g = f * (1.0 - m);
  const double v = x / g, w = y / g;
  const double aa = a * v + b * w, bb = v * v + w * w;
  const double q = 1.0 + 2.0 * m * c * aa + m * m * c * c * bb;
  const double dn = q < 0.0 ? 1.0 : std::sqrt(q);
  const double e = (v * c * m + a) / dn, gg = (c * m * w + b) / dn;
  const double i2 = 1.0 - e * e - gg * gg;
  if (i2 < 0.0) {
    fail(ray, ray_missed, true);
    return;
  }
  const double i = c < 0.0 ? -std::sqrt(i2) : std::sqrt(i2);
  const double ap = (2.0 * c * aa + c * c * m * bb) / ((1.0 + dn) * dn);
  const double vp = a * ap - v * c / dn, wp = b * ap - w * c / dn;
  const double j = e + vp, l = gg + wp;
  const double nz2 = 1.0 - j * j - l * l;
  if (nz2 < 0.0) {
    fail(ray, ray_missed, true);
    return;
  }
  const double nz = c < 0.0 ? -std::sqrt(nz2) : std::sqrt(nz2);
  const double path =
      (((e + a) * vp + (gg + b) * wp) / (c * i * (c + i)) - (j * j - e * e + l * l - gg * gg) / (i * nz * (i + nz))) *
      g;
  const double in[3] = {a, b, c};
  ray.segment = path;
  ray.pos[0] = m * x + (a / c - j / nz) * g;
  ray.pos[1] = m * y + (b / c - l / nz) * g;
  ray.pos[2] = 0.0;
  ray.dir[0] = j;
  ray.dir[1] = l;
  ray.dir[2] = nz;
  ray.opl += path * ip.n;
  unit_normal(ray);
  ray.bend_term = dot3(ray.normal, ray.dir) - ip.n / ip.n1 * dot3(ray.normal, in);
}

}  // namespace ray_detail
