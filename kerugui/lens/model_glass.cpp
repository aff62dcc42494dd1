#include "lens/model_glass.h"

#include "lens/dispersion_formulas.h"
#include "lens/glass_lens_link.h"
#include "numerics/numerics.h"
#include "lens/glass_output.h"
#include "lens/glass_table.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Sellmeier data (B1 B2 B3 C1 C2 C3) of the crown and flint references that fix the
// normal line, and of the three glasses that span the glass map for dispersion factors.
constexpr double reference_glasses[5][6] = {
    {1.1273555, 0.124412303, 0.827100531, 0.00720341707, 0.0269835916, 100.384588},
    {1.34533359, 0.209073176, 0.937357162, 0.00997743871, 0.0470450767, 111.886764},
    {0.844309338, 0.344147824, 0.910790213, 0.00475111955, 0.0149814849, 97.8600293},
    {1.73848403, 0.311168974, 1.17490871, 0.0136068604, 0.0615960463, 121.922711},
    {1.34317774, 0.241144399, 0.994317969, 0.00704687339, 0.0229005, 92.7508526},
};

struct reference_cache {
  double wavelengths[3];
  double values[6];
};

constexpr reference_cache initial_cache{
    {0.58756, 0.48613, 0.65627},
    {0.724006757580147, -0.000478971605446, 1.48749006855839, 0.006924105143404, 0.079208499674583, 0.025283911063413}};

reference_cache cache = initial_cache;

// Message: the model glass cannot be interpolated.
constexpr int message_model_refused = -1417;
constexpr double regular_spacing = 1e-10;

int defining_count(const glass_table_entry& entry) {
  const int limit = std::min<int>(static_cast<int>(entry.model_wavelengths.size()), max_wavelength_count());
  int n = 0;
  while (n < limit && entry.model_wavelengths[static_cast<size_t>(n)] > model_wavelength_pole) ++n;
  return n;
}

}  // namespace

double model_reference_index(int glass, double w) {
  const double* g = reference_glasses[glass];
  const double w2 = w * w;
  const double n2m1 = g[0] * w2 / (w2 - g[3]) + g[1] * w2 / (w2 - g[4]) + g[2] * w2 / (w2 - g[5]);
  return n2m1 < 0.0 ? 1.0 : std::sqrt(n2m1 + 1.0);
}

void model_glass_reference_values(double values[6]) {
  if (lens_wavelength_count() >= 3) {
    const double w1 = lens_wavelength(0), w2 = lens_wavelength(1), w3 = lens_wavelength(2);
    if (w1 != cache.wavelengths[0] || w2 != cache.wavelengths[1] || w3 != cache.wavelengths[2]) {
      auto n = [](int g, double w) { return model_reference_index(g, w); };
      if (w2 != w3) {
        const double pk = (n(0, w2) - n(0, w1)) / (n(0, w2) - n(0, w3));
        const double pf = (n(1, w2) - n(1, w1)) / (n(1, w2) - n(1, w3));
        const double vk = (n(0, w1) - 1.0) / (n(0, w2) - n(0, w3));
        // The flint's Abbe number takes its index at w2, not w1, unlike the
        // textbook; stored lenses were designed with this normal line.
        const double vf = (n(1, w2) - 1.0) / (n(1, w2) - n(1, w3));
        cache.values[1] = (pk - pf) / (vk - vf);
        cache.values[0] = pk - cache.values[1] * vk;
      }
      const double nd3 = n(2, w1);
      const double d3 = n(2, w2) - n(2, w3);
      cache.values[2] = nd3;
      cache.values[3] = d3;
      cache.values[4] = ((n(3, w2) - n(3, w3)) - d3) / (n(3, w1) - nd3);
      cache.values[5] = ((n(4, w2) - n(4, w3)) - d3) / (n(4, w1) - nd3);
      cache.wavelengths[0] = w1;
      cache.wavelengths[1] = w2;
      cache.wavelengths[2] = w3;
    }
  }
  for (int i = 0; i < 6; ++i) values[i] = cache.values[i];
}

void convert_model_glass_form(glass_table_entry& entry, const double reference[6]) {
  auto& w = entry.model_wavelengths;
  auto& v = entry.model_values;
  if (w.size() < 3 || v.size() < 3) return;
  if (!(w[1] > model_wavelength_pole && w[2] > model_wavelength_pole && v[2] == 0.0)) return;
  const double a = reference[0], b = reference[1], nd3 = reference[2], d3 = reference[3];
  const double s4 = reference[4], s5 = reference[5];
  const double index = v[0];
  const double q = v[1];
  const double d = q > 2.0 ? (index - 1.0) / q : d3 + (std::fabs(index) - nd3) * (s5 + q * (s4 - s5));
  v[1] = index + a * d + b * (index - 1.0);
  v[2] = v[1] - d;
}

bool model_glass_interpolate(const glass_table_entry& entry, int count, double* out) {
  if (entry.model_values.empty()) return false;
  bool usable = true;
  for (int j = 0; j < count; ++j)
    if (lens_wavelength(j) < 0.144) usable = false;

  double centre = count > 0 ? lens_wavelength(0) : 0.0;
  double scale = 1.0;
  if (usable && count >= 2) {
    double wmin = lens_wavelength(0), wmax = wmin;
    bool spaced = true;
    for (int j = 0; j < count; ++j) {
      const double w = lens_wavelength(j);
      wmin = std::min(wmin, w);
      wmax = std::max(wmax, w);
      for (int k = j + 1; k < count; ++k)
        if (std::fabs(w - lens_wavelength(k)) < regular_spacing) spaced = false;
    }
    if (spaced && wmax - wmin >= regular_spacing) {
      const double p = 1.0 / (wmin - model_wavelength_pole);
      const double r = 1.0 / (wmax - model_wavelength_pole);
      centre = (wmin * p + wmax * r) / (p + r);
      scale = (wmax - centre) / (wmax - model_wavelength_pole);
    }
  }
  auto coordinate = [&](double w) { return (w - centre) / ((w - model_wavelength_pole) * scale); };

  static std::vector<double> xs, ys;
  xs.clear();
  ys.clear();
  if (centre > 0.0) {
    const int n = defining_count(entry);
    for (int i = 0; i < n; ++i) {
      bool repeated = false;
      for (int later = i + 1; later < n; ++later)
        if (std::fabs(entry.model_wavelengths[static_cast<size_t>(i)] -
                      entry.model_wavelengths[static_cast<size_t>(later)]) < 1e-40)
          repeated = true;
      if (repeated) continue;
      xs.push_back(coordinate(entry.model_wavelengths[static_cast<size_t>(i)]));
      ys.push_back(entry.model_values[static_cast<size_t>(i)]);
    }
    if (xs.size() == 1) {
      xs.push_back(xs[0] + 0.1);
      ys.push_back(ys[0]);
    }
  }

  static std::vector<double> values;
  values.assign(static_cast<size_t>(count), 0.0);
  for (int j = 0; j < count; ++j) {
    double value = 0.0;
    if (!usable || centre < 0.0) {
      const size_t jj = static_cast<size_t>(j);
      value = jj < entry.model_values.size() && entry.model_values[jj] >= 1e-20 ? entry.model_values[jj]
                                                                                : entry.model_values[0];
    } else if (poly_interp(xs.data(), ys.data(), static_cast<int>(xs.size()), coordinate(lens_wavelength(j)), &value) !=
               0) {
      return false;
    }
    if (value < 1e-20) return false;
    values[static_cast<size_t>(j)] = value;
  }
  for (int j = 0; j < count; ++j) out[j] = values[static_cast<size_t>(j)];
  return true;
}

int model_table_indices(int k) {
  glass_table_entry& entry = glass_table[static_cast<size_t>(k)];
  const int count = lens_wavelength_count();
  if (entry.indices.size() < static_cast<size_t>(count)) entry.indices.resize(static_cast<size_t>(count));
  if (!model_glass_interpolate(entry, count, entry.indices.data())) {
    glass_msg_box(message_model_refused, std::string(entry.name));
    return -(k + 1);
  }
  return k;
}

void reset_model_glass() { cache = initial_cache; }
