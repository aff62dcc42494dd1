// Variables of the medium: the index and dispersion factor of a model glass and the
// gradient-index coefficients, whose other wavelengths follow the one the optimizer moves.
#include <cmath>
#include <vector>

#include "lens/lens.h"
#include "optimize/opt_internal.h"

namespace {

constexpr double tiny = 1e-40;

// The defining indices of the surface's model glass, or null.
std::vector<double>* model_indices(const surface_record& s) {
  if (!s.model_coefficients) return nullptr;
  for (int k = 0; k < glass_table_count; ++k) {
    std::vector<double>& v = glass_table[static_cast<std::size_t>(k)].model_values;
    if (!v.empty() && v.data() == s.model_coefficients) return &v;
  }
  return nullptr;
}

double index_at(const surface_record& s, int w) { return s.index_after ? s.index_after[w] : 0.0; }

// The value of the first variable of a type on the same surface whose configuration is 0
// or the given one; null when there is none.
const variable_record* partner(int type, int surface, int configuration) {
  for (int i = 0; i <= last_variable_index; ++i) {
    const variable_record& v = variables[i];
    if (v.type == type && v.surface == surface && (v.configuration == 0 || v.configuration == configuration)) return &v;
  }
  return nullptr;
}

// Second and third defining indices of a model glass of index n and dispersion factor d.
void set_dispersion(std::vector<double>& m, double n, double d) {
  double g[6];
  model_glass_reference_values(g);
  const double delta = (n - g[2]) * ((g[4] - g[5]) * d + g[5]) + g[3];
  m[1] = g[0] * delta + n + (n - 1) * g[1];
  m[2] = m[1] - delta;
}

double* gradient_coefficients(const surface_record& s, int k) {
  return s.grin_record && k >= 0 && k < 8 ? s.grin_record->coefficients[k] : nullptr;
}

// Wavelengths from the fourth on follow A + B / lambda^2 through the second and third.
void two_term_rest(double* c) {
  if (num_wavelengths <= 3) return;
  const double l2 = wavelength_table[1].wavelength * wavelength_table[1].wavelength;
  const double l3 = wavelength_table[2].wavelength * wavelength_table[2].wavelength;
  const double q = l3 - l2;
  for (int i = 3; i < num_wavelengths; ++i) {
    if (std::fabs(q) < tiny) {
      c[i] = c[1];
      continue;
    }
    const double a = c[1] - (c[1] - c[2]) * l3 / q;
    const double b = (c[1] - c[2]) * l2 * l3 / q;
    const double li = wavelength_table[i].wavelength;
    c[i] = a + b / (li * li);
  }
}

void flatten_from_second(double* c) {
  for (int i = 1; i < num_wavelengths; ++i) c[i] = c[0];
}

// A new Abbe-like V (vee) or partial P of a coefficient's dispersion, the other kept.
void write_gradient_dispersion(double* c, bool vee, double x) {
  const double d = c[1] - c[2];
  double v = 0, p = 0;
  if (std::fabs(d) < tiny) {
    if (vee && std::fabs(x) < tiny) return flatten_from_second(c);
    if (!vee && std::fabs(x) < tiny) {
      c[2] = c[1];
      return two_term_rest(c);
    }
    const double h = vee ? 0.5 * c[0] / x : 0.5 * (c[0] - c[2]) / x;
    c[1] = c[0] + h;
    c[2] = c[0] - h;
    return two_term_rest(c);
  }
  v = vee ? x : c[0] / d;
  p = vee ? (c[0] - c[2]) / d : x;
  if (std::fabs(v) < tiny) return flatten_from_second(c);
  c[2] = (1 - p / v) * c[0];
  c[1] = c[0] * (1 + v - p) / v;
  two_term_rest(c);
}

// Element of the profile array a type-108 sub-index names, or -1.
int profile_element(const grin_record& g, int sub_index) {
  if (sub_index < 0 || sub_index > 11) return -1;
  if (g.kind == 11) return sub_index + 16;
  if (g.kind == 13) return sub_index;
  return -1;
}

}  // namespace

void update_grin_dispersion(double* c, double x) {
  if (num_wavelengths < 2) return;
  if (num_wavelengths == 2) {
    c[1] += x - c[0];
    return;
  }
  const double d = c[1] - c[2];
  if (std::fabs(d) < tiny) {
    for (int i = 1; i < num_wavelengths; ++i) c[i] += x - c[0];
    return;
  }
  const double v = c[0] / d, p = (c[0] - c[2]) / d;
  if (std::fabs(v) < tiny) return;
  c[2] = (1 - p / v) * x;
  c[1] = ((v + 1 - p) / v) * x;
  two_term_rest(c);
}

bool read_medium_variable(int type, const surface_record& s, int sub_index, double& out) {
  if (type == 5) {
    out = s.index_after ? s.index_after[0] : 1.5;
    return true;
  }
  if (type == 6) {
    out = 1.0;
    if (!s.index_after || num_wavelengths < 3) return true;
    double g[6];
    model_glass_reference_values(g);
    const double t = (index_at(s, 0) - g[2]) * (g[4] - g[5]);
    if (std::fabs(t) > tiny) out = (index_at(s, 1) - index_at(s, 2) - g[3]) / t - g[5] / (g[4] - g[5]);
    if (std::fabs(out) < tiny) out = 0;
    return true;
  }
  if (type >= 39 && type <= 46) {
    const double* c = gradient_coefficients(s, type - 39);
    out = c && sub_index >= 0 && sub_index < num_wavelengths ? c[sub_index] : 0;
    return true;
  }
  if (type >= 47 && type <= 62) {
    const double* c = gradient_coefficients(s, (type - 47) % 8);
    out = 0;
    if (!c || num_wavelengths < 3 || std::fabs(c[1] - c[2]) < tiny) return true;
    out = type <= 54 ? c[0] / (c[1] - c[2]) : (c[0] - c[2]) / (c[1] - c[2]);
    return true;
  }
  if (type == 108) {
    const int j = s.grin_record && s.grin_record->polynomial ? profile_element(*s.grin_record, sub_index) : -1;
    out = j >= 0 ? s.grin_record->polynomial[j] : 0;
    return true;
  }
  return false;
}

bool write_medium_variable(const variable_record& v, surface_record& s, double x) {
  if (v.type == 5 || v.type == 6) {
    std::vector<double>* m = model_indices(s);
    if (!m || !s.index_after) return true;
    if (v.type == 5) {
      const double n1 = index_at(s, 0);
      if (num_wavelengths == 2 && m->size() >= 2) (*m)[1] += x - n1;
      if (num_wavelengths >= 3 && m->size() >= 3) {
        const variable_record* d = partner(6, v.surface, v.configuration);
        if (d) {
          set_dispersion(*m, x, d->value);
        } else {
          double g[6];
          model_glass_reference_values(g);
          const double delta = (x - g[2]) * (index_at(s, 1) - index_at(s, 2) - g[3]) / (n1 - g[2]) + g[3];
          (*m)[1] = g[0] * delta + x + (x - 1) * g[1];
          (*m)[2] = (*m)[1] - delta;
        }
      }
      (*m)[0] = x;
    } else {
      if (num_wavelengths < 3 || m->size() < 3) return true;
      const variable_record* n = partner(5, v.surface, v.configuration);
      set_dispersion(*m, n ? n->value : index_at(s, 0), x);
    }
    glass_table_changed = 1;
    return true;
  }
  if (v.type >= 39 && v.type <= 46) {
    double* c = gradient_coefficients(s, v.type - 39);
    if (!c || v.sub_index < 0 || v.sub_index >= num_wavelengths) return true;
    // The first wavelength's coefficient carries the dispersion along; another wavelength's
    // is only that wavelength's.
    if (v.sub_index == 0) update_grin_dispersion(c, x);
    c[v.sub_index] = x;
    return true;
  }
  if (v.type >= 47 && v.type <= 62) {
    double* c = gradient_coefficients(s, (v.type - 47) % 8);
    if (c && num_wavelengths >= 3) write_gradient_dispersion(c, v.type <= 54, x);
    return true;
  }
  if (v.type == 108) {
    const int j = s.grin_record && s.grin_record->polynomial ? profile_element(*s.grin_record, v.sub_index) : -1;
    if (j >= 0) s.grin_record->polynomial[j] = x;
    return true;
  }
  return false;
}
