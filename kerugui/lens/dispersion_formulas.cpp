#include "lens/dispersion_formulas.h"

#include "base/base.h"
#include "lens/air_index.h"
#include "lens/glass_lens_link.h"
#include "lens/glass_output.h"
#include "lens/glass_table.h"
#include "lens/model_glass.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double invalid_index = 1e20;

bool has_formula(int32_t kind) {
  return kind == dispersion_laurent || kind == dispersion_sellmeier || kind == dispersion_conrady ||
         kind == dispersion_hikari || kind == dispersion_herzberger;
}

std::string name_to_first_blank(const char* name) {
  std::string cut(name, glass_name_length);
  const auto blank = cut.find(' ');
  return blank == std::string::npos ? cut.c_str() : cut.substr(0, blank);
}

}  // namespace

formula_result dispersion_index(int32_t kind, const double* c, double w, double& n) {
  const double w2 = w * w;
  switch (kind) {
    case dispersion_laurent: {
      const double r2 = 1.0 / w2;
      const double n2 = c[0] + c[1] * w2 + c[2] * r2 + c[3] * r2 * r2 + c[4] * r2 * r2 * r2 + c[5] * r2 * r2 * r2 * r2;
      if (n2 < 1.0) return formula_result::invalid_square;
      n = std::sqrt(n2);
      return formula_result::value;
    }
    case dispersion_sellmeier: {
      const double n2m1 = c[0] * w2 / (w2 - c[3]) + c[1] * w2 / (w2 - c[4]) + c[2] * w2 / (w2 - c[5]);
      if (n2m1 < 0.0) return formula_result::invalid_square;
      n = std::sqrt(n2m1 + 1.0);
      return formula_result::value;
    }
    case dispersion_conrady:
      n = c[0] + c[1] / w + c[2] * std::sqrt(std::pow(1.0 / w, 7.0));
      return formula_result::value;
    case dispersion_hikari: {
      const double r2 = 1.0 / w2;
      double n2 = c[0] + c[1] * w2 + c[2] * w2 * w2;
      double power = r2;
      for (int j = 3; j < 9; ++j, power *= r2) n2 += c[j] * power;
      if (n2 < 1.0) return formula_result::invalid_square;
      n = std::sqrt(n2);
      return formula_result::value;
    }
    case dispersion_herzberger: {
      const double l = 1.0 / (w2 - 0.028);
      const double value = c[0] + c[1] * l + c[2] * l * l + c[3] * w2 + c[4] * w2 * w2 + c[5] * w2 * w2 * w2;
      if (value < 1.0) return formula_result::invalid_square;
      n = value;
      return formula_result::value;
    }
    default: return formula_result::no_value;
  }
}

double dndt_change(int32_t kind, const double* d, double n, double w, double dt, double nair_ref) {
  const double w2 = w * w;
  switch (kind) {
    case dndt_schott: {
      // Temperature derivative of the standard absolute-index formula at T, taken
      // over to the index relative to reference air.
      const double bracket =
          d[0] + 2.0 * d[1] * dt + 3.0 * d[2] * dt * dt + (d[3] + 2.0 * d[4] * dt) / (w2 - d[5] * d[5]);
      return dt * (n * n - 1.0) / (2.0 * n) * bracket / nair_ref;
    }
    case dndt_plain: return 1e-6 * d[0] * dt;
    case dndt_corning:
      if (w2 < 1e-40) return 1e-6 * dt * d[0];
      return 1e-6 * dt * (d[0] + d[1] / w2 + d[2] / (w2 * w2) + d[3] / (w2 * w2 * w2));
    default: return 0.0;
  }
}

int glass_indices(glass_table_entry& entry, int count, double* out) {
  bool out_of_range = false;
  bool invalid = false;
  const int32_t kind = entry.dispersion_kind;
  if (has_formula(kind)) {
    const bool ranged = entry.wavelength_min > 0.0 && entry.wavelength_max > 0.0;
    for (int i = 0; i < count; ++i) {
      const double w = lens_wavelength(i);
      // A wavelength that is not a positive number has no index; a NaN would pass
      // the range test and come out as an index of NaN.
      if (!(w > 0.0) || !std::isfinite(w)) {
        out[i] = invalid_index;
        invalid = true;
        continue;
      }
      if (ranged && (w < entry.wavelength_min || w > entry.wavelength_max)) {
        out[i] = 1.0;
        out_of_range = true;
        continue;
      }
      double n = 0.0;
      if (dispersion_index(kind, entry.dispersion, w, n) == formula_result::invalid_square) {
        out[i] = invalid_index;
        invalid = true;
      } else {
        out[i] = n;
      }
    }
  } else if (kind == dispersion_none) {
    for (int i = 0; i < count; ++i) out[i] = 1.0;
  } else if (kind == dispersion_model && entry.name[0] != ' ' && !entry.model_wavelengths.empty()) {
    model_glass_interpolate(entry, count, out);
  } else if (kind == dispersion_unsupported && !entry.stand_in_values.empty()) {
    const int given = std::min(count, static_cast<int>(entry.stand_in_values.size()));
    std::copy_n(entry.stand_in_values.begin(), given, out);
  }

  if (out_of_range && !entry.range_warned) {
    echo_on_scope echo;
    glass_msg_print(message_out_of_range, name_to_first_blank(entry.name));
    glass_print("\n");
    entry.range_warned = 1;
  } else if (!out_of_range) {
    entry.range_warned = 0;
  }
  if (invalid) return 1;

  const double t = lens_temperature_now();
  const double p = lens_air_pressure_now();
  if (t == 20.0 && p == 1.0) return 0;
  for (int i = 0; i < count; ++i) {
    const double w = lens_wavelength(i);
    const double nair_ref = air_index_reference(w);
    out[i] += dndt_change(entry.dndt_kind, entry.dndt, out[i], w, t - 20.0, nair_ref);
    out[i] = out[i] * nair_ref / air_index_at(w, t, p);
  }
  return 0;
}
