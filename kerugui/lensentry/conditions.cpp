// The condition commands: operating conditions, optimization conditions and spot settings.
// The first argument picks the built-in default (non-zero) or the value given after it (0).

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "analysis/analysis.h"
#include "lens/lens.h"
#include "lensentry/entry_links.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"

namespace {

constexpr int switch_descriptor = 339, evza_descriptor = 519, apodisation_descriptor = 2461;
constexpr int msg_aiming_switched = -1159;
constexpr int cmd_raim = 552;
enum optimization_command : int {
  cmd_opdf = 535,
  cmd_opvi = 545,
  cmd_opvd = 546,
  cmd_opss = 547,
  cmd_opoc = 548,
  cmd_opct = 911,
  cmd_opac = 912,
  cmd_opzw = 913,
};

enum operating_command : int {
  cmd_txyc = 499,
  cmd_ttun = 500,
  cmd_ref_sphere_off = 549,
  cmd_wrsp = 550,
  cmd_wide_angle = 551,
  cmd_extended_aperture = 553,
  cmd_opdw = 554,
  cmd_apck = 555,
  cmd_grck = 556,
  cmd_epxy = 557,
  cmd_telecentric = 558,
  cmd_htnu = 559,
  cmd_zrxr = 560,
  cmd_nolc = 561,
  cmd_gprt = 562,
  cmd_fanr = 563,
  cmd_sasd = 564,
  cmd_xaba = 565,
  cmd_evza = 566,
  cmd_tanc = 576,
};

bool use_default() { return argument_int(0) != 0; }

// The name of the list item of the descriptor whose value is the given one.
std::string item_for(int descriptor, int value) {
  ccl_load_argument_list(descriptor);
  const std::string wanted = std::to_string(value);
  for (int k = 0; k < ccl_list_count; ++k) {
    const char* text = ccl_list[k].text ? ccl_list[k].text : ccl_list[k].name;
    if (text && wanted == text) return skip_item_key(ccl_list[k].name);
  }
  return {};
}

void echo_switch(int command, int value, const char* label = "%-18s      ") {
  print_entry_label(label, command);
  sink::print_formatted("%3s\n", item_for(switch_descriptor, value).c_str());
}

void echo_aiming(int command, const char* text, bool switched) {
  print_entry_label("%-15s", cmd_raim);
  sink::print_formatted("%23s\n", text);
  if (switched && !reading_lens_file) {
    std::string a = command_name_short(command);
    std::string b = command_name_short(cmd_raim);
    for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    print_message_line(msg_aiming_switched, {a.c_str(), b.c_str()});
  }
}

const char* const aiming_texts[] = {"Entrance pupil",  "Central reference ray",  "Rim reference rays",
                                    "Wide angle mode", "Extended aperture mode", "Telecentric pupil mode"};

// One of the three exclusive aiming modes switched on or off.
void aiming_mode(int command, byte_t on, int mode) {
  wide_angle_mode = command == cmd_wide_angle ? on : (on ? 0 : wide_angle_mode);
  extended_aperture_mode = command == cmd_extended_aperture ? on : (on ? 0 : extended_aperture_mode);
  telecentric_mode = command == cmd_telecentric ? on : (on ? 0 : telecentric_mode);
  ray_aim_mode = on ? mode : 1;
  echo_aiming(command, aiming_texts[ray_aim_mode], true);
}

// true when the set-up follows the change.
bool operating_condition(int command) {
  const bool d = use_default();
  const double v = argument_double(1);
  const int n = argument_int(1);
  const byte_t s = static_cast<byte_t>(n != 0);
  switch (command) {
    case cmd_sasd:
      cond_sasd = d ? 0 : v;
      echo_entry_real("%-15s", command, cond_sasd);
      return true;
    case cmd_xaba:
      extended_aperture_angle = d ? 90 : v;
      echo_entry_real("%-15s", command, extended_aperture_angle);
      return true;
    case cmd_fanr:
      cond_fanr = d ? 21 : n;
      echo_entry_int("%-15s", command, cond_fanr);
      return false;
    case cmd_ttun: {
      tilt_tolerance_units = d ? 0 : (n >= 0 && n < 4 ? n : 0);
      static const char* const units[] = {"Degrees", "Radians", "Minutes of arc", "Seconds of arc"};
      print_entry_label("%-15s", command);
      sink::print_formatted("%14s\n", units[tilt_tolerance_units]);
      return false;
    }
    case cmd_wrsp: {
      ref_sphere_mode = d ? 1 : (n == 0 ? 0 : (n == 2 ? 2 : 1));
      static const char* const modes[] = {"Infinity", "Exit pupil", "Last surface"};
      print_entry_label("%-15s", command);
      sink::print_formatted("%14s\n", modes[ref_sphere_mode]);
      return true;
    }
    case cmd_raim:
      ray_aim_mode = d ? 1 : (n >= 0 && n < 6 ? n : 1);
      wide_angle_mode = extended_aperture_mode = telecentric_mode = 0;
      print_entry_label("%-15s", command);
      sink::print_formatted("%23s\n", aiming_texts[ray_aim_mode]);
      return true;
    case cmd_txyc:
      cond_txyc = d ? 1 : s;
      echo_switch(command, cond_txyc);
      return false;
    case cmd_ref_sphere_off: {
      const byte_t on = d ? 0 : s;
      ref_sphere_mode = on ? 0 : 2;
      echo_switch(command, on);
      return true;
    }
    case cmd_wide_angle: aiming_mode(command, d ? 0 : s, 3); return true;
    case cmd_extended_aperture: aiming_mode(command, d ? 0 : s, 4); return true;
    case cmd_telecentric: aiming_mode(command, d ? 0 : s, 5); return true;
    case cmd_evza:
      cond_evza = d ? 0 : s;
      print_entry_label("%-17s  ", command);
      sink::print_formatted("%23s\n", item_for(evza_descriptor, cond_evza).c_str());
      return true;
    default: break;
  }
  struct switch_field {
    int command;
    byte_t* field;
    byte_t fallback;
    bool setup;
  };
  const switch_field switches[] = {
      {cmd_opdw, &opd_in_waves, 1, true}, {cmd_apck, &aperture_check, 1, true}, {cmd_grck, &cond_grck, 0, true},
      {cmd_epxy, &cond_epxy, 0, true},    {cmd_htnu, &cond_htnu, 0, false},     {cmd_zrxr, &cond_zrxr, 0, true},
      {cmd_nolc, &cond_nolc, 0, false},   {cmd_gprt, &cond_gprt, 0, false},     {cmd_tanc, &cond_tanc, 1, false},
  };
  for (const switch_field& f : switches) {
    if (f.command != command) continue;
    *f.field = d ? f.fallback : s;
    echo_switch(command, *f.field);
    return f.setup;
  }
  return false;
}

enum spot_command : int {
  cmd_sdad = 567,
  cmd_sdgx = 568,
  cmd_sdgy = 569,
  cmd_sdpc = 570,
  cmd_apodisation = 571,
  cmd_sdas = 572,
  cmd_sdms = 573,
  cmd_sdtf = 574,
  cmd_sdsa = 575,
};

// Divisions, apodisation sizes, the wavefront limit and the frequency are sizes: a typed or
// read value is refused as the sheets refuse it.
int spot_setting(int command) {
  spot_settings_record& s = spot_settings_in_force();
  const bool d = use_default();
  const struct {
    int command;
    const char* keyword;
    double* field;
    double fallback;
  } reals[] = {{cmd_sdad, "SDAD", &s.grid_divisions, 17.03},
               {cmd_sdgx, "SDGX", &s.apod_size_x, 1},
               {cmd_sdgy, "SDGY", &s.apod_size_y, 1},
               {cmd_sdms, "SDMS", &s.mtf_pv_limit, 1000},
               {cmd_sdtf, "SDTF", &s.mtf_frequency, 25}};
  for (const auto& r : reals) {
    if (r.command != command) continue;
    const double value = d ? r.fallback : argument_double(1);
    if (spot_value_refused(r.keyword, value)) return status_prepared;
    *r.field = value;
    echo_entry_real("%-15s", command, *r.field);
    return 0;
  }
  const int n = argument_int(1);
  if (command == cmd_sdas) {
    s.apod_kind = static_cast<byte_t>(d ? 0 : n);
    print_entry_label("%-15s ", command);
    sink::print_formatted("%s\n", item_for(apodisation_descriptor, s.apod_kind).c_str());
    return 0;
  }
  byte_t* field = command == cmd_sdpc ? &s.polychromatic : command == cmd_apodisation ? &s.apod_kind : &s.sdsa;
  *field = static_cast<byte_t>(d ? (command == cmd_sdpc) : n != 0);
  print_entry_label("%-15s         ", command);
  sink::print_formatted("%3s\n", item_for(switch_descriptor, *field != 0).c_str());
  return 0;
}

// The value an optimization condition holds now, as the command echoes it.
void echo_optimization_condition(int command, const opt_conditions_record& c) {
  const double reals[] = {
      c.damping,     c.initial_damping,     c.damping_scale,       c.derivative_increment, c.penalty_weight,
      c.stop_change, c.thickness_bounds[0], c.thickness_bounds[1], c.thickness_bounds[2],  c.thickness_bounds[3]};
  switch (command) {
    case cmd_opvi: echo_switch(command, c.auto_steps, "%-15s         "); return;
    case cmd_opvd: echo_switch(command, c.derivative_scaling, "%-15s         "); return;
    case cmd_opss: echo_switch(command, c.plain_sum, "%-15s         "); return;
    case cmd_opac: echo_switch(command, c.opt_aperture_check, "%-15s         "); return;
    case cmd_opzw: echo_switch(command, c.zero_failed_weights, "%-15s         "); return;
    case cmd_opct: echo_entry_real("%-15s", command, c.constraint_tolerance); return;
    case cmd_opoc:
      print_entry_label("%-15s", command);
      sink::print_formatted(" %s\n", c.operand_procedure);
      return;
    default:
      if (command >= cmd_opdf && command < cmd_opvi) echo_entry_real("%-15s", command, reals[command - cmd_opdf]);
  }
}

}  // namespace

int optimization_conditions_command() {
  quiet_when_generated quiet;
  const int status = entry_links().set_optimization_condition ? entry_links().set_optimization_condition() : 0;
  if (status == 0 && opt_conditions && !flag(flag_lens_echo_off))
    echo_optimization_condition(ccl_command, *opt_conditions);
  return status;
}

// Spot settings 567-575; all but the transfer-function values and the display switch make
// the next analysis regenerate the spot diagram.
int spot_settings_command() {
  {
    quiet_when_generated quiet;
    if (const int status = spot_setting(ccl_command); status != 0) return status;
  }
  if (ccl_command < cmd_sdms) {
    ccl_flag_clear(flag_spot_diagram_valid);
    ccl_flag_clear(flag_spot_results_valid);
  }
  return 0;
}

int operating_conditions_command() {
  bool setup = false;
  {
    quiet_when_generated quiet;
    setup = operating_condition(ccl_command);
  }
  tolerance_tables_stale = 1;
  const bool now = !flag(flag_lens_entry_open) || flag(flag_lens_echo_off) || flag(flag_setup_after_condition) ||
                   flag(flag_setup_sheet_shown);
  return setup ? setup_or_wait(!now) : 0;
}
