#include "paraxial/paraxial_arrays.h"

#include <cmath>
#include <new>

#include "base/base.h"
#include "lens/lens.h"
#include "paraxial/paraxial_media.h"
#include "raytrace/raytrace.h"

std::vector<double> paraxial_index;
std::vector<double> paraxial_power;
std::vector<double> paraxial_reduced_gap;

namespace {

using namespace paraxial_detail;

double table_index(int s, int w) {
  const surface_record& r = surf(s);
  return r.index_after ? r.index_after[w] : 1.0;
}

// Pass 1: the signed index after every surface, mirrors counted along the skip chains.
void fill_indices(int w) {
  bool odd = false;
  for (int i = 0; i < image_surface; ++i) {
    while (surf(i).SKP > i && surf(i).SKP <= image_surface) {
      const int link = surf(i).SKP;
      const double before = i == 0 ? 1.0 : paraxial_index[i - 1];
      for (int k = i; k < link; ++k) paraxial_index[k] = before;
      i = link;
      if (i >= image_surface) return;
    }
    const surface_record& r = surf(i);
    if (r.medium_kind == medium_reflect || r.TIR) odd = !odd;
    double n;
    if (r.TIR) {
      int k = i - 1;
      while (k >= 0 && surf(k).TIR) --k;
      n = k >= 0 ? std::fabs(paraxial_index[k]) : 1.0;
    } else if (r.grin_record && (r.grin_record->kind == 11 || r.grin_record->kind == 13)) {
      n = 0;
      gradient_index_at_point(i, w, 0, 0, 0, n);
    } else {
      n = table_index(i, w);
    }
    paraxial_index[i] = odd ? -n : n;
  }
}

// Pass 2: powers and reduced gaps; true when an axial gradient's integral already ran over
// the image surface's thickness.
bool fill_powers_and_gaps(bool y_section, int w) {
  bool image_thickness_counted = false;
  const double lambda = wavelength_table ? wavelength_table[w].wavelength : 0.0;
  bool axial = false;
  double e = 0, slope = 0, f = 0, n_end = 0, last_gap = 0;
  for (int d = 1; d < image_surface; ++d) {
    while (surf(d).SKP > d && surf(d).SKP <= image_surface) {
      const int link = surf(d).SKP;
      for (int k = d; k < link; ++k) paraxial_power[k] = paraxial_reduced_gap[k] = 0;
      d = link;
    }
    if (d >= image_surface) break;
    const surface_record& r = surf(d);
    const double nd = paraxial_index[d];
    const bool mirror = r.medium_kind == medium_reflect || r.TIR;
    if (r.perfect_lens_record) {
      paraxial_power[d] = std::fabs(r.perfect_lens_record->PFL) < tiny ? 0.0 : 1.0 / r.perfect_lens_record->PFL;
      axial = false;
    } else {
      const double c = section_curvature(r, !y_section);
      const double before = axial ? n_end : paraxial_index[d - 1];
      if (mirror && axial) {
        slope += 2 * f * last_gap;
        paraxial_power[d] = nd < 0 ? -2 * c * std::fabs(n_end) : 2 * c * std::fabs(n_end);
      } else {
        if (!mirror) axial = false;
        paraxial_power[d] = c * (nd - before);
      }
    }
    double phase = 0;
    if (phase_power(r, lambda, 1.0, phase)) paraxial_power[d] += phase;

    int next = d + 1;
    if (r.group_kind == 1 && r.group_role == 1) next = std::max(group_end_surface(d), d + 1);
    else next = skip_chain_end(d + 1);
    if (r.group_kind == 1 && r.group_role == 2) {
      paraxial_reduced_gap[d] = 0;
      continue;
    }
    const double g = surf(next).vertex_z - r.vertex_z;
    const double g_full = g + (next == image_surface ? surf(image_surface).TH : 0.0);
    const grin_record* gr = r.grin_record;
    bool gradient = false;
    if (gr && (gr->kind == 1 || gr->kind == 3 || gr->kind == 8 || gr->kind == 9) &&
        std::fabs(gradient_coefficient(*gr, 0, w)) < tiny) {
      const double nb = table_index(d, w);
      const double a4 = gradient_coefficient(*gr, 4, w), a5 = gradient_coefficient(*gr, 5, w);
      const double a6 = gradient_coefficient(*gr, 6, w), a7 = gradient_coefficient(*gr, 7, w);
      const auto n_at = [&](double z) { return nb + (((a7 * z + a6) * z + a5) * z + a4) * z; };
      e = nb;
      if (std::fabs(a6) < tiny && std::fabs(a7) < tiny) {
        slope = a4;
        f = a5;
      } else {
        quadratic_through(n_at(0), n_at(g_full / 2), n_at(g_full), g_full, slope, f);
      }
      gradient = true;
    } else if (gr && (gr->kind == 11 || gr->kind == 13)) {
      double n0 = 0, nh = 0, ng = 0;
      gradient_index_at_point(d, w, 0, 0, 0, n0);
      gradient_index_at_point(d, w, 0, 0, g_full / 2, nh);
      gradient_index_at_point(d, w, 0, 0, g_full, ng);
      e = n0;
      quadratic_through(n0, nh, ng, g_full, slope, f);
      gradient = true;
    } else if (axial && mirror) {
      e = std::fabs(n_end);
      gradient = true;
    }
    const double end = (f * g_full + slope) * g_full + e;
    if (gradient && !(std::fabs(f) < tiny && std::fabs(slope) < tiny) && std::fabs(end) >= tiny) {
      const double I = std::fabs(reduced_length(e, slope, f, g_full));
      paraxial_reduced_gap[d] = g / nd < 0 ? -I : I;
      n_end = nd < 0 ? -end : end;
      axial = true;
      last_gap = g_full;
      image_thickness_counted = next == image_surface;
    } else {
      paraxial_reduced_gap[d] = g / nd;
      if (!mirror) axial = false;
    }
  }
  return image_thickness_counted;
}

}  // namespace

int build_paraxial_arrays(bool y_section, int wavelength) {
  const std::size_t size = static_cast<std::size_t>(std::max<int>(pref_int(9), image_surface) + 1);
  try {
    paraxial_index.assign(size, 0.0);
    paraxial_power.assign(size, 0.0);
    paraxial_reduced_gap.assign(size, 0.0);
  } catch (const std::bad_alloc&) {
    free_paraxial_arrays();
    return status_no_room;
  }
  fill_indices(wavelength);
  paraxial_index[image_surface] = image_surface > 0 ? paraxial_index[image_surface - 1] : paraxial_index[0];
  // The image surface's thickness extends the last gap, once.
  const bool counted = fill_powers_and_gaps(y_section, wavelength);
  if (image_surface >= 1 && !counted) {
    const double n = paraxial_index[image_surface - 1];
    paraxial_reduced_gap[image_surface - 1] += surf(image_surface).TH / n;
  }
  return 0;
}

void free_paraxial_arrays() {
  std::vector<double>().swap(paraxial_index);
  std::vector<double>().swap(paraxial_power);
  std::vector<double>().swap(paraxial_reduced_gap);
}
