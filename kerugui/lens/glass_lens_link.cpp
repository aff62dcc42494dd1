#include "lens/glass_lens_link.h"

namespace {
glass_lens_conditions conditions;
}

glass_lens_conditions& glass_conditions() { return conditions; }
void reset_glass_lens_link() { conditions = glass_lens_conditions{}; }

int lens_wavelength_count() { return static_cast<int>(conditions.wavelengths.size()); }
double lens_wavelength(int i) { return conditions.wavelengths[static_cast<size_t>(i)]; }
double lens_temperature_now() { return conditions.temperature; }
double lens_air_pressure_now() { return conditions.pressure; }
int max_wavelength_count() { return conditions.max_wavelengths; }
bool glass_warnings_on() { return conditions.warnings; }
const std::string& program_version_text() { return conditions.version; }
const std::string& public_root_directory() { return conditions.public_root; }
const std::string& private_root_directory() { return conditions.private_root; }

std::vector<std::string> lens_surface_glass_names(bool include_image)
{
    std::vector<std::string> names = conditions.surface_glasses;
    if (!include_image && !names.empty()) names.pop_back();
    return names;
}

void lens_glass_data_changed() { ++conditions.setups_requested; }

bool resolve_glass_alias(const std::string& name, std::string& resolved)
{
    for (const auto& [alias, glass] : conditions.aliases) {
        if (name.compare(0, alias.size(), alias) == 0 && name.find_first_not_of(' ', alias.size()) == std::string::npos) {
            resolved = glass;
            return true;
        }
    }
    return false;
}
