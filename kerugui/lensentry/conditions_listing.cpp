// The conditions listing: one group of operating conditions (drawing, optimization, spot
// diagrams, general conditions or the system notes) as labelled values, two to a line.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "base/base.h"
#include "lensentry/entry_support.h"
#include "lensentry/listing.h"

namespace {

constexpr int msg_conditions = -1642, msg_none = -1643, msg_on = -1662, msg_off = -1663, msg_ray_sets = -1703;
constexpr int choice_descriptor = 1016;
constexpr int label_width = 26, value_width = 12;

// Blanks and "%3d" with the set, the field point as two numbers of eleven characters, "%3d"
// with the rays, the pupil's first, last and fixed coordinates, the fan's letter and "%3d"
// with the wavelength.
const column_layout ray_set_rows{"drawing ray sets",
                                 {{0, msg_ray_sets}},
                                 " {2,3}[ 0-9]{3} ",
                                 {{"SET", 7},
                                  {"FBY", 12},
                                  {"FBX", 11},
                                  {"RAYS", 5},
                                  {"FIRST", 12},
                                  {"LAST", 12},
                                  {"FIXED", 11},
                                  {"FAN", 3},
                                  {"WVL", 4}}};

// The labelled values of one line: each label padded, each value as wide as a number field,
// so that the second pair of every line starts in one column.
struct condition_line {
  int pairs = 0;

  void label(int message) {
    if (pairs > 0) sink::print_blanks(1);
    std::string text = sink::msg_text(message) ? sink::msg_text(message) : "";
    text.resize(std::max<std::size_t>(text.size(), label_width), ' ');
    sink::print_formatted("%s", text.c_str());
    ++pairs;
  }
  void real(int message, double value) {
    label(message);
    print_real_field(value);
  }
  void integer(int message, int value) {
    label(message);
    sink::print_formatted("%*d", value_width, value);
  }
  void text(int message, const char* value) {
    label(message);
    sink::print_formatted("%*s", value_width, value);
  }
  void choice(int message, int value_message) {
    const char* t = sink::msg_text(value_message);
    text(message, t ? t : "");
  }
  void on_off(int message, bool on) { choice(message, on ? msg_on : msg_off); }
  // The first pair of the line left empty.
  void skip() {
    sink::print_blanks(label_width + value_width);
    ++pairs;
  }
  void end() {
    sink::print_newline();
    pairs = 0;
  }
};

int pick(int value, std::initializer_list<std::pair<int, int>> cases, int otherwise) {
  for (const auto& [v, message] : cases) {
    if (v == value) return message;
  }
  return otherwise;
}

void list_drawing_conditions() {
  const drawing_conditions_record& d = *drawing_conditions;
  condition_line l;
  l.real(-1684, d.leading[0]);
  l.real(-1685, d.leading[1]);
  l.end();
  l.integer(-1686, d.values[1]);
  l.integer(-1687, d.values[0]);
  l.end();
  l.integer(-1773, d.after[2]);
  l.integer(-1774, d.after[3]);
  l.end();
  l.real(-1688, d.leading[2]);
  l.real(-1689, d.leading[3]);
  l.end();
  l.choice(-1690, pick(d.values[2], {{1, -1692}, {2, -1693}, {3, -1694}}, -1695));
  l.choice(-1691, pick(d.values[5], {{1, -1696}, {2, -1697}, {3, -1769}}, -1698));
  l.end();
  l.integer(-1699, d.values[3]);
  l.integer(-1700, d.values[4]);
  l.end();
  l.integer(-1701, d.values[6]);
  l.choice(-1753, pick(d.after[0], {{1, -1754}, {2, -1755}}, -1756));
  l.end();
  l.on_off(-1771, d.flags[0] != 0);
  l.on_off(-1772, d.flags[1] != 0);
  l.end();
  l.integer(-1943, d.more_flags[0]);
  l.integer(-1944, d.more_flags[1]);
  l.end();
  l.integer(-1945, d.more_flags[2]);
  l.label(-1946);
  sink::print_formatted("%6d", d.after[4]);
  l.end();
  l.choice(-1966, pick(d.after[1], {{0, -1967}, {1, -1968}}, -1969));
  l.end();
  if (d.values[6] < 1 || !d.ray_sets) return;
  print_column_headings(ray_set_rows);
  sink::print_newline();
  for (int k = 0; k < d.values[6] && k < d.ray_sets_allocated; ++k) {
    const drawing_ray_set& s = d.ray_sets[k];
    sink::print_blanks(d.values[6] >= 100 ? 3 : 2);
    sink::print_formatted("%3d", k + 1);
    if (d.values[6] < 100) sink::print_blanks(1);
    sink::print_blanks(1);
    sink::print_number(s.field_y);
    sink::print_blanks(1);
    sink::print_number(s.field_x);
    sink::print_blanks(2);
    sink::print_formatted("%3d", s.rays);
    sink::print_number(s.pupil_first);
    sink::print_blanks(1);
    sink::print_number(s.pupil_last);
    sink::print_blanks(1);
    sink::print_number(s.pupil_offset);
    sink::print_formatted("  %s", s.y_fan ? "Y" : "X");
    sink::print_blanks(s.wavelength >= 100 ? 2 : 1);
    sink::print_formatted("%3d", s.wavelength);
    sink::print_newline();
  }
}

void list_optimization_conditions() {
  const opt_conditions_record& o = *opt_conditions;
  condition_line l;
  const double reals[] = {o.damping,        o.initial_damping, o.damping_scale, o.derivative_increment,
                          o.penalty_weight, o.stop_change};
  for (int i = 0; i < 6; ++i) {
    l.real(-1711 - i, reals[i]);
    if (i % 2 == 1) l.end();
  }
  l.on_off(-1718, o.auto_steps != 0);
  l.on_off(-1795, o.derivative_scaling != 0);
  l.end();
  l.choice(-1916, o.plain_sum ? -1918 : -1917);
  l.end();
  l.label(-1722);
  sink::print_formatted(" %10s\n", o.operand_procedure);
  l.pairs = 0;
  for (int i = 0; i < 4; ++i) {
    l.real(-1833 - i, o.thickness_bounds[i]);
    if (i % 2 == 1) l.end();
  }
}

void list_spot_settings() {
  const spot_settings_record& s = *spot_settings;
  condition_line l;
  const int pattern = s.apod_kind;
  l.real(-1704, s.grid_divisions);
  l.choice(-1959, pick(pattern, {{1, -1960}, {2, -1961}}, -1962));
  l.end();
  l.real(pattern == 2 ? -1957 : -1706, s.apod_size_x);
  sink::msg_print(pattern == 2 ? -1958 : -1707);
  print_real_field(s.apod_size_y);
  l.end();
  l.on_off(-1708, s.polychromatic != 0);
  l.real(-1705, s.mtf_pv_limit);
  l.end();
  l.on_off(-1915, s.sdsa != 0);
  l.real(-1798, s.mtf_frequency);
  l.end();
}

const char* unit_name() {
  static char value[32];
  if (lens_unit_mm == 0.001) return "@vm";
  if (lens_unit_mm == 1) return "mm";
  if (lens_unit_mm == 10) return "cm";
  if (lens_unit_mm == 25.4) return "in";
  std::snprintf(value, sizeof value, "%g", lens_unit_mm);
  return value;
}

void list_operating_conditions() {
  condition_line l;
  if (current_configuration > 1) {
    print_config_note();
    sink::print_newline();
  }
  l.integer(-1655, image_surface);
  l.integer(-1656, stop_surface);
  l.end();
  l.choice(-1657, afocal_mode ? -1658 : -1659);
  l.integer(-1670, reference_surface);
  l.end();
  l.choice(-1666, pick(cond_amo, {{0, -1667}, {1, -1668}}, -1669));
  l.choice(-1877, !aperture_check ? -1878 : cond_grck ? -1879 : -1880);
  l.end();
  l.integer(-1677, global_coord_surface);
  l.text(-1661, lens_designer);
  l.end();
  l.label(-1660);
  // Blanks apart from the name: the blank notation would swallow a unit's leading digits.
  sink::print_blanks(10);
  sink::print_formatted("%s", unit_name());
  l.end();
  l.text(-1750, ccl_host.program_title.c_str());
  l.end();
  l.choice(-1757, pick(ref_sphere_mode, {{0, -1758}, {2, -1759}}, -1760));
  l.on_off(-1665, opd_in_waves != 0);
  l.end();
  l.integer(-1675, current_configuration);
  l.on_off(-1676, cond_gprt != 0);
  l.end();
  l.skip();
  l.text(-1864, cond_zrxr ? "X" : "Y");
  l.end();
  l.choice(-1870, pick(ray_aim_mode, {{0, -1871}, {1, -1872}, {2, -1873}, {3, -1874}, {4, -1875}, {5, -1876}}, -1872));
  l.real(-1832, extended_aperture_angle);
  l.end();
  l.real(-1766, cond_sasd);
  l.choice(-1672, cond_epxy ? -1837 : -1838);
  l.end();
  l.on_off(-1831, cond_htnu != 0);
  l.integer(-1867, cond_fanr);
  l.end();
  l.skip();
  l.choice(-1940, cond_evza == 1 ? -1941 : -1942);
  l.end();
  l.real(-1776, lens_temperature);
  l.real(-1777, air_pressure);
  l.end();
  // TANC is on in a new lens: its stored state 0 is "on".
  l.on_off(-1970, cond_tanc == 0);
  l.end();
}

void list_system_notes() {
  bool any = false;
  for (int k = 0; k < system_note_count; ++k) {
    if (system_notes[k][0] == '\0') continue;
    sink::print_formatted("%d: %s\n", k + 1, system_notes[k]);
    any = true;
  }
  if (!any) print_message_line(msg_none);
}

// The name of the chosen item of the choice list, in capitals.
std::string choice_name(int choice) {
  ccl_load_argument_list(choice_descriptor);
  for (int i = 0; i < ccl_list_count; ++i) {
    const ccl_list_item& item = ccl_list[i];
    const char* value = item.text ? item.text : item.name;
    if (value && item.name && std::atoi(value) == choice) {
      std::string name = item.name;
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return name;
    }
  }
  return {};
}

}  // namespace

void list_condition_group(int choice) {
  sink::msg_print(msg_conditions);
  sink::print_formatted("%s\n", choice_name(choice).c_str());
  switch (choice) {
    case 0:
      if (drawing_conditions) list_drawing_conditions();
      else print_message_line(msg_none);
      break;
    case 3:
      if (opt_conditions) list_optimization_conditions();
      else print_message_line(msg_none);
      break;
    case 4:
      if (spot_settings) list_spot_settings();
      else print_message_line(msg_none);
      break;
    case 6: list_operating_conditions(); break;
    case 7: list_system_notes(); break;
    default: break;
  }
}

// Slot 123.
int conditions_listing_command() {
  list_condition_group(argument_int(0));
  return 0;
}
