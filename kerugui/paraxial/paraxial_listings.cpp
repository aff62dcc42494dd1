// The paraxial ray-trace and aberration listings the user types (commands 347-354) and the
// two general commands that choose one of them and keep the chosen command in the history.
#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "paraxial/paraxial.h"
#include "paraxial/paraxial_builtins.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr int cmd_ray_trace = 347, cmd_constants = 348, cmd_colour = 349, cmd_paraxial_value = 355;

// "%3d " with the surface ("SUM" on the totals) and a real field (a blank and eleven
// characters) per value. The fifth-order listings print each surface in two rows of
// different coefficients, one over the other, so their headings take a second line; the
// intrinsic and induced listing marks its rows "INT" and "IND" after the surface.
constexpr std::string_view trace_row_start = "( {0,2}\\d{1,3}|SUM|   ) ";
std::vector<layout_column> value_columns(std::initializer_list<std::string_view> names, int first_width) {
  std::vector<layout_column> columns{{"SRF", first_width}};
  for (std::string_view name : names) columns.push_back({name, 12});
  return columns;
}
const column_layout ray_trace_rows{
    "paraxial ray trace", {{0, -2010}}, trace_row_start, value_columns({"PY", "PU", "PI", "PYC", "PUC", "PIC"}, 4)};
const column_layout x_ray_trace_rows{"paraxial ray trace, x section",
                                     {{0, -2123}},
                                     trace_row_start,
                                     value_columns({"PX", "PUX", "PIX", "PXC", "PUXC", "PIXC"}, 4)};
const column_layout colour_rows{
    "first-order colour", {{0, -2011}}, trace_row_start, value_columns({"PAC", "SAC", "PLC", "SLC"}, 4)};
const column_layout third_order_rows{"third-order aberrations",
                                     {{0, -2012}},
                                     trace_row_start,
                                     value_columns({"SA3", "CMA3", "AST3", "PTZ3", "DIS3"}, 4)};
const column_layout pupil_rows{
    "pupil aberrations", {{0, -2021}}, trace_row_start, value_columns({"PSA3", "PCMA3", "PAST3", "PDIS3"}, 4)};
const column_layout fifth_order_rows{
    "fifth-order aberrations",
    {{0, -2013, 0, true}, {0, -2190}},
    trace_row_start,
    value_columns({"T1 T9", "T2 T10+T3", "T3 T11", "T4/2+T5 T4/2", "T6 5T7+T8", "T7+T8 T12"}, 4)};
const column_layout fifth_order_parts_rows{
    "fifth-order intrinsic and induced aberrations",
    {{0, -2155, 0, true}, {0, -2191}},
    trace_row_start,
    value_columns({"T1 T9", "T2 T10+T3", "T3 T11", "T4/2+T5 T4/2", "T6 5T7+T8", "T7+T8 T12"}, 7)};
const column_layout oblique_rows{"fifth-order oblique aberrations",
                                 {{0, -2014}},
                                 trace_row_start,
                                 value_columns({"T1", "T2", "T7", "T8", "T12", "T13"}, 4)};

struct listing_kind_entry {
  int command, kind, title;
  const column_layout* rows;
};
const listing_kind_entry listing_kinds[] = {
    {347, 1, -2005, &ray_trace_rows}, {349, 2, -2006, &colour_rows},      {350, 3, -2007, &third_order_rows},
    {351, 4, -2020, &pupil_rows},     {352, 6, -2008, &fifth_order_rows}, {353, 5, -2008, &fifth_order_parts_rows},
    {354, 7, -2009, &oblique_rows},
};

paraxial_trace_record& st = paraxial_trace_state;

// A start factor of the x section: 1 when not above 0.
double start_factor(double value) { return value > 0 ? value : 1.0; }

// Moves the arguments from..from+count-1 to the front and makes them the whole list.
void shift_arguments(int from, int count) {
  for (int k = 0; k < count; ++k) ccl_args[k] = from + k < ccl_nargs ? ccl_args[from + k] : nullptr;
  ccl_nargs = count;
}

}  // namespace

int check_listing_range(int first, int last) {
  if (int r = refuse_outside(first, 0, image_surface)) return r;
  return refuse_outside(last, 0, image_surface);
}

// A number outside 1 to the count (0, or one above the count) keeps the current wavelength.
wavelength_for_command::wavelength_for_command(int number) : saved_(current_wavelength) {
  if (number >= 1 && number <= num_wavelengths) current_wavelength = number - 1;
}

wavelength_for_command::~wavelength_for_command() { current_wavelength = saved_; }

int paraxial_trace_listing() {
  bring_lens_up_to_date();
  const listing_kind_entry* entry = nullptr;
  for (const auto& e : listing_kinds)
    if (e.command == ccl_command) entry = &e;
  if (!entry) return 0;
  const bool ray_trace = entry->command == cmd_ray_trace;
  const bool all = argument_int(0) != 0;
  int first = argument_int(1), last = argument_int(2);
  const bool x_section = ray_trace && argument_int(3) != 0;
  const int wavelength_number = ray_trace ? argument_int(6) : entry->command == cmd_colour ? 0 : argument_int(3);
  if (!all) {
    if (int r = check_listing_range(first, last)) return r;
  }

  const int lowest = ray_trace ? 0 : 1;
  if (all) {
    first = lowest;
    last = image_surface;
  } else if (first != 0) {
    last = std::max(last, first);
  } else if (last != 0) {
    first = lowest;
  } else {
    first = last = image_surface;
  }

  st.listing_kind = entry->kind;
  sink::msg_print(entry->title);
  st.axial_start_factor = st.chief_start_factor = 1;
  if (x_section) {
    st.axial_start_factor = start_factor(argument_double(4));
    st.chief_start_factor = start_factor(argument_double(5));
    sink::msg_print(msg_x_section);
  }
  const wavelength_for_command wavelength(wavelength_number);
  if (current_wavelength != 0) sink::print_formatted(" (WAVELENGTH %d)", current_wavelength + 1);
  sink::print_newline();
  if (x_section) {
    sink::msg_print(msg_axial_factor);
    print_real_field(st.axial_start_factor);
    sink::msg_print(msg_chief_factor);
    print_real_line(st.chief_start_factor);
  }
  print_config_note();
  print_column_headings(x_section ? x_ray_trace_rows : *entry->rows);
  sink::print_newline();
  st.print_enabled = 1;
  st.print_first_surface = first;
  st.print_last_surface = last;
  st.trace_wavelength = current_wavelength;
  paraxial_trace(x_section);
  print_special_data_warning();
  return 0;
}

int paraxial_constants_command() {
  bring_lens_up_to_date();
  if (ccl_command == cmd_paraxial_value) return paraxial_value_function();
  const bool x_section = argument_int(0) != 0;
  const int wavelength_number = argument_int(3);
  st.axial_start_factor = x_section ? start_factor(argument_double(1)) : 1.0;
  st.chief_start_factor = x_section ? start_factor(argument_double(2)) : 1.0;
  const wavelength_for_command wavelength(wavelength_number);
  paraxial_constants(true, x_section, nullptr);
  print_special_data_warning();
  return 0;
}

int paraxial_listing_command() {
  const int selector = argument_int(0);
  int status = 0;
  if (selector == 1) {
    shift_arguments(1, 7);
    ccl_command = cmd_ray_trace;
    status = paraxial_trace_listing();
  } else if (selector == 0) {
    shift_arguments(4, 4);
    ccl_command = cmd_constants;
    status = paraxial_constants_command();
  }
  submit_current_command();
  return status;
}

int aberration_listing_command() {
  static constexpr int commands[] = {349, 350, 351, 354, 352, 353};
  const int kind = argument_int(0);
  if (kind < 0 || kind > 5) return refuse_outside(kind, 0, 5);
  shift_arguments(1, kind == 0 ? 3 : 4);
  ccl_command = commands[kind];
  submit_current_command();
  return paraxial_trace_listing();
}
