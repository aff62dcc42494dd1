#include "shell/status_texts.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "paraxial/paraxial.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr int code_user_text = 100;
constexpr int last_code = 41;
constexpr int folder_text_limit = 117, file_text_limit = 116;
constexpr double tiny = 1e-40;

std::string number(double v, int style = 7, int kind = 0) {
  std::string text = format_number(v, style, kind);
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

std::string on_off(const char* name, bool on) { return std::string(name) + (on ? ": On" : ": Off"); }

std::string units_text() {
  struct named {
    double mm;
    const char* name;
  };
  static const named units[] = {{1, "mm"}, {10, "cm"}, {25.4, "in"}, {0.001, "mu"}, {1000, "m"}};
  for (const named& u : units) {
    if (std::fabs(lens_unit_mm - u.mm) <= tiny) return std::string("Units: ") + u.name;
  }
  return "Units: " + number(lens_unit_mm) + " mm/unit";
}

// The paraxial quantities of the fields, or nothing while the lens is not current.
struct paraxial_values {
  bool valid = false;
  paraxial_constants_record constants{};
  double petzval = 0, lagrange = 0, entrance_pupil = 0;
};

paraxial_values paraxial_now() {
  paraxial_values p;
  if (ccl_flag_test(flag_lens_entry_open) || image_surface < 1) return p;
  paraxial_constants(false, false, &p.constants);
  p.petzval = petzval_radius(false);
  p.lagrange = paraxial_trace_state.lagrange_invariant;
  p.entrance_pupil = paraxial_trace_state.entrance_pupil_radius;
  p.valid = true;
  return p;
}

// A quantity the lens has in its mode (the constants of a focal and of an afocal lens are
// different ones), or "--".
std::string quantity(const std::string& name, const paraxial_values& p, double v, bool in_mode = true) {
  return name + ": " + (p.valid && in_mode ? number(v) : std::string("--"));
}

// The lens's own constants: a lens without power (the start-up lens, a plane plate) has none,
// and a flat Petzval sum gives no radius to show (the trace's infinity, 1e40).
std::string constant(const std::string& name, const paraxial_values& p, double v, bool in_mode) {
  return quantity(name, p, v, in_mode && p.constants.has_constants);
}
std::string petzval_text(const paraxial_values& p) {
  return quantity("Petzval rad", p, p.petzval, std::fabs(p.petzval) < paraxial_infinity);
}

const char* aperture_mode_text() {
  static const char* const modes[] = {"Entrance pupil mode", "Central reference ray mode", "Rim reference rays mode",
                                      "Wide angle mode",     "Extended aperture mode",     "Telecentric pupil mode"};
  return ray_aim_mode >= 0 && ray_aim_mode <= 5 ? modes[ray_aim_mode] : modes[1];
}

// The reference ray's object point: FBY, and FBX and FBZ where they are not zero.
std::string object_point_text() {
  const double fbx = ref_ray_settings[0], fby = ref_ray_settings[1], fbz = ref_ray_settings[2];
  std::string text = "FBY: " + number(fby, 5, 2);
  if (std::fabs(fbx) > tiny || std::fabs(fbz) > tiny) text += "  FBX: " + number(fbx, 5, 2);
  if (std::fabs(fbz) > tiny) text += "  FBZ: " + number(fbz, 5, 2);
  return text;
}

std::string cut(std::string text, std::size_t limit) { return text.size() > limit ? text.substr(0, limit) : text; }

std::string compose(int code, int field, const paraxial_values& p) {
  const bool focal = !afocal_mode;
  switch (code) {
    case 1: return on_off("Text output", pref_bool(pref_output_text));
    case 2: return on_off("Page mode", pref_bool(pref_output_page_mode));
    case 3: return on_off("Output logging", pref_bool(pref_output_log));
    case 4: return on_off("Output echo", pref_bool(pref_output_echo));
    case 5: return pref_bool(pref_slow_mouse_wheel) ? "Mouse wheel: Slow" : "Mouse wheel: Fast";
    case 6: return on_off("Graphics autoclear", pref_bool(pref_graphics_autoclear));
    case 7: return on_off("Graphics labels", pref_bool(pref_graphics_labels));
    case 8: return on_off("Graphics axes", pref_bool(pref_graphics_axes));
    case 9: return afocal_mode ? "Afocal mode" : "Focal mode";
    case 10: return aperture_mode_text();
    case 11: return units_text();
    // The program keeps no aperture divisor: the field says that it has no value to show.
    case 12: return "Aper div: --";
    case 13: return constant("Focal length", p, p.constants.value[0], focal);
    case 14: return constant("Num aperture", p, p.constants.value[1], focal);
    case 15: return constant("F-number", p, p.constants.value[2], focal);
    case 16: return constant("Lat mag", p, p.constants.value[3], focal);
    case 17: return constant("Ang mag", p, p.constants.value[0], !focal);
    case 18: return constant("Gauss img ht", p, p.constants.value[4], focal);
    case 19: return petzval_text(p);
    case 20: return quantity("Lagrange inv", p, p.lagrange);
    case 21: {
      if (num_wavelengths < 1) return "Waveln: --";
      const int w = current_wavelength;
      return "Waveln: " + std::to_string(w + 1) + " (" + number(wavelength_table[w].wavelength, 6, 2) + ")";
    }
    case 22: {
      std::string text = "Wvl:";
      for (int w = 0; w < num_wavelengths; ++w) text += " " + number(wavelength_table[w].wavelength, 6, 2);
      return text;
    }
    case 23: return "Config: " + std::to_string(current_configuration) + " of " + std::to_string(num_configurations);
    case 24: return object_point_text();
    case 25: return quantity("Entr pup rad", p, p.entrance_pupil);
    case 26: return quantity("Srf 1 to entr pup", p, entrance_pupil_distance);
    case 27: return quantity("Exit pup rad", p, std::fabs(exit_pupil_radius));
    case 28: return quantity("Srf " + std::to_string(image_surface - 1) + " to exit pup", p, exit_pupil_distance);
    case 29: return std::string("Error handler: ") + (ccl_hook_procedure[0] ? ccl_hook_procedure.data() : "None");
    case 30:
    case 31: {
      const char* folder = pref_string(code == 30 ? pref_current_directory : pref_current_text_directory);
      const std::string text = folder && *folder ? cut(folder, folder_text_limit) : std::string("--");
      return (code == 30 ? "Lens dir: " : "Text dir: ") + text;
    }
    case 32: {
      const char* file = pref_string(pref_test_glass_file);
      return std::string("Test glass file: ") + (file && *file ? cut(file, folder_text_limit) : std::string("--"));
    }
    case 41: return on_off("Link Highlighting", pref_bool(pref_highlight_text_links));
    case code_user_text: return pref_string(pref_status_bar_1 + field) ? pref_string(pref_status_bar_1 + field) : "";
    default: break;
  }
  if (code >= 33 && code <= 40) {
    std::string name;
    const int slot = code - 32;
    const bool open = ccl_file_slot_name(slot, name) == 0 && !name.empty();
    return "File id " + std::to_string(slot) + ": " + (open ? cut(name, file_text_limit) : std::string("--"));
  }
  return {};
}

// Codes with a text; the rest (0, unknown codes) leave the field empty and uncounted.
bool has_text(int code) { return (code >= 1 && code <= last_code) || code == code_user_text; }

}  // namespace

int status_bar_callback(char (*fields)[status_text_size]) {
  if (!fields) {
    ccl_execute_string("configure_status_bar", 0);
    return 0;
  }
  // The paraxial trace runs only for fields that show its quantities.
  bool paraxial_wanted = false;
  for (int field = 0; field < status_field_count; ++field) {
    const int code = pref_int(pref_status_bar_field, field);
    paraxial_wanted = paraxial_wanted || (code >= 13 && code <= 28);
  }
  const paraxial_values p = paraxial_wanted ? paraxial_now() : paraxial_values{};
  int last = 0;
  for (int field = 0; field < status_field_count; ++field) {
    fields[field][0] = 0;
    const int code = pref_int(pref_status_bar_field, field);
    if (!has_text(code)) continue;
    std::snprintf(fields[field], status_text_size, "%s", compose(code, field, p).c_str());
    last = field + 1;
  }
  return last;
}
