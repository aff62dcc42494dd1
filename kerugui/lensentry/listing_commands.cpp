// The listing commands that combine tables: the listing chosen from the lens menus, the
// special-data listing, the wavelength command and the whole-lens listing of LEN.

#include <algorithm>
#include <cstddef>
#include <span>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_support.h"
#include "lensentry/listing.h"
#include "textout/textout.h"

namespace {

constexpr int msg_wavelengths = -1605, msg_wavelength_columns = -1606, msg_wavelength_label = -1607,
              msg_wavelength_range = -1641, msg_current_wavelength = -1845;
constexpr int block = 6;
constexpr int setup_listing_slot = 132;

// A wavelength's label keeps the width of a value field: two more blanks before a number of
// one digit, which it shows twice.
int label_blanks(int number) { return number < 10 ? 2 : 0; }

// The wavelength table, six wavelengths to a block: " %3d" the current wavelength's number,
// then the block's wavelengths, each a blank and eleven characters under its label, and
// under them the weights. The later blocks have no current number: their lines start with
// four blanks.
const column_layout first_wavelengths{
    "wavelengths",
    {{0, msg_wavelength_columns}, {.message = msg_wavelength_label, .blanks_for = &label_blanks}},
    " {1,3}\\d{1,3} ",
    {{0, {{"CUR", 4}, {"WV1/WW1", 12}, {"WV%d/WW%d", 12}}}, {4, {{"WV1/WW1", 12}, {"WV%d/WW%d", 12}}}},
    block,
    1};
const column_layout later_wavelengths{"wavelengths",
                                      {{4}, {.message = msg_wavelength_label, .blanks_for = &label_blanks}},
                                      " {4} *\\d",
                                      {{4, {{"WV%d/WW%d", 12}}}, {4, {{"WV%d/WW%d", 12}}}},
                                      block,
                                      0,
                                      &max_wavelength_count};

enum listing_code : int {
  code_surface_data = 700,
  code_special = 701,
  code_solves = 702,
  code_pickups = 703,
  code_apertures = 704,
  code_indices = 707,
  code_full = 710,
  code_tn5 = 711,
};

void block_values(int first, int last, bool weights) {
  for (int w = first; w <= last; ++w)
    print_real_field(weights ? wavelength_table[w].weight : wavelength_table[w].wavelength);
  sink::print_newline();
}

// The table of one special-data listing: the summary collected, then the detail tables.
void list_special_range(int first, int last) { list_special_tables(scan_special_data(1, first, last), first, last); }

// The single table a listing code (and sub-code) stands for; 0 when none.
int listing_of(int code, int sub_code) {
  switch (code) {
    case code_surface_data: return surface_data_command();
    case code_solves: return cmd_list_solves;
    case code_pickups: return cmd_list_pickups;
    case code_apertures: return cmd_list_apertures;
    case code_indices: return cmd_list_indices;
    case code_tn5: return cmd_list_tn5;
    case code_special: break;
    default: return 0;
  }
  switch (sub_code) {
    case 720: return cmd_list_conics;
    case 721: return cmd_list_aspheres;
    case 723: return cmd_list_coordinates;
    case 726: return cmd_list_gradients;
    case 727: return cmd_list_options;
    case 729: return cmd_list_notes;
    case 734: return cmd_list_polygons;
    case 736: return cmd_list_pfl;
    default: return 0;
  }
}

bool any_system_note() {
  for (const auto& note : system_notes) {
    if (note[0] != '\0') return true;
  }
  return false;
}

void list_full(int first, int last) {
  list_surface_data(surface_data_command(), first, last);
  list_special_range(first, last);
  list_surface_data(cmd_list_solves, first, last);
  list_surface_data(cmd_list_pickups, first, last);
  list_surface_data(cmd_list_apertures, first, last);
  list_wavelength_table();
  list_surface_data(cmd_list_indices, first, last);
  list_surface_data(cmd_list_tn5, first, last);
  if (any_system_note()) list_condition_group(7);
}

}  // namespace

void list_wavelength_table() {
  listing_heading(msg_wavelengths);
  const int n = num_wavelengths;
  for (int first = 0; first < n; first += block) {
    const int last = std::min(n, first + block) - 1;
    if (first == 0) {
      print_column_headings(first_wavelengths, 0, last + 1);
      sink::print_newline();
      sink::print_formatted(" %3d", current_wavelength + 1);
    } else {
      sink::print_newline();
      print_column_headings(later_wavelengths, first, last - first + 1);
      sink::print_newline();
      sink::print_blanks(4);
    }
    block_values(first, last, false);
    sink::print_blanks(4);
    block_values(first, last, true);
  }
}

// Slot 121: WL n makes wavelength n current; WL alone lists the wavelengths.
int wavelength_command() {
  if (!arg_is_int(0) || !arg_supplied(0)) {
    list_wavelength_table();
    return 0;
  }
  const int n = argument_int(0);
  // Only the lens's own wavelengths can be current: 0 and below are refused as numbers
  // beyond the count are.
  if (n < 1 || n > num_wavelengths) {
    sink::msg_format(msg_wavelength_range, {num_wavelengths, num_wavelengths});
    return status_prepared;
  }
  print_message_line(msg_current_wavelength, {n, num_wavelengths});
  current_wavelength = n - 1;
  for (int f : {flag_chief_ray_valid, flag_spot_diagram_valid, flag_spot_results_valid, flag_spot_store_valid})
    ccl_flag_clear(f);
  return 0;
}

// Slot 122: the special-data summary of a range, in mode 1 with the detail tables.
int list_surfaces_command() {
  const int mode = argument_int(0);
  int first = 0, last = 0;
  surface_range_args(1, 2, first, last);
  const special_tables found = scan_special_data(mode == 0 ? 0 : 1, first, last);
  if (mode != 0) list_special_tables(found, first, last);
  return 0;
}

// Slot 124: the listing chosen from the lens menus, submitted as the plain listing command.
int lens_listing_command() {
  const int code = argument_int(0);
  const int sub_code = argument_int(1);
  if (ccl_nargs < 2) return 0;
  // The listing's own arguments follow the two codes.
  const int count = ccl_nargs - 2;
  return ccl_call_builtin(ccl_command, std::span(ccl_args + 2, static_cast<std::size_t>(count)), [=] {
    if (argument_int(0) != 0) {
      if (ccl_value* a = builtin_argument_mut(1)) *a = ccl_value{{.i = 0}, ccl_type_int};
      if (ccl_value* a = builtin_argument_mut(2)) *a = ccl_value{{.i = image_surface}, ccl_type_int};
    }
    int first = 0, last = 0;
    surface_range_args(1, 2, first, last);
    if (code == code_full) {
      list_full(first, last);
    } else if (code == code_special && sub_code == 710) {
      list_special_range(first, last);
    } else if (const int table = listing_of(code, sub_code)) {
      list_surface_data(table, first, last);
      ccl_command = table;
      ccl_nargs = std::min(count, 3);
      submit_current_command();
    }
    return 0;
  });
}

int list_whole_lens() {
  list_surface_data(cmd_list_radii, 0, image_surface);
  list_special_range(0, image_surface);
  if (ccl_builtin_table[setup_listing_slot]) ccl_builtin_table[setup_listing_slot]();
  list_surface_data(cmd_list_solves, 0, image_surface);
  list_surface_data(cmd_list_pickups, 0, image_surface);
  list_surface_data(cmd_list_apertures, 0, image_surface);
  list_wavelength_table();
  list_surface_data(cmd_list_indices, 0, image_surface);
  return 0;
}
