#include "lensentry/surface_tables.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"

namespace {

constexpr int msg_row_ignored = -599;
constexpr int max_spline_points = 32767;

int refuse_entry() {
  sink::msg_format(msg_no_such_coefficient, {});
  return status_prepared;
}

// The wavelength a TN5<k> row starts with: its keyword reads as tn_ with the number 5k.
int continued_start(int number) {
  int power = 1;
  while (number / power >= 10) power *= 10;
  return number >= 5 && number / power == 5 ? number - 5 * power : -1;
}

}  // namespace

int transmission_command(int command) {
  const int s = current_surface;
  const int first_arg = command == cmd_tn5_continued ? 1 : 0;
  const int start = command == cmd_tn5_continued ? continued_start(argument_int(0)) : 0;
  // A lens file gives its wavelengths after the surfaces: the list fills the table's room.
  const int slots = std::max<int>(wavelength_capacity, num_wavelengths);
  if (start < 0 || start >= slots) return refuse_entry();
  surface_record& r = surface_at(s);
  if (!r.TN5) {
    r.TN5 = static_cast<double*>(std::calloc(static_cast<std::size_t>(slots), sizeof(double)));
    if (!r.TN5) return refuse(msg_special_data_no_memory, s);
    std::fill(r.TN5, r.TN5 + slots, 1.0);
  }
  if (!flag(flag_lens_echo_off)) sink::print_formatted(start > 0 ? "TN5%d" : "TN5", start);
  for (int w = start, i = first_arg; w < slots && arg_supplied(i); ++w, ++i) {
    r.TN5[w] = argument_double(i);
    if (!flag(flag_lens_echo_off)) print_real_field(r.TN5[w]);
  }
  if (!flag(flag_lens_echo_off)) sink::print_newline();
  indices_changed = 1;
  return 0;
}

int hologram_command(int command) {
  const int s = current_surface;
  if (s < 1) return refuse(msg_not_on_object_surface, s);
  surface_record& r = surface_at(s);
  if (!r.hologram_record) {
    r.hologram_record = static_cast<hologram_record*>(std::calloc(1, sizeof(hologram_record)));
    if (!r.hologram_record) return refuse(msg_special_data_no_memory, s);
    r.hologram_record->HOR = 1;
  }
  hologram_record& h = *r.hologram_record;
  switch (command) {
    case cmd_hv1: h.HV1 = argument_int(0) != 0 ? 1 : 0; break;
    case cmd_hv2: h.HV2 = argument_int(0) != 0 ? 1 : 0; break;
    case cmd_hor: h.HOR = argument_int(0); break;
    default: {
      double* const values[] = {&h.HWV, &h.HX1, &h.HY1, &h.HZ1, &h.HX2, &h.HY2, &h.HZ2};
      *values[command - cmd_hwv] = argument_double(0);
      echo_entry_real("%s ", command, argument_double(0));
      return 0;
    }
  }
  echo_entry_int("%s ", command, argument_int(0));
  return 0;
}

int spline_command(int command) {
  const int s = current_surface;
  if (s < 1) return refuse(msg_not_on_object_surface, s);
  surface_record& r = surface_at(s);
  if (command == cmd_spl) {
    const int last = argument_int(0);
    if (const int refused = refuse_outside(last, 1, max_spline_points - 1)) return refused;
    table_data_record* fresh = clone_table_data(last);
    if (!fresh) return refuse(msg_special_data_no_memory, s);
    if (const table_data_record* old = r.table_data; old && old->table_kind == fresh->table_kind) {
      const int kept = std::min(old->point_count, fresh->point_count);
      std::copy(old->abscissae, old->abscissae + kept, fresh->abscissae);
      std::copy(old->slopes, old->slopes + kept, fresh->slopes);
    }
    free_special_record(r.table_data);
    r.table_data = fresh;
    echo_entry_int("%s ", command, last);
    return 0;
  }
  table_data_record* t = r.table_data;
  const int point = argument_int(0);
  // A spline starts at the vertex: its first height is 0 by definition.
  if (!t || point < (command == cmd_sh ? 1 : 0) || point >= t->point_count) return refuse_entry();
  (command == cmd_sh ? t->abscissae : t->slopes)[point] = argument_double(1);
  t->table_changed = 1;
  if (!flag(flag_lens_echo_off)) {
    sink::print_formatted(command == cmd_sh ? "SH%d " : "SS%d ", point);
    print_real_line(argument_double(1));
  }
  return 0;
}

int ignored_row_command(int command) {
  static const char* const names[] = {"WIRS", "IDN", "SYMS", "ILLUM"};
  const char* name = command == cmd_last_ignored ? "CALLBACK" : names[command - cmd_first_ignored];
  print_message_line(msg_row_ignored, {name});
  return 0;
}
