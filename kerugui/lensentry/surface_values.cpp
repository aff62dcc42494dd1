// The plain data of the current surface: curvature or radius, thickness, aperture, conic,
// stop, surface switches, expansion, the medium words and the one-line surface, and the
// setters the spreadsheet and editors share.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/brought_rows.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/media.h"
#include "lensentry/surface_commands.h"
#include "lensentry/pickup_removal.h"
#include "lensentry/surface_tables.h"

namespace {

constexpr int msg_medium_text = -557;
constexpr int medium_text_size = 81;
constexpr int note_size = 81;  // 80 characters and the terminator
constexpr double tiny = 1e-40;
double radius_to_curvature(double r) { return std::fabs(r) <= tiny ? 0.0 : 1.0 / r; }

bool nonsequential_leading(const surface_record& r) { return r.group_kind == 1 && r.group_role != 3; }

int curvature_command(int command, double v) {
  const int s = current_surface;
  const bool radius = command >= cmd_rd;
  const int offset = command - (radius ? cmd_rd : cmd_cv);
  const int kind = offset == 0 ? 0 : (offset == 1 ? 6 : 7);
  if (kind == 0 && surface_at(s).curvature_kind == 6) return refuse(msg_curvature_held, s);
  set_curvature_data(s, kind, 0, 0.0, 1.0, radius ? radius_to_curvature(v) : v);
  echo_entry_real(kind == 0 ? "%s  " : "%s ", command, v);
  return 0;
}

int thickness_command(int command, double v) {
  const int s = current_surface;
  const surface_record& r = surface_at(s);
  if (command == cmd_th && r.thickness_kind == 8) return refuse(msg_thickness_held, s);
  if (thickness_refused(v)) return status_prepared;
  if (nonsequential_leading(r) && (flag(flag_lens_echo_off) || flag(flag_at_surface_running)))
    return refuse(msg_inner_member, s);
  set_thickness_data(s, command == cmd_th ? 0 : 8, 0, 0, 0.0, 1.0, v);
  echo_entry_real(command == cmd_th ? "%s  " : "%s ", command, v);
  return 0;
}

int aperture_command(int command, int a) {
  const int s = current_surface;
  surface_record& r = surface_at(s);
  if (command == cmd_ap && r.aperture_kind == 7) return refuse(msg_aperture_held, s);
  const double radius = arg_supplied(1) ? argument_double(1) : r.AP;
  const bool check = a == 1;
  if (command == cmd_ap && r.aperture_kind == 2 && check) {
    r.ap_check = 1;
    if (!flag(flag_lens_echo_off)) print_entry_label("%s CHK\n", command);
    return 0;
  }
  // A lens file writes a fixed aperture of radius 0 as its row with 0 (its check row after
  // it): read back it stays fixed, where a typed 0 gives the aperture back to the set-up.
  const int fixed = command == cmd_ap ? 1 : 7;
  const bool fixed_zero = reading_lens_file && arg_supplied(1) && (!check || (r.aperture_kind == fixed && r.AP == 0));
  const int kind = radius != 0 || fixed_zero ? fixed : 0;
  set_aperture_data(s, kind, 0, radius);
  r.ap_check = check ? 1 : 0;
  if (command == cmd_ap) echo_entry_real(check ? "%s CHK " : "%s  ", command, std::fabs(radius));
  else echo_entry_real(check ? "%s CHK " : "%s ", command, std::fabs(radius));
  return 0;
}

int stop_command(int a) {
  if (const int refused = refuse_stop_surface(a)) return refused;
  if (a >= 1) place_stop(a);
  echo_entry_int("%s ", cmd_stop, stop_surface);
  return 0;
}

int switch_command(int command, int a) {
  surface_record& r = surface_at(current_surface);
  const byte_t on = a >= 1 ? 1 : 0;
  switch (command) {
    case cmd_dor: r.DOR = a; break;
    case cmd_frn: r.FRN = on; break;
    case cmd_rod: r.ROD = on; break;
    case cmd_asi: r.ASI = on; break;
    case cmd_tir:
      if (current_surface == 0) return refuse(msg_not_on_object_surface, 0);
      r.TIR = on;
      break;
    case cmd_skp:
      // The surface skipped to, by its number: in a brought row counted in the brought lens,
      // whose surfaces up to it may not all be in yet. A number below 1 is no skip the trace
      // takes: brought, it is refused with the others that go back.
      r.SKP = a > 0 ? brought_surface(a) : a;
      if (a != 0)
        set_brought_surface_later(current_surface, a, [s = current_surface](int n) { surface_at(s).SKP = n; });
      break;
    default: return 0;
  }
  echo_entry_int("%s ", command, command == cmd_dor ? a : command == cmd_skp ? r.SKP : on);
  return 0;
}

int medium_text_command() {
  surface_record& r = surface_at(current_surface);
  std::free(r.note_aux);
  r.note_aux = nullptr;
  const std::string text = text_of(builtin_argument(0));
  if (!text.empty()) {
    char* record = static_cast<char*>(std::calloc(medium_text_size, 1));
    if (!record) return msg_special_data_no_memory;
    copy_field(record, medium_text_size, text);
    r.note_aux = record;
  }
  sink::msg_print(msg_medium_text, {});
  sink::print_formatted("%s\n", r.note_aux ? static_cast<const char*>(r.note_aux) : "");
  return 0;
}

// NOT: the note of the current surface; an empty text removes it.
int surface_note_command() {
  surface_record& r = surface_at(current_surface);
  const std::string text = text_of(builtin_argument(0));
  char* note = nullptr;
  if (!text.empty()) {
    note = static_cast<char*>(std::calloc(note_size, 1));
    if (!note) return msg_special_data_no_memory;
    copy_field(note, note_size, text);
  }
  std::free(r.note);
  r.note = note;
  return 0;
}

// One surface on one line: radius, thickness, glass and aperture, then on to the next surface.
int surface_line_command() {
  const int s = current_surface;
  surface_record& r = surface_at(s);
  if (r.curvature_kind == 6) return refuse(msg_curvature_held, s);
  // The glass is looked up before anything is set, so that a mistyped name leaves the
  // surface as it was rather than half entered and turned into air.
  const std::string glass = glass_field(text_of(builtin_argument(2)));
  const std::string word = glass.substr(0, glass.find_last_not_of(' ') + 1);
  char key[11];
  copy_field(key, sizeof key, glass);
  const bool air = word == "AIR" || word.empty();
  const bool mirror = word == "RFL" || word == "REFLECT";
  int catalog = -1;
  if (!air && !mirror && find_catalog_glass(key, catalog) < 0) {
    print_message_line(msg_glass_not_found, {word.c_str()});
    return status_glass_not_found;
  }
  const double radius = argument_double(0), thickness = argument_double(1), aperture = argument_double(3);
  if (thickness_refused(thickness)) return status_prepared;
  set_curvature_data(s, 0, 0, 0.0, 1.0, radius_to_curvature(radius));
  echo_entry_real("%s  ", cmd_rd, radius);
  set_thickness_data(s, 0, 0, 0, 0.0, 1.0, thickness);
  echo_entry_real("%s  ", cmd_th, thickness);
  int status = 0;
  if (air) status = set_surface_medium(s, medium_air, "AIR", 0);
  else if (mirror) status = s != 0 ? set_surface_medium(s, medium_reflect, "REFLECT", 0) : 0;
  else status = set_surface_medium(s, medium_catalog_glass, key, 0);
  if (status != 0) return status;
  print_message_line(msg_glass_name, {r.glass_name});
  indices_changed = 1;
  set_aperture_data(s, aperture != 0 ? 1 : 0, 0, aperture);
  echo_entry_real("%s  ", cmd_ap, std::fabs(aperture));
  return next_surface_command();
}

int dispatch(int command) {
  const double v = argument_double(0);
  const int a = argument_int(0);
  surface_record& r = surface_at(current_surface);
  switch (command) {
    case cmd_cv:
    case cmd_cv_held:
    case cmd_cv_kind7:
    case cmd_rd:
    case cmd_rdf:
    case cmd_rtf: return curvature_command(command, v);
    case cmd_th:
    case cmd_thf: return thickness_command(command, v);
    case cmd_ap:
    case cmd_apf: return aperture_command(command, a);
    case cmd_stop: return stop_command(a);
    case cmd_cc:
      set_conic(current_surface, v);
      echo_entry_real("%s  ", command, v);
      return 0;
    case cmd_gsp: r.GSP = v; break;
    case cmd_fcv: r.FCV = v; break;
    case cmd_fcc: r.FCC = v; break;
    case cmd_tce:
      r.TCE = v;
      echo_entry_real("%s  ", command, v);
      return 0;
    case cmd_dor:
    case cmd_frn:
    case cmd_rod:
    case cmd_asi:
    case cmd_tir:
    case cmd_skp: return switch_command(command, a);
    case cmd_air: return medium_word_command(medium_air, "AIR");
    case cmd_aif: return medium_word_command(medium_air_fixed, "AIR");
    case cmd_rfl: return medium_word_command(medium_reflect, "REFLECT");
    case cmd_rfh: return medium_word_command(medium_reflect, "REFL_HATCH");
    case cmd_medium_text: return medium_text_command();
    case cmd_note: return surface_note_command();
    case cmd_surface_line: return surface_line_command();
    case cmd_tn5:
    case cmd_tn5_continued: return transmission_command(command);
    case cmd_spl:
    case cmd_ss:
    case cmd_sh: return spline_command(command);
    default:
      if (command >= cmd_hv1 && command <= cmd_hz2) return hologram_command(command);
      if (command >= cmd_first_ignored && command <= cmd_last_ignored) return ignored_row_command(command);
      return 0;
  }
  echo_entry_real("%s ", command, v);
  return 0;
}

}  // namespace

void set_curvature_data(int s, int kind, int source, double value, double factor, double curvature) {
  surface_record& r = surface_at(s);
  r.curvature_kind = static_cast<byte_t>(kind);
  r.curvature_source = static_cast<std::int16_t>(source);
  if (kind == 0 || kind == 6 || kind == 7) r.CV = curvature;
  if (kind != 0) {
    r.curvature_value = value;
    r.curvature_factor = factor;
  }
}

void set_thickness_data(int s, int kind, int source1, int source2, double value, double factor, double thickness) {
  surface_record& r = surface_at(s);
  r.thickness_kind = static_cast<byte_t>(kind);
  r.thickness_source = static_cast<std::int16_t>(source1);
  r.thickness_source2 = static_cast<std::int16_t>(source2);
  if (kind == 0 || kind == 8) r.TH = thickness;
  if (kind != 0) {
    r.thickness_value = value;
    r.thickness_factor = factor;
  }
}

void set_conic(int s, double conic) {
  remove_curvature_pickup(s);
  surface_at(s).CC = conic;
}

void set_aperture_data(int s, int kind, int source, double radius) {
  surface_record& r = surface_at(s);
  r.aperture_kind = static_cast<byte_t>(kind);
  r.aperture_source = static_cast<std::int16_t>(source);
  r.AP = std::fabs(radius);
}

// Slot 160. While the command was generated its echo is silent and it sets the lens up
// itself; a refusal stays the result, the set-up does not replace it.
int surface_value_command() {
  int status;
  {
    quiet_when_generated quiet;
    status = dispatch(ccl_command);
  }
  const int setup = setup_unless_command_typed();
  return status != 0 ? status : setup;
}
