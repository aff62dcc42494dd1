#pragma once
// What the glass code reads of the lens and the program: the lens wavelengths (in
// micrometres), its temperature and air pressure, the preferences it obeys, the
// folders of the catalogs, and the glass names the surfaces carry.

#include <string>
#include <utility>
#include <vector>

int lens_wavelength_count();
double lens_wavelength(int i);  // i from 0
double lens_temperature_now();
double lens_air_pressure_now();
int max_wavelength_count();     // preference Max_wavelengths
bool glass_warnings_on();       // preference Glass_warning_messages
const std::string& program_version_text();
const std::string& public_root_directory();
const std::string& private_root_directory();

// The 10-character glass names of surfaces 0 .. image surface (the image surface left
// out when include_image is false).
std::vector<std::string> lens_surface_glass_names(bool include_image);
// The alias list of glass names (names beginning with "O_"): true and the resolved
// name when the list resolves the name.
bool resolve_glass_alias(const std::string& name, std::string& resolved);
// A glass the lens uses changed in the catalog: mark the table stale and set up again.
void lens_glass_data_changed();

struct glass_lens_conditions {
    std::vector<double> wavelengths{0.58756, 0.48613, 0.65627};
    double temperature = 20.0;
    double pressure = 1.0;
    int max_wavelengths = 25;
    bool warnings = false;
    std::string version = "22.2";
    std::string public_root;
    std::string private_root;
    std::vector<std::pair<std::string, std::string>> aliases;
    std::vector<std::string> surface_glasses;  // surfaces 0 .. image surface
    int setups_requested = 0;
};
glass_lens_conditions& glass_conditions();
void reset_glass_lens_link();
