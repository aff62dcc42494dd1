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
int max_wavelength_count();  // preference Max_wavelengths
bool glass_warnings_on();    // preference Glass_warning_messages
std::string public_root_directory();
std::string private_root_directory();

// The 10-character glass names of surfaces 0 .. image surface (the image surface left
// out when include_image is false).
std::vector<std::string> lens_surface_glass_names(bool include_image);
// A glass the lens uses changed in its catalog: the lens must take the new data.
void lens_glass_data_changed();
// The lens set-up lives above this library, with the ray trace it uses; that library sets
// it here when the program links it in.
void set_lens_setup_routine(int (*setup)());

// The alias list of glass names (the command language's argument list 1005): true and
// the resolved name when the list resolves the name. Until the command language loads
// its lists, the list is the one set here.
bool resolve_glass_alias(const std::string& name, std::string& resolved);
void set_glass_aliases(std::vector<std::pair<std::string, std::string>> aliases);

// Forces the run-time echo switch on for a warning that must be seen, and restores it.
class echo_on_scope {
 public:
  echo_on_scope();
  ~echo_on_scope();
  echo_on_scope(const echo_on_scope&) = delete;
  echo_on_scope& operator=(const echo_on_scope&) = delete;

 private:
  bool was_on_;
};
