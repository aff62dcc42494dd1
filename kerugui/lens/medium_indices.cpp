#include "lens/medium_indices.h"

#include "base/base.h"
#include "lens/dispersion_formulas.h"
#include "lens/glass_catalog.h"
#include "lens/glass_lens_link.h"
#include "lens/glass_output.h"
#include "lens/glass_table.h"
#include "lens/lens_globals.h"
#include "lens/model_glass.h"
#include "lens/surface_array.h"
#include "lens/thermal_expansion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int status_unresolved = -402;
constexpr int status_no_fallback = -1421;
constexpr int message_no_table_medium = -1418;
constexpr int message_no_model_glass = -1420;
constexpr int message_obsolete_catalog = -1429;

surface_record& surface(int s) { return surface_array[s]; }

double* borrowed(std::vector<double>& values) { return values.empty() ? nullptr : values.data(); }

// The surface a mirror (or a pickup of a mirror) takes its medium from.
int medium_source_before(int s, int g) { return g != 0 && g < s ? g : s - 1; }

void copy_medium(surface_record& to, const surface_record& from) {
  to.index_after = from.index_after;
  to.catalog_transmission = from.catalog_transmission;
  // A surface's TN5 list is its own and freed with it; sharing the source's would free it twice.
}

int glass_pickup(int s, int g) {
  surface_record& rec = surface(s);
  const int source = rec.glass_source;
  std::memcpy(rec.glass_name, surface(source).glass_name, sizeof rec.glass_name);
  const int from = surface(source).medium_kind == medium_reflect ? medium_source_before(source, g) : source;
  copy_medium(rec, surface(from));
  rec.TCE = surface(from).TCE;
  return 0;
}

bool evaluated_kind(int32_t kind) {
  return kind == dispersion_none || kind == dispersion_laurent || kind == dispersion_sellmeier ||
         kind == dispersion_conrady || kind == dispersion_model || kind == dispersion_hikari ||
         kind == dispersion_herzberger;
}

// A formula that gives no real index fails the medium instead of lending 1e20, and a
// kind without a formula fails it instead of lending whatever the record held before
// (the indices of the glass that last used it).
int computed_entry(glass_table_entry& entry) {
  const int count = lens_wavelength_count();
  if (!evaluated_kind(entry.dispersion_kind)) {
    glass_print(c_format("ERROR: glass %s has no dispersion formula that gives its index.\n", entry.name));
    return status_unresolved;
  }
  if (glass_indices(entry, count, entry.indices.data()) == 0) {
    if (entry.absorption_kind == 1) compute_glass_transmissions(entry);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    if (entry.indices[static_cast<size_t>(i)] != 1e20) continue;
    const double w = lens_wavelength(i);
    if (w > 0.0 && std::isfinite(w))
      glass_print(c_format("ERROR: glass %s has no real index at %.5f micrometres.\n", entry.name, w));
    else
      glass_print(c_format("ERROR: wavelength %d is %g, not a wavelength: glass %s has no index there.\n", i + 1, w,
                           entry.name));
  }
  return status_unresolved;
}

// Finds the glass in the catalogs, with the driver's warnings, and adds it to the table.
int table_entry_from_catalogs(surface_record& rec) {
  int catalog = -1;
  const int offset = find_catalog_glass(rec.glass_name, catalog);
  if (offset < 0) {
    glass_msg_box(msg_glass_not_in_catalogs, shown_glass_name(rec.glass_name));
    return -1;
  }
  if (obsolete_catalog_flags[static_cast<size_t>(catalog)] && glass_warnings_on()) {
    echo_on_scope echo;
    glass_beep();
    glass_msg_print(message_obsolete_catalog, shown_glass_name(rec.glass_name));
  }
  // A record that did not read cleanly would lend the lens whatever stood in its fields.
  glass_table_entry record;
  if (!Cread_glc(offset, catalog, record)) {
    glass_print(c_format("ERROR: glass %s is not used: its catalog record is damaged.\n", rec.glass_name));
    return -1;
  }
  return add_glass_entry(record);
}

int catalog_medium(surface_record& rec) {
  const bool air = rec.medium_kind == medium_air || rec.medium_kind == medium_air_fixed;
  int k = find_glass_table_entry(rec.glass_name);
  if (k < 0) {
    k = table_entry_from_catalogs(rec);
    if (k < 0) return status_unresolved;
  }
  glass_table_entry& entry = glass_table[static_cast<size_t>(k)];
  if (k > 0) {
    const int status = computed_entry(entry);
    if (status != 0) return status;
  }
  rec.index_after = entry.indices.data();
  if (air) {
    entry.dndt_kind = dndt_none;
    entry.absorption_kind = 0;
    rec.catalog_transmission = nullptr;
  } else {
    rec.catalog_transmission = borrowed(entry.transmissions);
  }
  return 0;
}

int find_model_entry(const char* name) {
  for (int k = 0; k < glass_table_count; ++k) {
    const glass_table_entry& e = glass_table[static_cast<size_t>(k)];
    if (e.dispersion_kind == dispersion_model && std::strcmp(e.name, name) == 0) return k;
  }
  return -1;
}

// The entry that stands in for a refused model glass: its defining values as indices.
// One entry per name serves every later run, so the table does not grow each time.
int fallback_entry(const char* name) {
  for (int k = 0; k < glass_table_count; ++k) {
    const glass_table_entry& e = glass_table[static_cast<size_t>(k)];
    if (e.dispersion_kind == dispersion_unsupported && std::strcmp(e.name, name) == 0) return k;
  }
  if (glass_table_count == glass_table_capacity && !grow_glass_table()) return -1;
  glass_table_entry& e = glass_table[static_cast<size_t>(glass_table_count)];
  std::memcpy(e.name, name, sizeof e.name);
  e.dispersion_kind = dispersion_unsupported;
  e.range_warned = 0;
  e.wavelength_min = e.wavelength_max = 0.0;
  e.transmissions.clear();
  return glass_table_count++;
}

int model_medium(surface_record& rec) {
  const bool model = rec.medium_kind == medium_model_glass || rec.medium_kind == medium_model_glass_alt;
  rec.catalog_transmission = nullptr;
  const int k = find_model_entry(rec.glass_name);
  if (k < 0) {
    glass_msg_box(model ? message_no_model_glass : message_no_table_medium, std::string(rec.glass_name));
    return status_unresolved;
  }
  if (model) {
    double reference[6];
    model_glass_reference_values(reference);
    convert_model_glass_form(glass_table[static_cast<size_t>(k)], reference);
  }
  if (model_table_indices(k) == k) {
    glass_table_entry& entry = glass_table[static_cast<size_t>(k)];
    rec.index_after = entry.indices.data();
    rec.model_coefficients = borrowed(entry.model_values);
    entry.dndt_kind = dndt_none;
    entry.absorption_kind = 0;
    if (!model) rec.medium_kind = medium_table_resolved;
    return 0;
  }
  const int f = fallback_entry(rec.glass_name);
  if (f < 0) return status_no_fallback;
  const glass_table_entry& defining = glass_table[static_cast<size_t>(k)];
  glass_table_entry& fallback = glass_table[static_cast<size_t>(f)];
  const size_t room = static_cast<size_t>(std::max(max_wavelength_count(), lens_wavelength_count()));
  fallback.indices.resize(std::max(fallback.indices.size(), room), 0.0);
  fallback.stand_in_values.assign(room, 0.0);
  for (int i = 0; i < lens_wavelength_count(); ++i) {
    const size_t ii = static_cast<size_t>(i);
    fallback.indices[ii] = ii < defining.model_values.size() ? defining.model_values[ii] : 0.0;
    fallback.stand_in_values[ii] = fallback.indices[ii];
  }
  fallback.dndt_kind = dndt_none;
  fallback.absorption_kind = 0;
  if (!model) {
    fallback.model_wavelengths = defining.model_wavelengths;
    fallback.model_values = defining.model_values;
    fallback.model_wavelengths.resize(std::max(fallback.model_wavelengths.size(), room), 0.0);
    fallback.model_values.resize(std::max(fallback.model_values.size(), room), 0.0);
  }
  rec.index_after = fallback.indices.data();
  rec.medium_kind = model ? medium_model_glass : medium_table_unresolved;
  return 0;
}

void clear_media_from(int s) {
  for (int i = s; i <= image_surface; ++i) {
    surface(i).index_after = nullptr;
    surface(i).catalog_transmission = nullptr;
    surface(i).model_coefficients = nullptr;
  }
}

}  // namespace

int surface_medium_indices(int s, int g) {
  surface_record& rec = surface(s);
  switch (rec.medium_kind) {
    case medium_reflect: copy_medium(rec, surface(medium_source_before(s, g))); return 0;
    case medium_glass_pickup: return glass_pickup(s, g);
    case medium_air:
    case medium_catalog_glass:
    case medium_catalog_fixed:
    case medium_air_fixed: return catalog_medium(rec);
    case medium_table_unresolved:
    case medium_model_glass:
    case medium_table_resolved:
    case medium_model_glass_alt: return model_medium(rec);
    case medium_tolerance: rec.index_after = tolerance_index_work; return 0;
    default: return 0;
  }
}

int compute_indices() {
  if (glass_table.empty()) create_glass_table();
  int g = 0;
  for (int s = 0; s <= image_surface; ++s) {
    const surface_record& rec = surface(s);
    const bool grouped = rec.group_kind == 1;
    if (grouped && rec.group_role == 1) g = s;
    const int status = surface_medium_indices(s, g);
    if (status != 0) {
      // Later surfaces must not go on with the indices of an earlier lens.
      clear_media_from(s);
      glass_msg_box(status);
      return status;
    }
    if (grouped && rec.group_role == 3) g = 0;
  }
  if (thermal_pending) {
    thermal_expand_lens(previous_temperature);
    thermal_pending = 0;
  }
  return 0;
}
