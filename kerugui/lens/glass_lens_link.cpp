#include "lens/glass_lens_link.h"

#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "base/base.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"

namespace {
std::vector<std::pair<std::string, std::string>> alias_list;
int (*setup_routine)() = nullptr;
}  // namespace

int lens_wavelength_count() { return wavelength_table != nullptr ? num_wavelengths : 0; }
double lens_wavelength(int i) { return wavelength_table[i].wavelength; }
double lens_temperature_now() { return lens_temperature; }
double lens_air_pressure_now() { return air_pressure; }
int max_wavelength_count() { return pref_store != nullptr ? pref_int(pref_max_wavelengths) : wavelength_capacity; }
bool glass_warnings_on() { return pref_store != nullptr && pref_bool(pref_glass_warning_messages) != 0; }
std::string public_root_directory() { return public_directory; }
std::string private_root_directory() { return private_directory; }

std::vector<std::string> lens_surface_glass_names(bool include_image) {
  std::vector<std::string> names;
  if (surface_array == nullptr) return names;
  const int last = include_image ? image_surface : image_surface - 1;
  for (int s = 0; s <= last; ++s) names.emplace_back(surface_array[s].glass_name);
  return names;
}

// The setup recomputes the table and the paraxial data of the lens that uses the glass.
void lens_glass_data_changed() {
  glass_table_changed = 1;
  if (setup_routine != nullptr) setup_routine();
}

void set_lens_setup_routine(int (*setup)()) { setup_routine = setup; }

bool resolve_glass_alias(const std::string& name, std::string& resolved) {
  for (const auto& [alias, glass] : alias_list) {
    if (name.compare(0, alias.size(), alias) == 0 && name.find_first_not_of(' ', alias.size()) == std::string::npos) {
      resolved = glass;
      return true;
    }
  }
  return false;
}

void set_glass_aliases(std::vector<std::pair<std::string, std::string>> aliases) { alias_list = std::move(aliases); }

echo_on_scope::echo_on_scope() : was_on_(pref_store != nullptr && pref_bool(pref_output_enabled) != 0) {
  if (pref_store != nullptr && !was_on_) set_pref_bool(pref_output_enabled, 1);
}

echo_on_scope::~echo_on_scope() {
  if (pref_store != nullptr && !was_on_) set_pref_bool(pref_output_enabled, 0);
}
