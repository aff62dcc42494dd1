#include "lens/glass_table.h"

#include "base/base.h"
#include "lens/dispersion_formulas.h"
#include "lens/glass_lens_link.h"
#include "numerics/numerics.h"
#include "lens/glass_output.h"

#include <algorithm>
#include <cstring>

std::vector<glass_table_entry> glass_table;
int glass_table_count = 0;
int glass_table_capacity = 0;
const char air_glass_name[glass_name_length + 1] = "AIR       ";

namespace {

size_t wavelength_room() { return static_cast<size_t>(std::max(max_wavelength_count(), lens_wavelength_count())); }

glass_table_entry new_record() {
  glass_table_entry record;
  record.indices.assign(wavelength_room(), 0.0);
  return record;
}

void set_blank_name(char* name) {
  std::memset(name, ' ', glass_name_length);
  name[glass_name_length] = '\0';
}

// Linear interpolation between table points j and j + 1.
double linear_transmission(const double* t, const double* v, int j, double w) {
  const double dt = t[j + 1] - t[j];
  const double slope = dt < 1e-40 ? 0.0 : (v[j + 1] - v[j]) / dt;
  return v[j] + slope * (w - t[j]);
}

double transmission_at(const glass_table_entry& entry, double w) {
  const int n = entry.transmission_count;
  const double* t = entry.transmission_wavelengths;
  const double* v = entry.transmission_values;
  if (n <= 0 || n > max_transmission_points) return 0.0;
  if (w <= t[0]) return v[0];
  if (w >= t[n - 1]) return v[n - 1];
  int j = 0;
  while (j < n - 2 && !(t[j] <= w && w <= t[j + 1])) ++j;
  if (n == 2) return linear_transmission(t, v, j, w);
  int first;
  if (j == 0) first = 0;
  else if (j == n - 2) first = j - 1;
  else first = t[j + 2] - w > w - t[j - 1] ? j - 1 : j;
  double value = 0.0;
  if (poly_interp(t + first, v + first, 3, w, &value) != 0) value = linear_transmission(t, v, j, w);
  return value;
}

}  // namespace

void recompute_glass_entry(glass_table_entry& entry) {
  const int count = lens_wavelength_count();
  if (entry.indices.size() < static_cast<size_t>(count)) entry.indices.resize(static_cast<size_t>(count));
  glass_indices(entry, count, entry.indices.data());
  if (entry.absorption_kind == 1) compute_glass_transmissions(entry);
}

void compute_glass_transmissions(glass_table_entry& entry) {
  const int count = lens_wavelength_count();
  if (entry.transmissions.size() < wavelength_room()) entry.transmissions.resize(wavelength_room());
  for (int i = 0; i < count; ++i) {
    const double value = std::max(0.0, transmission_at(entry, lens_wavelength(i)));
    entry.transmissions[static_cast<size_t>(i)] = round_significant(value, 3);
  }
}

void create_glass_table() {
  if (glass_table.empty()) {
    for (int i = 0; i < glass_table_step; ++i) glass_table.push_back(new_record());
    glass_table_capacity = glass_table_step;
  }
  for (auto& record : glass_table) set_blank_name(record.name);
  glass_table_entry& air = glass_table[0];
  std::memcpy(air.name, air_glass_name, sizeof air.name);
  air.dispersion_kind = dispersion_none;
  air.indices.assign(std::max(air.indices.size(), wavelength_room()), 1.0);
  glass_table_count = 1;
}

int grow_glass_table() {
  try {
    for (int i = 0; i < glass_table_step; ++i) glass_table.push_back(new_record());
  } catch (const std::bad_alloc&) {
    glass_table.resize(static_cast<size_t>(glass_table_capacity));
    return 0;
  }
  glass_table_capacity += glass_table_step;
  return 1;
}

int find_glass_table_entry(const char* name) {
  if (name == nullptr) return -1;
  for (int k = 0; k < glass_table_count; ++k)
    if (std::strcmp(glass_table[static_cast<size_t>(k)].name, name) == 0) return k;
  return -1;
}

int add_glass_entry(glass_table_entry& source) {
  if (glass_table_count == glass_table_capacity && !grow_glass_table()) {
    glass_msg_box(msg_glass_table_cannot_grow);
    return -1;
  }
  const int k = glass_table_count;
  glass_table_entry& record = glass_table[static_cast<size_t>(k)];
  std::memcpy(record.name, source.name, sizeof record.name);
  record.dispersion_kind = source.dispersion_kind;
  record.dispersion_count = source.dispersion_count;
  record.dndt_kind = source.dndt_kind;
  record.dndt_count = source.dndt_count;

  // A reused record keeps no coefficients of the glass it held before.
  std::fill(std::begin(record.dispersion), std::end(record.dispersion), 0.0);
  std::fill(std::begin(record.dndt), std::end(record.dndt), 0.0);
  int dispersion_copied = 0;
  switch (source.dispersion_kind) {
    case dispersion_laurent:
    case dispersion_sellmeier:
    case dispersion_herzberger: dispersion_copied = 6; break;
    case dispersion_conrady: dispersion_copied = 3; break;
    case dispersion_hikari: dispersion_copied = 9; break;
    case dispersion_model:
      // A catalog record cannot carry a model glass's defining points.
      record.dispersion_kind = dispersion_unsupported;
      break;
    default: break;
  }
  std::copy_n(source.dispersion, dispersion_copied, record.dispersion);
  const int dndt_copied = source.dndt_kind == dndt_schott    ? 6
                          : source.dndt_kind == dndt_plain   ? 1
                          : source.dndt_kind == dndt_corning ? 4
                                                             : 0;
  std::copy_n(source.dndt, dndt_copied, record.dndt);
  record.model_wavelengths.clear();
  record.model_values.clear();
  record.stand_in_values.clear();

  record.expansion = source.expansion;
  record.absorption_kind = source.absorption_kind;
  source.transmission_count = std::min(source.transmission_count, max_transmission_points);
  record.transmission_count = source.transmission_count;
  if (record.absorption_kind == 1) {
    const int n = std::max(0, record.transmission_count);
    std::copy_n(source.transmission_wavelengths, n, record.transmission_wavelengths);
    std::copy_n(source.transmission_values, n, record.transmission_values);
  } else {
    record.transmissions.clear();
    record.transmissions.shrink_to_fit();
  }
  record.wavelength_max = source.wavelength_max;
  record.wavelength_min = source.wavelength_min;
  record.range_warned = source.range_warned;

  recompute_glass_entry(record);
  ++glass_table_count;
  return k;
}

void update_glass_table() {
  for (int k = 1; k < glass_table_count; ++k) recompute_glass_entry(glass_table[static_cast<size_t>(k)]);
}

void reset_glass_table() {
  glass_table.clear();
  glass_table.shrink_to_fit();
  glass_table_count = 0;
  glass_table_capacity = 0;
}
