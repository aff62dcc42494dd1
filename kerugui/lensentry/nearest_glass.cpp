// The catalog glass nearest to a table or model medium: the same index at the first
// wavelength and, with three wavelengths, the same dispersion (N1 - 1)/(N2 - N3).

#include <cmath>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/media.h"
#include "lensentry/pickup_removal.h"
#include "textout/textout.h"

namespace {

constexpr int msg_none_near = -606, msg_not_replaced = -605;
constexpr int msg_replace_question = -604;
constexpr int catalog_descriptor = 351;
constexpr int var_index = 5;
constexpr double tiny = 1e-40;

bool table_or_model(int kind) {
  return kind == medium_table_unresolved || kind == medium_model_glass || kind == medium_table_resolved ||
         kind == medium_model_glass_alt;
}

double dispersion(double n1, double n2, double n3) { return std::fabs(n2 - n3) <= tiny ? 0.0 : (n1 - 1) / (n2 - n3); }

// The surface's indices at the first three wavelengths: those of its glass-table entry (as
// typed, even before the set-up), else those of the last set-up.
bool surface_indices(const surface_record& r, double n[3]) {
  const int count = num_wavelengths < 3 ? num_wavelengths : 3;
  const int k = find_table_entry(r.glass_name);
  if (k >= 0 && static_cast<int>(glass_table[static_cast<std::size_t>(k)].indices.size()) >= count) {
    const glass_table_entry& e = glass_table[static_cast<std::size_t>(k)];
    for (int w = 0; w < count; ++w) n[w] = e.indices[static_cast<std::size_t>(w)];
    return true;
  }
  if (!r.index_after) return false;
  for (int w = 0; w < count; ++w) n[w] = r.index_after[w];
  return true;
}

}  // namespace

std::string nearest_catalog_glass(int surface, int catalog) {
  double n[3] = {1, 1, 1};
  if (!surface_indices(surface_at(surface), n)) return {};
  const bool with_dispersion = num_wavelengths > 2;
  const double target = with_dispersion ? dispersion(n[0], n[1], n[2]) : 0.0;
  const int count = num_wavelengths < 3 ? num_wavelengths : 3;
  std::string best_name;
  double best = 1e10;
  for (int c = 0; c < num_glass_catalogs; ++c) {
    if (catalog >= 0 && catalog != c) continue;
    const glass_catalog& cat = glass_catalogs[static_cast<std::size_t>(c)];
    for (int g = 0; g < cat.count; ++g) {
      const glass_catalog_entry& entry = cat.entries[static_cast<std::size_t>(g)];
      if (entry.line_offset < 0) continue;
      glass_table_entry record;
      if (!Cread_glc(entry.line_offset, c, record)) continue;
      // Glasses compared beyond their wavelength range are not being used: no notice.
      record.range_warned = 1;
      double index[3] = {1, 1, 1};
      if (glass_indices(record, count, index) != 0) continue;
      double distance = 10000 * (index[0] - n[0]) * (index[0] - n[0]);
      if (with_dispersion) {
        const double e = dispersion(index[0], index[1], index[2]) - target;
        distance += e * e;
      }
      if (distance < best) {
        best = distance;
        best_name.assign(entry.name, glass_name_length);
      }
    }
  }
  return best_name;
}

void fix_surface_glass(int surface, int catalog) {
  if (!table_or_model(surface_at(surface).medium_kind)) {
    sink::msg_box(msg_not_table_medium, {});
    return;
  }
  int chosen = catalog;
  if (catalog < 0) {
    ccl_value answer{};
    answer.type = ccl_type_int;
    if (ccl_prompt_argument(catalog_descriptor, answer) != 0) return;
    // The question's last item, all catalogs, is valued by the number of catalogs.
    chosen = answer.value.i >= num_glass_catalogs ? -1 : answer.value.i;
  } else if (catalog == num_glass_catalogs) {
    chosen = -1;
  }
  const std::string name = nearest_catalog_glass(surface, chosen);
  if (name.empty() || name[0] == ' ') {
    sink::msg_box(msg_none_near, {});
    return;
  }
  if (msg_confirm_loss(msg_replace_question, {name.c_str()}) != 0) {
    sink::msg_box(msg_not_replaced, {});
    return;
  }
  const int status = set_surface_medium(surface, medium_catalog_glass, name.c_str(), 0);
  if (status == status_prepared && ccl_host.prepared_message)
    sink::print_formatted("%s\n", ccl_host.prepared_message());
}

// Slot 165: the current surface's table or model medium replaced without a question; its
// index and dispersion variables go with it.
int nearest_catalog_glass_command() {
  quiet_when_generated quiet;
  const int s = current_surface;
  int status = 0;
  if (table_or_model(surface_at(s).medium_kind)) {
    // One past the last catalog searches them all; a negative number names none, so nothing
    // is searched and the report names the glass kept.
    const int t = argument_int(0);
    const std::string name = t < 0 ? std::string{} : nearest_catalog_glass(s, t == num_glass_catalogs + 1 ? -1 : t);
    if (!name.empty() && name[0] != ' ') {
      for (int pass = 0; pass < 2; ++pass) {
        int j = -1;
        if (!find_surface_variable(s, var_index, j)) break;
        const byte_t was_on = pref_bool(pref_output_enabled);
        set_pref_bool(pref_output_enabled, ccl_off);
        ccl_flag_clear(flag_lens_entry_open);
        ccl_execute_string(("Add_variable_in_spreadsheet " + std::to_string(j + 1) + " del").c_str(), 0);
        ccl_flag_set(flag_lens_entry_open);
        set_pref_bool(pref_output_enabled, was_on);
      }
      status = set_surface_medium(s, medium_catalog_glass, name.c_str(), 0);
      indices_changed = 1;
    }
  }
  print_message_line(msg_glass_name, {surface_at(s).glass_name});
  const int setup = setup_unless_command_typed();
  return setup != 0 ? setup : status;
}
