// Media: the one routine that assigns a medium to a surface, the glass command and the
// per-wavelength edits of table and model glasses.

#include <array>
#include <cstring>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/media.h"
#include "lensentry/pickup_removal.h"

namespace {

constexpr int msg_glass_table_full = -652;
constexpr int msg_table_indices = -530;
constexpr int msg_index_set = -547;
constexpr int cmd_glf = 609, cmd_second_medium_value = 611;
constexpr int max_index_arguments = 22;
constexpr int first_index_argument = 2;
constexpr double air_expansion = 236.0;
constexpr int prompt_first_index = 922, prompt_second_index = 926, prompt_second_of_two = 927;
constexpr int msg_impossible_index = -531;
// Refractive indices of media relative to air: a gas or vacuum lies just below 1, and the
// densest infrared materials (germanium, the lead chalcogenides) stay below 6.5.
constexpr double lowest_index = 0.9, highest_index = 6.5;

// An index no medium has is refused before anything changes.
int refuse_impossible_index(double n) {
  if (n >= lowest_index && n <= highest_index) return 0;
  sink::msg_format(msg_impossible_index, {n});
  return status_prepared;
}

// The indices the running command gives from argument a on, one per wavelength.
int refuse_impossible_indices(int first) {
  for (int w = 0; w < num_wavelengths && w < max_index_arguments; ++w) {
    const int a = first + w;
    if (!arg_supplied(a) || !(arg_is_real(a) || arg_is_int(a))) continue;
    if (const int status = refuse_impossible_index(argument_double(a))) return status;
  }
  return 0;
}

}  // namespace

int find_table_entry(const char* name) {
  for (int k = 0; k < glass_table_count; ++k) {
    const glass_table_entry& e = glass_table[static_cast<std::size_t>(k)];
    if (e.dispersion_kind == dispersion_model && std::strcmp(e.name, name) == 0) return k;
  }
  return -1;
}

namespace {

// A model glass needs its indices at the first two wavelengths: those the running command
// did not give are asked for. 0, or the status of a cancelled question with nothing asked
// kept, so that a glass without values never reaches the lens.
int ask_model_indices(std::array<double, 2>& asked) {
  for (int w = 0; w < 2 && w < num_wavelengths; ++w) {
    if (arg_supplied(first_index_argument + w)) continue;
    const int descriptor = w == 0                 ? prompt_first_index
                           : num_wavelengths == 2 ? prompt_second_of_two
                                                  : prompt_second_index;
    ccl_value v{};
    v.type = ccl_type_double;
    if (const int status = ccl_prompt_argument(descriptor, v)) return status;
    asked[static_cast<std::size_t>(w)] = v.type == ccl_type_int ? v.value.i : v.value.d;
  }
  return 0;
}

// The glass-table entry of a table or model medium, with its lists filled from the running
// command's index arguments and, for a model glass, the indices asked for; 0 or status_prepared.
int fill_table_entry(int s, bool model, const std::array<double, 2>& asked) {
  const char* name = surface_at(s).glass_name;
  int k = find_table_entry(name);
  if (k < 0) {
    if (glass_table_count == glass_table_capacity && !grow_glass_table()) return refuse(msg_glass_table_full, s);
    k = glass_table_count++;
    glass_table_entry& fresh = glass_table[static_cast<std::size_t>(k)];
    fresh = glass_table_entry{};
    std::memcpy(fresh.name, name, sizeof fresh.name);
  }
  glass_table_entry& e = glass_table[static_cast<std::size_t>(k)];
  const int capacity = wavelength_capacity;
  e.dispersion_kind = dispersion_model;
  e.model_wavelengths.assign(static_cast<std::size_t>(capacity) + 1, 0.0);
  e.model_values.assign(static_cast<std::size_t>(capacity), model ? 0.0 : 1.0);
  for (int w = 0; w < num_wavelengths && w < capacity; ++w) {
    const int a = first_index_argument + w;
    double& wavelength = e.model_wavelengths[static_cast<std::size_t>(w)];
    double& index = e.model_values[static_cast<std::size_t>(w)];
    if (w < max_index_arguments && arg_supplied(a)) {
      wavelength = wavelength_table[w].wavelength;
      index = arg_is_real(a) || arg_is_int(a) ? argument_double(a) : 1.0;
    } else if (w == 0 || (model && w <= 2)) {
      wavelength = wavelength_table[w].wavelength;
      if (model && w < 2) index = asked[static_cast<std::size_t>(w)];
    }
  }
  e.indices.assign(e.model_values.begin(), e.model_values.end());
  return 0;
}

double catalog_expansion(const char* glass_name) {
  const int k = find_glass_table_entry(glass_name);
  if (k >= 0) return glass_table[static_cast<std::size_t>(k)].expansion;
  char name[glass_name_length + 1];
  std::memcpy(name, glass_name, sizeof name);
  int catalog = -1;
  const int offset = find_catalog_glass(name, catalog);
  if (offset < 0) return 0.0;
  glass_table_entry record;
  Cread_glc(offset, catalog, record);
  return record.expansion;
}

void print_glass_name(const char* name) { print_message_line(msg_glass_name, {name}); }

}  // namespace

int set_surface_medium(int s, int kind, const char* name, int source) {
  int found = 0;
  if (!flag(flag_lens_echo_off) && find_surface_variable(s, 5, found)) return refuse(msg_glass_variable, s);
  std::array<double, 2> asked{};
  if (kind == medium_model_glass) {
    if (const int status = ask_model_indices(asked)) return status;
    // A model glass's first value is its index; the second may be a dispersion instead.
    const double first = arg_supplied(first_index_argument) ? argument_double(first_index_argument) : asked[0];
    if (const int status = refuse_impossible_index(first)) return status;
  }
  if (kind == medium_table_unresolved) {
    if (const int status = refuse_impossible_indices(first_index_argument)) return status;
  }
  surface_record& r = surface_at(s);
  copy_field(r.glass_name, sizeof r.glass_name, glass_field(name ? name : ""));
  r.medium_kind = static_cast<byte_t>(kind);
  r.glass_source = static_cast<std::int16_t>(source);
  if (kind == medium_table_unresolved || kind == medium_model_glass) {
    const int status = fill_table_entry(s, kind == medium_model_glass, asked);
    if (status != 0) return status;
  }
  switch (kind) {
    case medium_air:
    case medium_air_fixed: r.TCE = s == 0 ? 0.0 : air_expansion; break;
    case medium_catalog_glass:
    case medium_catalog_fixed: r.TCE = catalog_expansion(r.glass_name); break;
    case medium_reflect: r.TCE = s > 0 ? surface_at(s - 1).TCE : 0.0; break;
    case medium_glass_pickup: r.TCE = surface_at(source).TCE; break;
    default: r.TCE = 0.0; break;
  }
  return 0;
}

int glass_command() {
  const int s = current_surface;
  if (surface_at(s).medium_kind == 9 || surface_at(s).medium_kind == 10) return refuse(msg_medium_held, s);
  quiet_when_generated quiet;
  const std::string name = glass_field(text_of(builtin_argument(1)));
  const std::string word = name.substr(0, name.find_last_not_of(' ') + 1);
  const int model_flag = argument_int(0);
  int status = 0;
  bool table = false;
  if (word == "RFL" || word == "REFLECT" || word == "RFH" || word == "REFL_HATCH") {
    if (s != 0)
      status = set_surface_medium(s, medium_reflect, word.size() > 7 || word == "RFH" ? "REFL_HATCH" : "REFLECT", 0);
  } else if (word == "AIR") {
    status = set_surface_medium(s, medium_air, "AIR", 0);
  } else if (model_flag != 0) {
    status = set_surface_medium(s, medium_model_glass, name.c_str(), 0);
  } else if (word == "FIX") {
    fix_surface_glass(s, -1);
  } else if (arg_supplied(first_index_argument)) {
    table = true;
    status = set_surface_medium(s, medium_table_unresolved, name.c_str(), 0);
  } else {
    char key[glass_name_length + 1];
    copy_field(key, sizeof key, name);
    int catalog = -1;
    if (find_catalog_glass(key, catalog) >= 0) {
      status = set_surface_medium(s, ccl_command == cmd_glf ? medium_catalog_fixed : medium_catalog_glass, key, 0);
    } else {
      // A mistyped name is refused: turning the surface into air would lose its glass.
      print_message_line(msg_glass_not_found, {word.c_str()});
      return status_glass_not_found;
    }
  }
  if (status != 0) return status;
  print_glass_name(surface_at(s).glass_name);
  if (table) {
    sink::msg_print(msg_table_indices, {});
    for (int w = 0; w < num_wavelengths && w < max_index_arguments; ++w) {
      if (w > 0) sink::print_blanks(12);
      sink::print_number(arg_supplied(first_index_argument + w) ? argument_double(first_index_argument + w) : 1.0);
      sink::print_newline();
    }
  }
  indices_changed = 1;
  return setup_unless_command_typed();
}

int model_glass_command() {
  const int s = current_surface;
  quiet_when_generated quiet;
  // A surface of a catalog glass or air has no indices of its own to set: it is told so,
  // rather than that its glass was not found.
  const int kind = surface_at(s).medium_kind;
  if (ccl_command == cmd_second_medium_value || (kind != medium_table_unresolved && kind != medium_table_resolved)) {
    print_message_line(msg_not_table_medium, {});
    return 0;
  }
  const int k = find_table_entry(surface_at(s).glass_name);
  if (k < 0) {
    print_message_line(msg_glass_not_found, {surface_at(s).glass_name});
    return status_glass_not_found;
  }
  if (!arg_is_int(0) || !arg_is_real(1)) return 1;
  const int n = argument_int(0);
  const double v = argument_double(1);
  if (const int status = refuse_impossible_index(v)) return status;
  // A wavelength the lens does not have is said, not passed over.
  if (const int refused = refuse_outside(n, 1, num_wavelengths)) return refused;
  glass_table_entry& e = glass_table[static_cast<std::size_t>(k)];
  e.model_values[static_cast<std::size_t>(n - 1)] = v;
  e.model_wavelengths[static_cast<std::size_t>(n - 1)] = wavelength_table[n - 1].wavelength;
  sink::msg_print(msg_index_set, {n});
  sink::print_blanks(1);
  sink::print_number(v);
  sink::print_newline();
  indices_changed = 1;
  return setup_unless_command_typed();
}

int medium_word_command(int kind, const char* name) {
  const int s = current_surface;
  if (surface_at(s).medium_kind == 9 || surface_at(s).medium_kind == 10) return refuse(msg_medium_held, s);
  if (!(kind == medium_reflect && s == 0)) {
    const int status = set_surface_medium(s, kind, name, 0);
    if (status != 0) return status;
  }
  print_glass_name(surface_at(s).glass_name);
  indices_changed = 1;
  return 0;
}
