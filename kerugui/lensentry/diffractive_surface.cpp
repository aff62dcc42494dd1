#include "lensentry/diffractive_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"

namespace {

enum command_number : int {
  cmd_doe = 903,
  cmd_zoe = 904,
  cmd_dwv = 905,
  cmd_df = 906,
  cmd_zr = 907,
  cmd_zrt = 908,
  cmd_zrw = 909
};

constexpr int max_terms = 32767;
constexpr int kind_zone_plate = 4;

int refuse_no_coefficient() {
  sink::msg_format(msg_no_such_coefficient, {});
  return status_prepared;
}

// The largest order m whose x-y terms, m (m + 3) / 2 of them, number at most count - 1.
int xy_order(int count) { return int(std::floor((std::sqrt(8.0 * (count - 1) + 9.0) - 3.0) / 2.0)); }

int create(surface_record& r, int command) {
  const int kind = argument_int(0), number = argument_int(1);
  const bool zone_plate = command == cmd_zoe;
  if (zone_plate ? kind < 4 || kind > 5 : kind < 0 || kind > 3)
    return refuse_outside(kind, zone_plate ? 4 : 0, zone_plate ? 5 : 3);
  if (const int refused = refuse_outside(number, 0, 2 * max_terms - 2)) return refused;
  const int terms = diffractive_terms_for_number(kind, number);
  if (const int refused = refuse_outside(terms, 1, max_terms)) return refused;
  diffractive_record* old = r.diffractive_record;
  diffractive_record* fresh = alloc_diffractive_record(terms, terms, nullptr);
  if (!fresh) {
    sink::msg_format(msg_special_data_no_memory, {});
    return status_prepared;
  }
  std::fill(fresh->working, fresh->working + 2 * terms, 0.0);
  fresh->doe_kind = static_cast<byte_t>(kind);
  fresh->use_design_wavelength = 1;
  if (old && old->doe_kind == kind && old->doe_pickup_source <= 0) {
    std::copy(old->nominal, old->nominal + std::min<int>(terms, old->nominal_count), fresh->nominal);
    fresh->DWV = old->DWV;
    fresh->doe_option = old->doe_option;
    fresh->use_design_wavelength = old->use_design_wavelength;
  }
  fresh->changed = 1;
  free_special_record(old);
  r.diffractive_record = fresh;
  item_dimensions_stale = 1;
  if (!flag(flag_lens_echo_off)) {
    static const char* const words[] = {"DFR", "DFX", "DRA", "DXA", "ZRR", "ZRX"};
    sink::print_formatted("%s %s  %d\n", zone_plate ? "ZOE" : "DOE", words[kind], number);
  }
  return 0;
}

// DWV, DF<i>, ZR<i>, ZRT and ZRW change the surface's own record.
int change(diffractive_record& d, int command) {
  const bool zone_plate = d.doe_kind >= kind_zone_plate;
  if (command == cmd_df || command == cmd_zr) {
    const int i = argument_int(0);
    if (zone_plate != (command == cmd_zr) || i < 0 || i >= d.nominal_count) {
      return refuse_no_coefficient();
    }
    d.nominal[i] = argument_double(1);
    d.changed = 1;
    if (!flag(flag_lens_echo_off)) {
      sink::print_formatted(command == cmd_df ? "DF%d  " : "ZR%d  ", i);
      print_real_line(d.nominal[i]);
    }
    return 0;
  }
  if (command == cmd_dwv) {
    d.DWV = argument_double(0);
    d.changed = 1;
    echo_entry_real("%s ", command, d.DWV);
    return 0;
  }
  if (!zone_plate) {
    return refuse_no_coefficient();
  }
  const byte_t on = argument_int(0) != 0 ? 1 : 0;
  (command == cmd_zrt ? d.doe_option : d.use_design_wavelength) = on;
  if (!flag(flag_lens_echo_off)) sink::print_formatted(command == cmd_zrt ? "ZRT %s\n" : "ZRW %s\n", on ? "On" : "Off");
  return 0;
}

}  // namespace

int diffractive_size_number(const diffractive_record& d) {
  const int n = d.nominal_count;
  switch (d.doe_kind) {
    case 0: return 2 * (n - 1);
    case 1:
    case 3: return xy_order(n);
    case 2:
    case 4:
    case 5: return n - 1;
    default: return -1;
  }
}

int diffractive_terms_for_number(int kind, int number) {
  const long m = std::max(number, 0);
  switch (kind) {
    case 0: return int(m / 2 + 1);
    case 1:
    case 3: return int(std::min<long>(m * (m + 3) / 2 + 1, max_terms + 1L));
    default: return int(m + 1);
  }
}

int diffractive_row_command() {
  const int s = current_surface;
  if (s < 1) return refuse(msg_not_on_object_surface, s);
  int status = 0;
  {
    quiet_when_generated quiet;
    surface_record& r = surface_at(s);
    if (ccl_command == cmd_doe || ccl_command == cmd_zoe) {
      status = create(r, ccl_command);
    } else if (!r.diffractive_record || r.diffractive_record->doe_pickup_source > 0) {
      return refuse_no_coefficient();
    } else {
      status = change(*r.diffractive_record, ccl_command);
    }
  }
  return status == 0 ? setup_unless_command_typed() : status;
}
