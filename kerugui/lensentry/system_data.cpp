// System data: units, object and field, temperature and pressure, the five ways of giving the
// aperture, the stop, reference, image and global surfaces, modes, title, designer and notes.

#include <cmath>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/pickup_removal.h"
#include "textout/textout.h"

namespace {

enum command_number : int {
  cmd_ast = 471,
  cmd_uni = 474,
  cmd_obh = 475,
  cmd_ang = 476,
  cmd_gih = 477,
  cmd_tem = 478,
  cmd_pre = 479,
  cmd_ebr = 480,
  cmd_nao = 481,
  cmd_puk = 482,
  cmd_nap = 483,
  cmd_fno = 484,
  cmd_rfs = 485,
  cmd_image_surface = 486,
  cmd_gcs = 487,
  cmd_amo = 488,
  cmd_afo = 489,
  cmd_cbk = 490,
  cmd_title = 491,
  cmd_des = 492,
  cmd_sno = 493,
};

constexpr int msg_nao_zero = -663, msg_nap_bound = -1367, msg_nap_zero = -1368;
constexpr int msg_puk_zero = -1369, msg_fno_bound = -1370, msg_fno_zero = -1371;
constexpr int msg_confirm_temperature = -491;
constexpr int msg_ebr_zero = -3997, msg_negative_pressure = -3998, msg_field_angle_bound = -3999;
constexpr int msg_unit_not_positive = -3916, msg_below_absolute_zero = -3914;
constexpr double absolute_zero = -273.15;
constexpr double right_angle = 90;
constexpr double tiny = 1e-40;
constexpr double degree = 0.017453292519943295;
constexpr double zero_field_angle = 9.999999999462034e-07;
constexpr double zero_field_echo = 5.729577951e-05;

double first_index(int s) {
  if (s < 0 || s > image_surface) return 1.0;
  const double* n = surface_at(s).index_after;
  return n && n[0] != 0 ? n[0] : 1.0;
}

bool near(double a, double b) { return std::fabs(a - b) <= tiny; }

void echo_unit(double v) {
  print_entry_label("%s ", cmd_uni);
  if (near(v, 1)) sink::print_formatted("\\10%s\n", "mm");
  else if (near(v, 10)) sink::print_formatted("\\10%s\n", "cm");
  else if (near(v, 25.4)) sink::print_formatted("\\10%s\n", "in");
  else if (near(v, 0.001)) sink::print_formatted("\\10%s\n", "@vm");
  else if (near(v, 1000)) sink::print_formatted("\\11%c\n", 'm');
  else print_real_line(v);
}

bool refuse(int message, message_args args) {
  sink::msg_box(message, args);
  return true;
}

// A value the command refuses, shown in a box before anything changes: true when refused. A
// negative beam radius, NA or f-number is taken as its size by the set-up and so stands.
// While a lens is being entered its media are not known yet: the NA and f-number have no
// bound but zero.
bool refused_value(int command, double v) {
  if (value_not_finite_refused(entry_keyword(command), v, true)) return true;
  const bool entering = flag(flag_lens_entry_open);
  switch (command) {
    // A unit of 0 mm or less scales every length of the lens to nothing or turns it over.
    case cmd_uni: return !(v > 0) && refuse(msg_unit_not_positive, {refused_value_text(v)});
    case cmd_ebr: return std::fabs(v) <= tiny && refuse(msg_ebr_zero, {});
    case cmd_pre: return v < 0 && refuse(msg_negative_pressure, {refused_value_text(v)});
    case cmd_tem: return !(v >= absolute_zero) && refuse(msg_below_absolute_zero, {refused_value_text(v)});
    case cmd_ang: return std::fabs(v) >= right_angle && refuse(msg_field_angle_bound, {refused_value_text(v)});
    case cmd_puk: return std::fabs(v) <= tiny && refuse(msg_puk_zero, {});
    case cmd_nao:
    case cmd_nap: {
      const bool object = command == cmd_nao;
      // An NA within 1e-40 of zero traces no axial ray, as zero would not.
      if (std::fabs(v) <= tiny) return refuse(object ? msg_nao_zero : msg_nap_zero, {});
      if (entering) return false;
      const double bound = first_index(object ? 0 : image_surface - 1);
      // The object's axial ray leaves at the NA's sine over the index: at the index itself
      // it grazes, and the set-up has no slope for it.
      if (object) return !(std::fabs(v) < bound) && refuse(msg_object_na_bound, {bound});
      return std::fabs(v) > bound && refuse(msg_nap_bound, {bound});
    }
    case cmd_fno: {
      const double n = first_index(image_surface - 1);
      const double bound = entering ? 1e-40 : (n == 0 ? 1e-40 : 0.5 / n);
      if (v == 0) return refuse(msg_fno_zero, {});
      return std::fabs(v) < bound && refuse(msg_fno_bound, {bound});
    }
    default: return false;
  }
}

}  // namespace

int confirm_temperature_change() {
  bool solves = false;
  for (int s = 1; s <= image_surface; ++s) {
    const surface_record& r = surface_at(s);
    const int c = r.curvature_kind, t = r.thickness_kind;
    if (c == 3 || c == 4 || (c >= 8 && c <= 11) || t == 5 || t == 6 || t == 9 || r.aperture_kind == 0) solves = true;
  }
  if (!solves) return 1;
  if (msg_confirm_loss(msg_confirm_temperature) != 0) return 0;
  for (int s = 1; s <= image_surface; ++s) {
    remove_curvature_solve(s);
    remove_thickness_solve(s);
    if (surface_at(s).aperture_kind == 0) surface_at(s).aperture_kind = 1;
  }
  return 1;
}

namespace {

// False when the user kept the solves: the command then changes and echoes nothing.
bool set_temperature(double v) {
  // A lens being typed from LEN NEW holds no solved value to keep yet: its temperature is
  // one of its rows, as in its file.
  if (reading_lens_file || entering_new_lens()) {
    previous_temperature = v;
    thermal_pending = 0;
    lens_temperature = v;
    indices_changed = 1;
    return true;
  }
  if (!flag(flag_lens_echo_off) && confirm_temperature_change() == 0) return false;
  previous_temperature = lens_temperature;
  thermal_pending = static_cast<byte_t>(argument_int(1) != 0);
  lens_temperature = v;
  indices_changed = 1;
  return true;
}

// The last surface a number of the whole lens may name. While a lens is entered its last
// surface is still to come: END holds the number to the surfaces that came.
int last_surface_named() { return flag(flag_lens_entry_open) ? surface_limit() : image_surface; }

// 0 done, 1 refused (shown already, nothing more to do).
int real_command(int command, double v) {
  if (refused_value(command, v)) return 1;
  switch (command) {
    case cmd_uni:
      lens_unit_mm = v;
      echo_unit(v);
      return 0;
    case cmd_obh:
      object_height = std::fabs(v) <= tiny ? -1e14 : v;
      field_spec = 0;
      break;
    case cmd_ang:
      field_angle = std::fabs(v) <= tiny ? zero_field_angle : v * degree;
      field_spec = 1;
      echo_entry_real("%s ", command, std::fabs(v) <= tiny ? zero_field_echo : v);
      return 0;
    case cmd_gih:
      gaussian_image_height = std::fabs(v) <= tiny ? 1 : v;
      field_spec = 2;
      break;
    case cmd_tem:
      if (!set_temperature(v)) return 1;
      break;
    case cmd_pre:
      air_pressure = v;
      indices_changed = 1;
      break;
    case cmd_ebr:
      ebr_setting = v;
      aperture_spec = 0;
      break;
    case cmd_nao:
      object_na = v;
      aperture_spec = 1;
      break;
    case cmd_puk:
      image_axial_slope = v;
      aperture_spec = 2;
      break;
    case cmd_nap:
      image_na = v;
      aperture_spec = 3;
      break;
    case cmd_fno:
      f_number = v;
      aperture_spec = 4;
      break;
    default: return 0;
  }
  echo_entry_real("%s ", command, v);
  return 0;
}

int integer_command(int command, int n) {
  switch (command) {
    case cmd_ast:
      if (const int refused = refuse_stop_surface(n)) return refused;
      if (n == 0) {  // only shows where the stop is
        n = stop_surface;
        break;
      }
      place_stop(n);
      break;
    case cmd_rfs:
      // Rays are aimed at a surface of the lens: one beyond it no row of a file can hold.
      if (const int refusal = refuse_outside(n, 0, last_surface_named())) return refusal;
      reference_surface = n;
      break;
    case cmd_image_surface:
      if (const int refusal = refuse_outside(n, 1, surface_limit())) return refusal;
      image_surface = n;
      indices_changed = 1;
      update_item_dimensions();
      echo_entry_int("%s ", command, n);
      if (!flag(flag_lens_entry_open)) settle_surface_references();
      return 0;
    case cmd_gcs:
      // Global coordinates are given in this surface's frame: one the lens does not have
      // would place them nowhere.
      if (const int refusal = refuse_outside(n, 1, last_surface_named())) return refusal;
      global_coord_surface = n;
      break;
    case cmd_cbk: cond_cbk = n; break;
    case cmd_amo: {
      cond_amo = static_cast<byte_t>(n);
      static const char* const words[] = {"TRA", "ANG", "UNC"};
      print_entry_label("%s    ", command);
      sink::print_formatted(" %s ", words[n == 0 ? 0 : (n == 1 ? 1 : 2)]);
      sink::print_newline();
      return 0;
    }
    case cmd_afo:
      if (n != 0) {
        afocal_mode = 1;
        if (cond_amo == 0) cond_amo = 1;
      } else {
        afocal_mode = 0;
        if (cond_amo == 1) cond_amo = 0;
      }
      print_entry_label("%s       ", command);
      if (afocal_mode) sink::print_formatted("%s\n", "Afocal");
      else sink::print_formatted(" %s\n", "Focal");
      return 0;
    case cmd_sno: {
      if (const int refusal = refuse_outside(n, 1, system_note_count)) return refusal;
      copy_field(system_notes[n - 1], system_note_capacity, text_of(builtin_argument(1)));
      sink::print_formatted("%s%d\n", "SNO", n);
      sink::print_formatted("%s\n", system_notes[n - 1]);
      return 0;
    }
    default: return 0;
  }
  echo_entry_int("%s ", command, n);
  return 0;
}

void text_command(int command, const std::string& text) {
  if (command == cmd_title) {
    copy_field(lens_title, lens_title_capacity, text);
    copy_field(lens_title_copy, lens_title_capacity, lens_title);
    print_entry_label("%s: ", command);
    sink::print_formatted("%s\n", lens_title);
  } else if (command == cmd_des) {
    copy_field(lens_designer, lens_designer_capacity, text);
    copy_field(lens_designer_copy, lens_designer_capacity, lens_designer);
    print_entry_label("%s   ", command);
    sink::print_formatted("%s\n", lens_designer);
  }
}

}  // namespace

bool system_value_refused(int command, double v) { return refused_value(command, v); }

int set_system_value(int command, double v) {
  quiet_when_generated quiet;
  return real_command(command, v);
}

int system_data_command() {
  int status = 0;
  {
    quiet_when_generated quiet;
    if (arg_is_real(0)) status = real_command(ccl_command, argument_double(0));
    else if (arg_is_int(0)) status = integer_command(ccl_command, argument_int(0));
    else if (arg_is_text(0)) text_command(ccl_command, text_of(builtin_argument(0)));
  }
  if (status == 1) return 0;
  if (status != 0) return status;
  tolerance_tables_stale = 1;
  const bool wait_for_end = typed_entry_open() && !flag(flag_setup_after_condition) && !flag(flag_setup_sheet_shown);
  return setup_or_wait(wait_for_end);
}
