// The choice of a lens-spreadsheet option pop-up applied to the current surface. Solves,
// pickups and variables are made by running the command text a user could type, so that
// their checks and the set-up behave as for typed commands; the aperture kinds and the media
// the pop-ups offer directly are set here.

#include <cmath>
#include <cstdio>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_links.h"
#include "lensentry/entry_support.h"
#include "lensentry/cell_options.h"
#include "lensentry/lens_entry.h"
#include "lensentry/media.h"
#include "lensentry/pickup_removal.h"
#include "textout/textout.h"

namespace {

enum option_command : int {
  cmd_aperture = 623,
  cmd_curvature = 624,
  cmd_image_curvature = 626,
  cmd_thickness = 627,
  cmd_image_thickness = 629,
  cmd_glass = 630,
  cmd_object_glass = 631,
  cmd_decentre_pickup = 633,
  cmd_global_coordinates = 634,
  cmd_drawing_mode = 635,
};

constexpr int msg_not_integer = -400, msg_catalog_name = -1395;
constexpr int descriptor_source = 1108, descriptor_model_name = 924, descriptor_model_nd = 922,
              descriptor_model_v = 926, descriptor_model_second_index = 927, descriptor_reference_surface = 1257,
              descriptor_drawing_mode = 1322;
constexpr int var_curvature = 1, var_thickness = 3, var_index = 5;
constexpr int no_answer = 1;
constexpr double tiny = 1e-40;

int run(const std::string& text) { return ccl_execute_string(text.c_str(), 0); }

// A command of the variables with the echo off.
int run_quietly(const std::string& text) {
  const byte_t was_on = pref_bool(pref_output_enabled);
  set_pref_bool(pref_output_enabled, ccl_off);
  const int status = run(text);
  set_pref_bool(pref_output_enabled, was_on);
  return status;
}

// A new variable goes behind the others (before a trailing empty sheet row), never over one.
int next_variable_number() {
  const bool empty_last = last_variable_index >= 0 && variables && variables[last_variable_index].type == 0;
  return last_variable_index + (empty_last ? 1 : 2);
}

int set_variable(int s, bool this_configuration, const char* datum, const std::string& bounds = {}) {
  char text[160];
  std::snprintf(text, sizeof text, "Add_variable_in_spreadsheet %d set %d %d %s%s", next_variable_number(), s,
                this_configuration ? 1 : 0, datum, bounds.c_str());
  return run_quietly(text);
}

void drop_variable(int s, int type) {
  int index = -1;
  if (find_surface_variable(s, type, index))
    run_quietly("Add_variable_in_spreadsheet " + std::to_string(index + 1) + " del");
}

// The variables sheet opened on the new variable (the "then show" choices).
int show_variables(int status) { return status == 0 ? run("VSE UPD") : status; }

// A surface the user names for a pickup; 0 with p, no_answer, or the refusal.
int ask_source(int s, int& p) {
  ccl_value answer{};
  if (ccl_prompt_argument(descriptor_source, answer) != 0) return no_answer;
  p = answer.type == ccl_type_double ? static_cast<int>(answer.value.d) : answer.value.i;
  if (p >= s || p < 0) return refuse(msg_pickup_source, s);
  return 0;
}

double answer_number(int descriptor, int& status) {
  ccl_value answer{};
  status = ccl_prompt_argument(descriptor, answer);
  if (status != 0) return 0;
  return answer.type == ccl_type_int ? answer.value.i : answer.value.d;
}

int aperture_choice(int s, int c) {
  surface_record& r = surface_at(s);
  // A refusal names what the user chose: the stop is the typed AST, refused in its words. The
  // name stays with the command's calls, so every other choice takes the command's own back.
  ccl_remember_call_name(ccl_command, c == 4 ? "AST" : command_full_name(ccl_command));
  switch (c) {
    case 0: set_aperture_data(s, 0, 0, r.AP); return 0;
    case 1: r.ap_check = 0; return 0;
    case 2: {
      int p = 0;
      if (const int status = ask_source(s, p)) return status;
      set_aperture_data(s, 2, p, 0);
      return 0;
    }
    case 3: r.ap_check = 1; return 0;
    case 4:
      // The typed AST's range: on the image surface the set-up would move the stop away.
      if (const int refused = refuse_stop_surface(s)) return refused;
      place_stop(s);
      return 0;
    case 5: reference_surface = s; return 0;
    case 6: return open_special_aperture_sheet(s);
    case 10:
      fix_aperture_pickup(s);
      set_aperture_data(s, 1, 0, r.AP);
      return 0;
    default: return 0;
  }
}

int curvature_choice(int s, int c) {
  static const char* const texts[] = {nullptr, "PK CV ?", "PK CVM ?", "PU",  "PUC", nullptr,
                                      nullptr, nullptr,   "PI",       "PIC", "AL",  "ALC"};
  int status = 0;
  if (c >= 20 && c <= 22) {
    if (s > 0 && (status = run("CSD")) != 0) return status;
    status = set_variable(s, c == 22, "CV");
    return c == 21 ? show_variables(status) : status;
  }
  if (c == 5) {
    surface_record& r = surface_at(s);
    if (r.curvature_kind == 7) r.curvature_kind = 0;
    if (s > 0) status = run("CSD");
  } else if (c >= 1 && c <= 11 && texts[c]) {
    status = run(texts[c]);
  }
  if (status == 0 && c < 20) drop_variable(s, var_curvature);
  return status;
}

// The default bounds of a thickness variable: none on the image surface; those of an air or a
// glass space, turned round behind an odd number of reflections (mirrors or TIR surfaces).
void thickness_bounds(int s, double& lower, double& upper) {
  lower = upper = 0;
  if (s == image_surface) return;
  if (!entry_links().thickness_bounds) return;
  const double* bounds = entry_links().thickness_bounds();
  const int k = surface_at(s).air_flag ? 0 : 2;
  lower = bounds[k];
  upper = bounds[k + 1];
  int reflections = 0;
  for (int j = 1; j <= s; ++j) reflections += surface_at(j).medium_kind == medium_reflect || surface_at(j).TIR ? 1 : 0;
  if (reflections % 2 == 1) {
    const double l = lower;
    lower = -upper;
    upper = -l;
  }
}

int thickness_choice(int s, int c) {
  static const char* const texts[] = {nullptr, "PK TH ?", "PK THM ?", "PK LN ?", "PK LNM ?",
                                      "PY",    "PYC",     nullptr,    nullptr,   "ET"};
  int status = 0;
  if (c >= 20 && c <= 22) {
    if (s > 0 && (status = run("TSD")) != 0) return status;
    double lower = 0, upper = 0;
    thickness_bounds(s, lower, upper);
    char bounds[64];
    std::snprintf(bounds, sizeof bounds, " %.8e %.8e", lower, upper);
    status = set_variable(s, c == 22, "TH", bounds);
    return c == 21 ? show_variables(status) : status;
  }
  if (c >= 100 && c <= 108) return run("autofocus " + std::to_string(c));
  if (c == 7) {
    if (s > 0) status = run("TSD");
  } else if (c >= 1 && c <= 9 && texts[c]) {
    status = run(texts[c]);
  }
  if (status == 0 && c < 20) drop_variable(s, var_thickness);
  return status;
}

bool model_glass(int kind) { return kind == medium_model_glass || kind == medium_model_glass_alt; }

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// The second model value when the user gives none: the index at the second wavelength with two
// wavelengths, otherwise the Abbe number of the surface's indices.
double model_second_value(const surface_record& r) {
  if (!r.index_after) return 0;
  if (num_wavelengths == 2) return r.index_after[1];
  const double spread = r.index_after[1] - r.index_after[2];
  return std::fabs(spread) < tiny ? 0 : (r.index_after[0] - 1) / spread;
}

// A model glass the user names and describes by nd and V, typed as GLA MOD would be.
int model_glass_choice(int s) {
  ccl_value answer{};
  if (const int status = ccl_prompt_argument(descriptor_model_name, answer)) return status;
  std::string name = answer.type == ccl_type_char && answer.dim1 > 0 ? trimmed(text_of(&answer)) : std::string();
  if (name.empty()) name = "GLASS" + std::to_string(s);
  const std::string field = glass_field(name);
  char key[glass_name_length + 1];
  copy_field(key, sizeof key, field);
  int catalog = -1;
  if (find_catalog_glass(key, catalog) >= 0) {
    sink::msg_format(msg_catalog_name, {trimmed(field)});
    return status_prepared;
  }
  const surface_record& r = surface_at(s);
  int status = 0;
  double nd = answer_number(descriptor_model_nd, status);
  if (status != 0) return status;
  if (std::fabs(nd) < tiny) nd = r.index_after ? r.index_after[0] : 1.0;
  double v = 0;
  if (num_wavelengths > 1) {
    v = answer_number(num_wavelengths == 2 ? descriptor_model_second_index : descriptor_model_v, status);
    if (status != 0) return status;
    if (std::fabs(v) < tiny) v = model_second_value(r);
  }
  return run("GLA MOD " + ccl_quoted_text(trimmed(field)) + " " + round_trip_number(nd) + " " + round_trip_number(v));
}

int glass_pickup_choice(int s) {
  int p = 0;
  if (const int status = ask_source(s, p)) return status;
  if (surface_at(p).medium_kind == medium_reflect) return refuse(msg_mirror_source, p);
  return set_surface_medium(s, medium_glass_pickup, surface_at(p).glass_name, p);
}

// Index (and dispersion) variables of a model glass; other media only open the sheet.
int glass_variable_choice(int s, int c) {
  if (!model_glass(surface_at(s).medium_kind)) return c == 21 || c == 24 ? run("VSE UPD") : 0;
  const bool this_configuration = c == 22 || c == 25;
  int status = set_variable(s, this_configuration, "RN");
  if (status == 0 && c >= 23) status = set_variable(s, this_configuration, "DN");
  return c == 21 || c == 24 ? show_variables(status) : status;
}

int glass_choice(int s, int c) {
  indices_changed = 1;
  const bool was_variable = surface_at(s).variable_bits != 0;
  if ((c >= 20 && c <= 25)) return glass_variable_choice(s, c);
  int status = 0;
  switch (c) {
    case 0: return open_table_glass_sheet(s);
    case 1: status = set_surface_medium(s, medium_air, "AIR", 0); break;
    case 3: status = model_glass_choice(s); break;
    case 4:
    case 30:
      if (s == 0) return refuse(msg_not_on_object_surface, s);
      status = set_surface_medium(s, medium_reflect, c == 4 ? "REFLECT" : "REFL_HATCH", 0);
      break;
    case 5: status = glass_pickup_choice(s); break;
    default:
      if (c >= 100 && c < 100 + num_glass_catalogs) return open_catalog_glass_sheet(s, c - 100);
      if (c >= 200 && c <= 200 + num_glass_catalogs) {
        fix_surface_glass(s, c - 200);
        break;
      }
      return 0;
  }
  if (status != 0) return status;
  if (const int setup = run_setup(); setup != 0) return setup;
  if (was_variable && !model_glass(surface_at(s).medium_kind)) drop_glass_variables(s);
  return 0;
}

int decentre_pickup_choice(int s, int c) {
  if (c > 0) {
    ccl_value answer{};
    if (ccl_prompt_argument(descriptor_source, answer) != 0) return no_answer;
    const int p = answer.type == ccl_type_double ? static_cast<int>(answer.value.d) : answer.value.i;
    return run((c == 2 ? "PK TDM " : "PK TD ") + std::to_string(p));
  }
  return surface_at(s).coordinate_record ? run("remove_decentre_pickup") : 0;
}

int global_coordinates_choice(int s, int c) {
  if (c > 0) {
    ccl_value answer{};
    if (ccl_prompt_argument(descriptor_reference_surface, answer) != 0) return no_answer;
    const int p = answer.type == ccl_type_double ? static_cast<int>(answer.value.d) : answer.value.i;
    return run("GC " + std::to_string(p));
  }
  return surface_at(s).coordinate_record ? run("GCD") : 0;
}

// DRW takes the mode by its word, the key of the chosen item.
int drawing_mode_choice(int c) {
  ccl_load_argument_list(descriptor_drawing_mode);
  return run(std::string("DRW ") + list_item_key(c));
}

}  // namespace

void drop_glass_variables(int s) {
  drop_variable(s, var_index);
  drop_variable(s, var_index);
}

// Slot 166, commands 623 to 635: the chosen value of a pop-up.
int apply_cell_option_command() {
  if (!arg_is_int(0)) {
    sink::msg_format(msg_not_integer, {});
    return status_prepared;
  }
  const int c = argument_int(0);
  const int s = current_surface;
  switch (ccl_command) {
    case cmd_aperture: return aperture_choice(s, c);
    case cmd_curvature:
    case cmd_curvature + 1:
    case cmd_image_curvature: return curvature_choice(s, c);
    case cmd_thickness:
    case cmd_thickness + 1:
    case cmd_image_thickness: return thickness_choice(s, c);
    case cmd_glass:
    case cmd_object_glass: return glass_choice(s, c);
    case cmd_decentre_pickup: return decentre_pickup_choice(s, c);
    case cmd_global_coordinates: return global_coordinates_choice(s, c);
    case cmd_drawing_mode: return drawing_mode_choice(c);
    default: return 0;
  }
}
