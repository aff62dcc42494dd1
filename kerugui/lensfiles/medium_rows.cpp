// The medium behind a surface: its row, a thermal expansion that differs from the medium's
// own, and the surface's per-wavelength TN5 list.
#include <cstring>
#include <string>

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_rows.h"

namespace {

constexpr double air_expansion = 236.0;

const glass_table_entry* glass_entry(const char* name) {
  const int i = find_glass_table_entry(name);
  return i < 0 ? nullptr : &glass_table[i];
}

// A table (model) glass: the entry that holds its own wavelengths and indices.
const glass_table_entry* table_glass_entry(const char* name) {
  const glass_table_entry* e = glass_entry(name);
  return e && !e->model_wavelengths.empty() ? e : nullptr;
}

// The surface's glass name as a row's quoted argument: the blanks that pad it to its ten
// places are no part of it.
std::string glass_argument(const surface_record& r) {
  std::string name(r.glass_name, strnlen(r.glass_name, sizeof r.glass_name));
  name.erase(name.find_last_not_of(' ') + 1);
  return ccl_quoted_text(name);
}

// "head value value ..." while the row stays below 90 characters; the rest one per row
// in the continuation format.
void write_value_list(std::string head, const std::vector<double>& values, const char* continuation,
                      bool stop_at_unit_index) {
  std::size_t k = 0;
  for (; k < values.size(); ++k) {
    const std::string piece = " " + row_number(values[k]);
    if (head.size() + piece.size() >= 90) break;
    head += piece;
  }
  emit_row(head);
  for (; k < values.size(); ++k) {
    if (stop_at_unit_index && !(values[k] > 1.0)) break;
    emit_row(row_text(continuation, int(k + 1), row_number(values[k]).c_str()));
  }
}

void write_table_glass_rows(const surface_record& r, bool model) {
  const glass_table_entry* e = table_glass_entry(r.glass_name);
  if (!e) {
    emit_row("AIR ");
    return;
  }
  std::vector<double> wavelengths, indices;
  for (std::size_t i = 0; i < e->model_wavelengths.size() && e->model_wavelengths[i] > 0; ++i) {
    wavelengths.push_back(e->model_wavelengths[i]);
    indices.push_back(i < e->model_values.size() ? e->model_values[i] : 0.0);
  }
  write_value_list("WV", wavelengths, "WV%d %s", false);
  write_value_list((model ? "GLA MOD " : "GLA ") + glass_argument(r), indices, "RN%d %s", true);
}

// The expansion a surface gets with its medium when nothing else is said.
double default_expansion(int s) {
  const surface_record& r = surface_array[s];
  switch (r.medium_kind) {
    case medium_air:
    case medium_air_fixed: return s == 0 ? 0.0 : air_expansion;
    case medium_catalog_glass:
    case medium_catalog_fixed: {
      const glass_table_entry* e = glass_entry(r.glass_name);
      return e ? e->expansion : 0.0;
    }
    case medium_reflect: return s > 0 ? surface_array[s - 1].TCE : 0.0;
    case medium_glass_pickup: return surface_array[r.glass_source].TCE;
    default: return 0.0;
  }
}

// One value per wavelength, each followed by a blank. Where the row would pass what a line or
// the command's arguments hold (24 values, 23 after the start of a continuation) it continues
// in a TN5<k> row, k the wavelength it starts with.
void write_transmission_rows(const double* tn5) {
  std::string row = "TN5 ";
  int room = 24;
  for (int w = 0; w < num_wavelengths; ++w) {
    const std::string value = row_number(tn5[w]) + " ";
    if (room == 0 || row.size() + value.size() > lens_line_limit) {
      emit_row(row);
      row = row_text("TN5%d ", w);
      room = 23;
    }
    row += value;
    --room;
  }
  emit_row(row);
}

}  // namespace

void write_medium_rows(int s) {
  const surface_record& r = surface_array[s];
  switch (r.medium_kind) {
    case medium_air: emit_row("AIR "); break;
    case medium_air_fixed: emit_row("AIF "); break;
    case medium_catalog_glass: emit_row("GLA " + glass_argument(r)); break;
    case medium_catalog_fixed: emit_row("GLF " + glass_argument(r)); break;
    case medium_reflect: emit_row(std::string(r.glass_name).rfind("REFL_HATCH", 0) == 0 ? "RFH " : "RFL "); break;
    case medium_glass_pickup: emit_row(row_text("%s %d", "PK  GLA ", r.glass_source - s)); break;
    case medium_table_unresolved:
    case medium_table_resolved: write_table_glass_rows(r, false); break;
    case medium_model_glass:
    case medium_model_glass_alt: write_table_glass_rows(r, true); break;
    default: break;
  }
  const double expansion = default_expansion(s);
  if (r.TCE != expansion) emit_row(row_text("%s  %s", "TCE", row_number(r.TCE).c_str()));
  if (r.TN5) write_transmission_rows(r.TN5);
}
