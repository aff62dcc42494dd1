#include "lens/thermal_expansion.h"

#include "lens/glass_output.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"

#include <cmath>
#include <optional>
#include <vector>

surface_edge_distance_fn surface_edge_distance = nullptr;

namespace {

constexpr double reference_temperature = 20.0;
// The expansion coefficient of a new air space, which stands for its spacer.
constexpr double spacer_tce = 236.0;

enum class medium_class { none, glass, air, mirror };

// Optimization variable types that hold a coefficient at its value.
constexpr int variable_cvx = 7;
constexpr int variable_ad = 9;
constexpr int variable_asphere = 20;
constexpr int variable_doe = 21;
constexpr int variable_fcv = 86;

surface_record& surface(int s) { return surface_array[s]; }

double expansion_factor(double tce, double t, double tp) {
  const double a = tce * 1e-7;
  const double numerator = 1.0 + a * (t - reference_temperature);
  const double denominator = 1.0 + a * (tp - reference_temperature);
  return denominator == 0.0 ? numerator : numerator / denominator;
}

medium_class own_class(int s) {
  // A chain of glass pickups ends within as many steps as there are surfaces.
  for (int steps = 0; steps <= image_surface && s >= 0 && s <= image_surface; ++steps) {
    switch (surface(s).medium_kind) {
      case 0:
      case 2:
      case 3:
      case 6:
      case 7:
      case 9: return medium_class::glass;
      case 1:
      case 10: return medium_class::air;
      case 4: return medium_class::mirror;
      case 5: s = surface(s).glass_source; break;
      default: return medium_class::none;
    }
  }
  return medium_class::none;
}

medium_class previous_class(int i) {
  if (i <= 0) return medium_class::none;
  int j = i - 1;
  for (int steps = 0; steps <= 2 * image_surface + 2 && j >= 0; ++steps) {
    if (surface(j).medium_kind == 5) j = surface(j).glass_source;
    else if (surface(j).medium_kind == 4) --j;
    else return own_class(j);
  }
  return medium_class::none;
}

bool is_variable(int type, int s, int sub_index) {
  if (variables == nullptr) return false;
  for (int v = 0; v <= last_variable_index; ++v) {
    const variable_record& r = variables[v];
    if (r.type == type && r.surface == s && r.sub_index == sub_index &&
        (r.configuration == 0 || r.configuration == current_configuration))
      return true;
  }
  return false;
}

void trace(const char* format, int s) {
  if (pref_store != nullptr && pref_bool(pref_debug_mode)) glass_print(c_format(format, s));
}

double mean_tce(int i) { return (surface(i - 1).TCE + surface(i).TCE) / 2.0; }

// Step 2: the factor of a grating or diffractive surface.
double grating_factor(int i, medium_class own, medium_class previous, double t, double tp) {
  auto f = [&](double tce) { return expansion_factor(tce, t, tp); };
  switch (own) {
    case medium_class::glass: return previous == medium_class::glass ? f(mean_tce(i)) : f(surface(i).TCE);
    case medium_class::air:
      if (previous == medium_class::glass) return f(surface(i - 1).TCE);
      if (previous == medium_class::air) {
        if (std::fabs(surface(i - 1).TCE - spacer_tce) >= 1e-40) return f(surface(i - 1).TCE);
        if (std::fabs(surface(i).TCE - spacer_tce) >= 1e-40) return f(surface(i).TCE);
      }
      return 1.0;
    case medium_class::mirror:
      if (previous == medium_class::air) return f(surface(i).TCE);
      if (previous == medium_class::glass) return f(surface(i - 1).TCE);
      return 1.0;
    default: return 1.0;
  }
}

void expand_grating(int i, double f) {
  surface_record& rec = surface(i);
  if (std::fabs(f) <= 1e-40) return;
  diffractive_record* doe = rec.diffractive_record;
  if (doe == nullptr) {
    if (rec.GSP != 0.0 || rec.DOR != 0) rec.GSP *= f;
    return;
  }
  for (int j = 1; j < doe->nominal_count; ++j) {
    if (is_variable(variable_doe, i, j)) continue;
    int power;
    switch (doe->doe_kind) {
      case 0: power = 2 * j; break;
      case 2: power = j; break;
      case 1:
      case 3: power = static_cast<int>(std::floor((std::sqrt(8.0 * j + 1.0) - 1.0) / 2.0)); break;
      default: continue;
    }
    doe->nominal[j] *= std::pow(f, -power);
  }
  doe->changed = 1;
  copy_doe_coefficients(rec);
}

// The power of g = 1/f that coefficient j of an asphere kind scales with; nullopt when
// the kind's coefficient j does not scale.
std::optional<int> asphere_power(int kind, int j) {
  switch (kind) {
    case 0: return j >= 2 && j <= 5 ? std::optional<int>(2 * j - 1) : std::nullopt;
    case 1: return 2 * j - 1;
    case 3:
    case 4:
    case 5: return j + 2;
    case 6: return 2 + j / 2;
    case 8: return j >= 1 ? std::optional<int>(j + 1) : std::nullopt;
    case 12: return j - 1;
    default: return std::nullopt;
  }
}

struct edge_distances {
  std::vector<double> before;  // empty when the distances cannot be measured
};

edge_distances measure_edges() {
  edge_distances edges;
  if (surface_edge_distance == nullptr) return edges;
  edges.before.resize(static_cast<size_t>(std::max(image_surface, 0)));
  for (int i = 0; i < image_surface; ++i)
    if (!surface_edge_distance(i, edges.before[static_cast<size_t>(i)])) return {};
  return edges;
}

}  // namespace

void expand_surface_coefficients(int s, double f) {
  surface_record& rec = surface(s);
  const double g = std::fabs(f) < 1e-40 ? 1.0 : 1.0 / f;
  if (rec.FRN && !is_variable(variable_fcv, s, 0)) rec.FCV *= g;
  asphere_record* asph = rec.asphere_record;
  const bool second_curvature = rec.toric_axis != 0 || (rec.surface_type == 8 && asph != nullptr &&
                                                        (asph->asphere_kind == 6 || asph->asphere_kind == 7));
  if (second_curvature && !is_variable(variable_cvx, s, 0)) rec.CVX *= g;
  if (asph != nullptr) {
    for (int j = 0; j < asph->nominal_count; ++j) {
      const std::optional<int> power = asphere_power(asph->asphere_kind, j);
      if (!power) continue;
      const bool held =
          asph->asphere_kind == 0 ? is_variable(variable_ad + j - 2, s, 0) : is_variable(variable_asphere, s, j);
      if (!held) asph->nominal[j] *= std::pow(g, *power);
    }
    asph->changed = 1;
    copy_asphere_coefficients(*asph, rec);
  } else if (rec.table_data != nullptr) {
    for (int k = 1; k < rec.table_data->point_count; ++k) rec.table_data->abscissae[k] *= f;
    rec.table_data->table_changed = 1;
  }
}

void thermal_expand_lens(double tp) {
  const double t = lens_temperature;
  const bool geometry = thermal_pending == 1;
  const bool gratings = thermal_pending == 1 || thermal_pending == 3;
  auto f_of = [&](double tce) { return expansion_factor(tce, t, tp); };
  const edge_distances edges = measure_edges();

  for (int i = 0; i <= image_surface; ++i) {
    surface_record& rec = surface(i);
    if (thermal_pending != 0 && rec.curvature_kind == 7) rec.curvature_kind = 0;
    const medium_class own = own_class(i);
    const medium_class previous = previous_class(i);
    const bool radius_free = rec.curvature_kind == 0 && geometry;
    std::optional<double> f;
    const char* aperture_trace = "Expand AP[%d]\n";
    auto scale_radius = [&](double factor, const char* what) {
      rec.CV /= factor;
      trace(what, i);
      expand_surface_coefficients(i, factor);
    };
    if (own == medium_class::glass) {
      f = f_of(rec.TCE);
      if (radius_free && (i == 0 || previous == medium_class::air)) {
        scale_radius(*f, "Expand RD[%d] (not cemented)\n");
      } else if (radius_free && previous == medium_class::glass) {
        f = f_of(mean_tce(i));
        scale_radius(*f, "Expand RD[%d] (cemented)\n");
      }
    } else if (own == medium_class::air && i > 0 && previous == medium_class::glass) {
      f = f_of(surface(i - 1).TCE);
      if (radius_free) scale_radius(*f, "Expand RD[%d] (not cemented)\n");
    } else if (own == medium_class::mirror && (previous == medium_class::glass || previous == medium_class::air)) {
      f = f_of(rec.TCE);
      const bool front = previous == medium_class::air;
      if (front) aperture_trace = "Expand AP[%d] (FS mirror)\n";
      if (radius_free) scale_radius(*f, front ? "Expand RD[%d] (FS mirror)\n" : "Expand RD[%d] (non-FS mirror)\n");
    }
    if (f && rec.aperture_kind == 1 && geometry) {
      rec.AP *= *f;
      trace(aperture_trace, i);
    }
    if (gratings && (rec.diffractive_record != nullptr || rec.GSP != 0.0 || rec.DOR != 0))
      expand_grating(i, grating_factor(i, own, previous, t, tp));
  }

  if (geometry) {
    std::optional<double> previous_factor;
    for (int i = 0; i <= image_surface; ++i) {
      surface_record& rec = surface(i);
      const medium_class own = own_class(i);
      const medium_class previous = previous_class(i);
      const bool thickness_free = rec.thickness_kind == 0;
      std::optional<double> factor;
      auto air_space = [&](double f, const char* what) {
        factor = f;
        if (!thickness_free) return;
        const size_t ii = static_cast<size_t>(i);
        double now = 0.0;
        if (i == image_surface || edges.before.empty() || !surface_edge_distance(i, now)) {
          rec.TH *= f;
        } else if (i + 1 == image_surface) {
          const double image_th = surface(i + 1).TH;
          rec.TH = rec.TH + f * (edges.before[ii] - image_th) - now + image_th;
        } else {
          rec.TH = rec.TH + f * edges.before[ii] - now;
        }
        trace(what, i);
      };
      if (own == medium_class::glass) {
        factor = f_of(rec.TCE);
        if (thickness_free) {
          rec.TH *= *factor;
          trace("Expand TH[%d]\n", i);
        }
      } else if (own == medium_class::air) {
        air_space(f_of(rec.TCE), "Expand TH[%d] (air space)\n");
      } else if (own == medium_class::mirror && previous == medium_class::glass) {
        factor = previous_factor ? *previous_factor : f_of(surface(i - 1).TCE);
        if (thickness_free) {
          rec.TH *= *factor;
          trace("Expand TH[%d] (non-FS mirror)\n", i);
        }
      } else if (own == medium_class::mirror && previous == medium_class::air) {
        air_space(f_of(rec.TCE), "Expand TH[%d] (air space after mirror)\n");
      }
      previous_factor = factor;
    }
  }
  global_coords_valid = 0;
}
