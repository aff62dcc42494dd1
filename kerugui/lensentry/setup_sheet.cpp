// The paraxial setup spreadsheet: how the aperture, the field and the conjugates of the
// lens are specified and what they amount to, each editable where the lens allows it, with
// the pupil sampling and apodisation of the spot diagram. The lens at opening is kept so
// that leaving the sheet without its edits gives it back exactly.
#include "lensentry/setup_sheet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "analysis/analysis.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/pickup_removal.h"
#include "paraxial/paraxial.h"
#include "textout/textout.h"

namespace {

using namespace paraxial_detail;

constexpr int lens_slot = -1544;
constexpr int skip_bit = 0x8000;
constexpr int topic = -1022;
constexpr int msg_prompt_opened = -2036, msg_title = -2037, msg_heading = -2038, msg_marker = -2163;
constexpr int divisions_list = 309, apodisation_list = 615;
constexpr int msg_not_zero = -3876;
// A value takes the width of the standard number style.
constexpr int label_width = 24, value_width = 11;
constexpr double pi = 3.14159265358979323846;

enum setup_cell : int {
  cell_ebr = 101,
  cell_object_na = 102,
  cell_image_na = 104,
  cell_fnumber = 105,
  cell_image_slope = 107,
  cell_object_height = 202,
  cell_image_height = 203,
  cell_field_angle = 204,
  cell_object_distance = 301,
  cell_image_distance = 302,
  cell_magnification = 303,
  cell_object_from_principal = 304,
  cell_image_from_principal = 305,
  cell_divisions = 401,
  cell_apodisation = 402,
  cell_apod_x = 403,
  cell_apod_y = 404,
};

// Closed only to be shown again: the lens slot stays as saved at the first opening.
byte_t keep_slot = 0;

bool object_at_infinity() { return std::fabs(surface_array[0].TH) > infinite_object; }
bool image_space_editable() { return !afocal_mode && std::fabs(axial_ray_slope) >= 1e-10; }
int last_surface() { return image_surface - 1; }

spot_settings_record* spot() { return spot_settings; }

double cell_value(int code) {
  const paraxial_setup_record& v = paraxial_setup_values;
  const spot_settings_record* s = spot();
  switch (code) {
    case cell_ebr: return v.entrance_beam;
    case cell_object_na: return v.object_aperture;
    case cell_image_na: return v.image_aperture;
    case cell_fnumber: return v.working_fnumber;
    case cell_image_slope: return v.image_slope;
    case cell_object_height: return v.object_size;
    case cell_image_height: return v.image_size;
    case cell_field_angle: return v.pupil_field_angle;
    case cell_object_distance: return v.object_distance;
    case cell_image_distance: return v.image_distance;
    case cell_magnification: return object_at_infinity() && !setup_afocal ? 0.0 : v.magnification;
    case cell_object_from_principal: return v.object_from_principal;
    case cell_image_from_principal: return v.image_from_principal;
    case cell_divisions: return s ? s->grid_divisions : 0.0;
    case cell_apod_x: return s ? s->apod_size_x : 0.0;
    case cell_apod_y: return s ? s->apod_size_y : 0.0;
    default: return 0.0;
  }
}

bool editable(int code) {
  switch (code) {
    case cell_object_na:
    case cell_object_height: return !object_at_infinity();
    case cell_image_na:
    case cell_fnumber:
    case cell_image_slope:
    case cell_image_height:
    case cell_image_distance:
    case cell_image_from_principal: return image_space_editable();
    case cell_field_angle: return object_at_infinity();
    case cell_magnification: return !setup_afocal && !afocal_mode;
    case cell_apod_x:
    case cell_apod_y: return spot() && spot()->apod_kind != 0;
    default: return true;
  }
}

// A label, its marker when the cell's quantity can be the specifying one, and the value.
void cell(int label, int code, int specified = -1) {
  print_padded(msg_lookup(label, nullptr), label_width, 0);
  if (specified == 1) msg_print(msg_marker);
  else print_blanks(2);
  begin_output_field(editable(code) ? code : (code | skip_bit), 0);
  print_number(cell_value(code));
}

void separator() { print_text(" |"); }
void empty_cell() { print_blanks(label_width + 2 + value_width); }

void print_setup_sheet() {
  set_spreadsheet_title(topic, msg_title);
  msg_print(msg_heading);
  print_text("\n");
  cell(-2039, cell_ebr, aperture_spec == 0);
  separator();
  cell(-2114, cell_field_angle, field_spec == 1);
  separator();
  cell(-2043, cell_object_distance);
  print_text("\n");
  cell(-2040, cell_object_na, aperture_spec == 1);
  separator();
  cell(-2042, cell_object_height, field_spec == 0);
  separator();
  cell(-2048, cell_object_from_principal);
  print_text("@\n");
  cell(-2102, cell_image_slope, aperture_spec == 2);
  separator();
  cell(-2046, cell_image_height, field_spec == 2);
  separator();
  cell(-2044, cell_image_distance);
  print_text("\n");
  cell(-2045, cell_image_na, aperture_spec == 3);
  separator();
  empty_cell();
  separator();
  cell(-2049, cell_image_from_principal);
  print_text("\n");
  cell(-2051, cell_fnumber, aperture_spec == 4);
  separator();
  empty_cell();
  separator();
  cell(-2047, cell_magnification);
  print_text("\n");
  cell(-2165, cell_divisions);
  print_text("\n");
  const int kind = spot() ? spot()->apod_kind : 0;
  print_padded(msg_lookup(-2166, nullptr), label_width, 0);
  print_blanks(2);
  begin_output_field(cell_apodisation, 0);
  print_padded(msg_lookup(kind == 1 ? -2169 : kind == 2 ? -2170 : -2171, nullptr), value_width, 0);
  separator();
  if (kind == 0) begin_output_field(skip_bit, 0);
  cell(kind == 2 ? -2172 : -2167, cell_apod_x);
  separator();
  if (kind == 0) begin_output_field(skip_bit, 0);
  cell(kind == 2 ? -2173 : -2168, cell_apod_y);
  print_text("@\n");
}

// Recomputes the values with the requested solves and prints the page when they are
// known; 0 or the status of the computation.
int draw_sheet(bool clear) {
  if (clear) clear_text_area(3, 1);
  const int status = compute_paraxial_setup();
  if (status == 0) print_setup_sheet();
  refresh_output_window();
  output_window = current_text_window;
  return status;
}

// The angle-type curvature solve and the thickness solve of the last surface give way to
// a typed image-space quantity.
void drop_last_solves(bool thickness_too) {
  remove_curvature_solve(last_surface());
  if (thickness_too) remove_thickness_solve(last_surface());
}

// The typed command whose refusals an aperture or field cell shares, 0 for none.
int command_of(int code) {
  switch (code) {
    case cell_ebr: return 480;
    case cell_object_na: return 481;
    case cell_image_slope: return 482;
    case cell_image_na: return 483;
    case cell_fnumber: return 484;
    case cell_field_angle: return 476;
    default: return 0;
  }
}

// The keyword that sets a spot-setting cell's value typed.
const char* spot_keyword(int code) { return code == cell_divisions ? "SDAD" : code == cell_apod_x ? "SDGX" : "SDGY"; }

// The thickness a distance cell puts into the lens (the object's or the last surface's), 0 for
// the other cells.
double thickness_set(int code, double v) {
  switch (code) {
    case cell_object_distance:
    case cell_image_distance: return v;
    case cell_object_from_principal: return v - paraxial_setup_values.front_principal;
    case cell_image_from_principal: return v - paraxial_setup_values.rear_principal;
    default: return 0;
  }
}

// A value the sheet cannot take, shown in a box as its typed command shows it: true when refused.
bool refused(int code, double v) {
  if (const int command = command_of(code)) return system_value_refused(command, v);
  const std::string typed = format_number(v, 2, 0);
  if (code == cell_object_distance && std::fabs(v) <= 1e-40) {
    sink::msg_box(msg_not_zero, {std::string(msg_lookup(-2043, nullptr)), typed});
    return true;
  }
  if (thickness_refused(thickness_set(code, v), true)) return true;
  return (code == cell_divisions || code == cell_apod_x || code == cell_apod_y) &&
         spot_value_refused(spot_keyword(code), v, true);
}

// A typed number into the lens; false when the spot diagram stays valid or the value is refused.
bool entered(int code, double v) {
  if (refused(code, v)) return false;
  surface_record& last = surface_array[last_surface()];
  const double n_last = paraxial_index[last_surface()];
  spot_settings_record* s = spot();
  switch (code) {
    case cell_ebr:
      ebr_setting = std::fabs(v) < 1e-40 ? 1.0 : std::fabs(v);
      aperture_spec = 0;
      return false;
    case cell_object_na: {
      const double n0 = index_after(0, current_wavelength);
      if (std::fabs(v) > n0) return false;
      object_na = std::fabs(v) > 0 ? std::fabs(v) : 0.05;
      aperture_spec = 1;
      return false;
    }
    case cell_image_na:
    case cell_fnumber:
    case cell_image_slope:
      if (std::fabs(v) <= 1e-40) return false;
      drop_last_solves(false);
      if (std::fabs(paraxial_setup_values.image_slope) <= 1e-40) return false;
      if (code == cell_image_na && std::fabs(v) <= std::fabs(n_last)) {
        image_na = std::fabs(v);
        aperture_spec = 3;
      } else if (code == cell_fnumber && std::fabs(v) >= 0.5 / std::fabs(n_last)) {
        f_number = std::fabs(v);
        aperture_spec = 4;
      } else if (code == cell_image_slope) {
        image_axial_slope = paraxial_setup_values.image_slope < 0 ? -std::fabs(v) : std::fabs(v);
        aperture_spec = 2;
      }
      return false;
    case cell_object_height:
      object_height = std::fabs(v) < 1e-40 ? -1e14 : v;
      field_spec = 0;
      return false;
    case cell_image_height:
      gaussian_image_height = std::fabs(v) < 1e-40 ? 1.0 : v;
      field_spec = 2;
      return false;
    case cell_field_angle: {
      const double t0 = surface_array[0].TH;
      field_angle = std::fabs(v) <= 1e-40 ? 9.999999999462034e-7
                                          : std::atan2(std::tan(v * pi / 180) * (entrance_pupil_distance + t0), t0);
      field_spec = 1;
      return false;
    }
    case cell_object_distance:
      if (std::fabs(v) <= 1e-40) return false;
      surface_array[0].TH = v;
      remove_thickness_solve(last_surface());
      remove_thickness_pickup(last_surface());
      setup_refocus = true;
      return false;
    case cell_image_distance:
      drop_last_solves(true);
      last.TH = v;
      paraxial_setup_values.image_distance = v;
      setup_image_distance_given = true;
      return false;
    case cell_magnification:
      drop_last_solves(true);
      paraxial_setup_values.magnification = v;
      setup_magnification_given = true;
      return false;
    case cell_object_from_principal:
      drop_last_solves(true);
      surface_array[0].TH = v - paraxial_setup_values.front_principal;
      setup_refocus = true;
      return false;
    case cell_image_from_principal:
      drop_last_solves(true);
      paraxial_setup_values.image_distance = v - paraxial_setup_values.rear_principal;
      last.TH = paraxial_setup_values.image_distance;
      setup_image_distance_given = true;
      return false;
    case cell_divisions:
    case cell_apod_x:
    case cell_apod_y:
      if (!s) return false;
      (code == cell_divisions ? s->grid_divisions : code == cell_apod_x ? s->apod_size_x : s->apod_size_y) = v;
      return true;
    default: return false;
  }
}

// The pupil sampling from its list, the current value preselected; the apodisation kind
// likewise. 0 or the status of a cancelled prompt.
int prompt_choice(int code) {
  spot_settings_record* s = spot();
  if (!s) return 0;
  const bool divisions = code == cell_divisions;
  const int list = divisions ? divisions_list : apodisation_list;
  ccl_load_argument_list(list);
  ccl_value current{};
  if (divisions) {
    for (int k = 0; k < ccl_list_count; ++k) {
      const char* text = ccl_list[k].text ? ccl_list[k].text : skip_item_key(ccl_list[k].name);
      if (!text || std::fabs(std::strtod(text, nullptr) - s->grid_divisions) > 1e-40) continue;
      current.type = ccl_type_double;
      current.value.d = s->grid_divisions;
      ccl_select_argument_choice(list, current);
      break;
    }
  } else {
    current.type = ccl_type_int;
    current.value.i = s->apod_kind;
    ccl_select_argument_choice(list, current);
  }
  ccl_value answer{};
  answer.type = divisions ? ccl_type_double : ccl_type_int;
  if (const int status = ccl_prompt_argument(list, answer); status != 0) return status;
  const double v = answer.type == ccl_type_int ? answer.value.i : answer.value.d;
  if (divisions) {
    if (std::fabs(v) > 0 && !spot_value_refused("SDAD", std::fabs(v), true)) s->grid_divisions = std::fabs(v);
  } else {
    s->apod_kind = static_cast<byte_t>(v);
  }
  return 0;
}

int shown() {
  current_wavelength = 0;
  if (!keep_slot) {
    if (const int status = lens_setup(); status != 0) {
      sink::msg_format(status, {setup_surface});
      request_level_action_109();
      return status_prepared;
    }
    save_lens_slot(lens_slot);
  }
  draw_sheet(false);
  ccl_flag_set(flag_setup_sheet_shown);
  return 0;
}

int closing(int sub_code) {
  if (sub_code == 1) {
    keep_slot = 1;
  } else {
    keep_slot = 0;
    restore_lens_slot(lens_slot, sub_code == -1 ? 1 : 0);
    ccl_flag_clear(flag_setup_sheet_shown);
  }
  free_paraxial_arrays();
  return 0;
}

}  // namespace

int setup_sheet_callback(cell_event_record& event) {
  int result = 0;
  bool spot_changed = false;
  switch (event.kind) {
    case cell_kind_shown: return shown();
    case cell_kind_cancel: return compare_lens_slot(lens_slot);
    case cell_kind_close: return closing(event.sub_code);
    case cell_kind_entered:
      if (event.value.p)
        std::snprintf(static_cast<char*>(event.value.p), entered_text.size(), "%s",
                      format_number(cell_value(event.field_code), 2, 0));
      return 0;
    case cell_kind_activated:
      if (event.field_code == cell_divisions || event.field_code == cell_apodisation) {
        if (const int status = prompt_choice(event.field_code); status != 0) return status;
        spot_changed = true;
      }
      break;
    case cell_kind_value:
      spot_changed = entered(event.field_code, event.value_type == 1 ? event.value.i : event.value.d);
      break;
    case cell_kind_text: {
      const int status = event.value.p ? ccl_execute_string(static_cast<const char*>(event.value.p), 1) : 0;
      if (status != 0 || ccl_change_mask == 0) return status;
      break;
    }
    default: break;
  }
  if (event.kind != cell_kind_text) {
    if (const int status = lens_setup(); status != 0) {
      sink::msg_format(status, {setup_surface});
      result = status_prepared;
    }
  }
  if (spot_changed) {
    ccl_flag_clear(flag_spot_diagram_valid);
    ccl_flag_clear(flag_spot_results_valid);
  }
  draw_sheet(true);
  if (cond_cbk != 0) return redraw_lens_and_notify(1, cond_cbk, event.field_code);
  return result;
}

int open_setup_sheet() {
  push_sheet_level(&setup_sheet_callback, 8, 0);
  mark_next_level();
  msg_prompt(msg_prompt_opened);
  return 0;
}
