// The listing loop: the range of surfaces, the listing state each row writer reads, and the
// table of listing commands with their row writers.

#include <algorithm>

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "base/base.h"
#include "lensentry/entry_support.h"
#include "lensentry/listing.h"
#include "raytrace/raytrace.h"

int listing_first_row = 1;
int listing_empty = 1;
int listing_surface = 0;
int listing_last = 0;
surface_record* listing_record = nullptr;
int listing_command = cmd_list_radii;

namespace {

int row_owner = -1;  // the surface whose first row has been started

using row_writer = void (*)();

row_writer writer_of(int command) {
  switch (command) {
    case cmd_list_curvatures:
    case cmd_list_radii: return &surface_data_row;
    case cmd_list_pickups: return &pickup_rows;
    case cmd_list_solves: return &solve_row;
    case cmd_list_apertures: return &aperture_row;
    case cmd_list_summary: return &special_summary_row;
    case cmd_list_conics: return &conic_row;
    case cmd_list_aspheres: return &asphere_rows;
    case cmd_list_coordinates: return &coordinate_rows;
    case cmd_list_polygons: return &polygon_rows;
    case cmd_list_pfl: return &pfl_row;
    case cmd_list_gradients: return &gradient_rows;
    case cmd_list_notes: return &note_row;
    case cmd_list_options: return &option_rows;
    case cmd_list_indices: return &index_row;
    case cmd_list_tn5: return &tn5_row;
    default: return nullptr;
  }
}

}  // namespace

void surface_range_args(int i, int j, int& first, int& last) {
  if (arg_is_int(i) && arg_is_int(j) && arg_supplied(i) && arg_supplied(j)) {
    first = argument_int(i);
    last = std::max(argument_int(i), argument_int(j));
  } else {
    first = 0;
    last = image_surface;
  }
}

void listing_heading(int message, bool config_note) {
  print_message_line(message);
  if (config_note && current_configuration > 1) {
    print_config_note();
    sink::print_newline();
  }
}

void start_surface_row() {
  if (row_owner == listing_surface) {
    sink::print_blanks(6);
  } else {
    sink::print_formatted("%3d   ", listing_surface);
    row_owner = listing_surface;
  }
  listing_empty = 0;
}

void none_at_end(int message) {
  if (listing_last && listing_empty) print_message_line(message);
}

void print_listing_value(double value) { print_real_field(value); }

int list_surface_data(int command, int first, int last) {
  const row_writer writer = writer_of(command);
  if (!writer) return 0;
  bring_lens_up_to_date();
  first = std::clamp(first, 0, image_surface);
  last = std::clamp(last, first, image_surface);
  if (command == cmd_list_curvatures || command == cmd_list_radii) listing_command = command;
  if (command == cmd_list_apertures) reset_special_aperture_listing();
  listing_first_row = 1;
  listing_empty = 1;
  row_owner = -1;
  for (int s = first; s <= last; ++s) {
    listing_surface = s;
    listing_last = s == last;
    listing_record = &surface_at(s);
    writer();
    listing_first_row = 0;
  }
  return 0;
}

// Slot 120: the command's own number says which table.
int surface_listing_command() {
  if (argument_int(0) != 0) {
    if (ccl_value* a = builtin_argument_mut(1)) *a = ccl_value{{.i = 0}, ccl_type_int};
    if (ccl_value* a = builtin_argument_mut(2)) *a = ccl_value{{.i = image_surface}, ccl_type_int};
  }
  int first = 0, last = 0;
  surface_range_args(1, 2, first, last);
  return list_surface_data(ccl_command, first, last);
}

int surface_data_command() { return pref_bool(pref_spreadsheet_curvature_mode) ? cmd_list_curvatures : cmd_list_radii; }

void list_special_tables(const special_tables& found, int first, int last) {
  const struct {
    bool special_tables::*wanted;
    int command;
  } order[] = {
      {&special_tables::notes, cmd_list_notes},
      {&special_tables::conics, cmd_list_conics},
      {&special_tables::aspheres, cmd_list_aspheres},
      {&special_tables::coordinates, cmd_list_coordinates},
      {&special_tables::gradients, cmd_list_gradients},
      {&special_tables::options, cmd_list_options},
      {&special_tables::pfl, cmd_list_pfl},
      {&special_tables::polygons, cmd_list_polygons},
  };
  for (const auto& o : order) {
    if (found.*(o.wanted)) list_surface_data(o.command, first, last);
  }
}
