// The lens-drawing conditions: their defaults for a new lens and the commands DLID ... DLSB
// that set a field or put it back to its default, each echoing itself.

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "textout/textout.h"

namespace {

constexpr int default_ray_sets = 3;
constexpr int msg_ray_set_index = -1109;
// The labels the conditions sheet prints before the drawn range's cells.
constexpr int msg_first_surface_label = -2230, msg_last_surface_label = -2231;
constexpr int switch_descriptor = 339;
constexpr const char* label = "%-15s";

enum drawing_command : int {
  cmd_first_real = 506,
  cmd_last_real = 509,
  cmd_first_surface = 510,
  cmd_last_surface = 511,
  cmd_first_value = 512,
  cmd_ray_sets = 516,
  cmd_field_y = 519,
  cmd_field_x = 520,
  cmd_pupil_first = 521,
  cmd_pupil_last = 522,
  cmd_pupil_offset = 523,
  cmd_rays = 524,
  cmd_fan = 525,
  cmd_wavelength = 526,
  cmd_as_switch = 527,
  cmd_hr_switch = 528,
  cmd_cv = 529,
  cmd_av = 530,
  cmd_profile_points = 531,
  cmd_red = 532,
  cmd_blue = 534,
};

// Record values after the ray-set count, in the order of their commands' fields.
enum after_field : int {
  after_cv = 0,
  after_av = 1,
  after_first_surface = 2,
  after_last_surface = 3,
  after_profile = 4
};

drawing_conditions_record the_record{};

std::int32_t* record_int(int command) {
  drawing_conditions_record& dc = *drawing_conditions;
  switch (command) {
    case 512:
    case 513:
    case 514:
    case 515: return &dc.values[command - cmd_first_value];
    case 517:
    case 518: return &dc.values[command - cmd_first_value - 1];
    case cmd_ray_sets: return &dc.values[6];
    case cmd_first_surface: return &dc.after[after_first_surface];
    case cmd_last_surface: return &dc.after[after_last_surface];
    case cmd_cv: return &dc.after[after_cv];
    case cmd_av: return &dc.after[after_av];
    default: return &dc.after[after_profile];
  }
}

int record_int_default(int command) {
  switch (command) {
    case 512: return 30;
    case 513: return 240;
    case 515: return 3;
    case cmd_ray_sets: return default_ray_sets;
    case 517: return 4;
    case cmd_profile_points: return 41;
    default: return 0;
  }
}

const ccl_value* argument(int i) { return i < ccl_nargs && ccl_args ? ccl_args[i] : nullptr; }
// A switch argument: a one-byte choice or an integer one.
bool switch_value(int i, byte_t& out) {
  const ccl_value* v = argument(i);
  if (v && v->type == ccl_type_char && v->dim1 == 0) out = static_cast<byte_t>(v->value.c);
  else if (arg_is_int(i)) out = static_cast<byte_t>(argument_int(i));
  else return false;
  return true;
}

void echo_switch(int command, int value) {
  print_entry_label("%-15s         ", command);
  ccl_load_argument_list(switch_descriptor);
  const int item = value == 1 ? 0 : 1;
  const char* name = item < ccl_list_count && ccl_list[item].name ? skip_item_key(ccl_list[item].name) : "";
  sink::print_formatted("%3s\n", name);
}

// A lens file's row is read as it stands (negative as 0): one past its lens is settled.
int drawn_surface_row(int command, int& v, bool given) {
  if (given && !reading_lens_file) return refuse_drawn_surface(command == cmd_first_surface, v);
  if (v < 0) v = 0;
  return 0;
}

int record_command(int command) {
  drawing_conditions_record& dc = *drawing_conditions;
  const bool to_default = argument_int(0) != 0;
  if (command >= cmd_first_real && command <= cmd_last_real) {
    double& field = dc.leading[command - cmd_first_real];
    if (to_default) field = 0;
    else if (arg_is_real(1)) field = argument_double(1);
    echo_entry_real(label, command, field);
    return 0;
  }
  if (command == cmd_as_switch || command == cmd_hr_switch) {
    byte_t& field = dc.flags[command - cmd_as_switch];
    if (to_default) field = command == cmd_hr_switch ? 1 : 0;
    else switch_value(1, field);
    echo_switch(command, field);
    return 0;
  }
  if (command >= cmd_red && command <= cmd_blue) {
    static constexpr int colour_defaults[] = {175, 185, 250};
    byte_t& field = dc.more_flags[command - cmd_red];
    if (to_default) {
      field = static_cast<byte_t>(colour_defaults[command - cmd_red]);
    } else if (arg_is_int(1)) {
      field = drawn_colour(argument_int(1));
    }
    echo_entry_int(label, command, field);
    return 0;
  }
  const bool given = !to_default && arg_is_int(1);
  int v = to_default ? record_int_default(command) : argument_int(1);
  if (command == cmd_first_surface || command == cmd_last_surface) {
    if (const int refused = drawn_surface_row(command, v, given)) return refused;
  }
  if (command == cmd_profile_points) v = drawn_profile_points(v);
  // A negative count of ray sets would leave none in use, as the sheet's cell refuses too.
  if (command == cmd_ray_sets && given) {
    if (const int refused = refuse_outside(v, 0, most_ray_sets)) return refused;
  }
  int status = 0;
  if (to_default || given) {
    if (command == cmd_ray_sets) {
      if (grow_ray_sets(v)) dc.values[6] = v;
      else status = status_no_room;
      update_item_dimensions();
    } else {
      *record_int(command) = v;
    }
  }
  // A lens file's row after its END names a surface its lens may not have: it goes back, with
  // its word, as at an END.
  if (given && reading_lens_file && !flag(flag_lens_entry_open)) settle_surface_references();
  echo_entry_int(label, command, *record_int(command));
  return status;
}

int ray_set_command(int command) {
  drawing_conditions_record& dc = *drawing_conditions;
  const int index = argument_int(0);
  if (index < 0 || index >= dc.values[6]) {
    sink::msg_format(msg_ray_set_index, {dc.values[6] - 1});
    return status_prepared;
  }
  drawing_ray_set& set = dc.ray_sets[index];
  const bool to_default = argument_int(1) != 0;
  if (command == cmd_fan) {
    if (to_default) set.y_fan = 1;
    else switch_value(2, set.y_fan);
    echo_switch(command, set.y_fan);
    return 0;
  }
  if (command == cmd_rays || command == cmd_wavelength) {
    std::int32_t& field = command == cmd_rays ? set.rays : set.wavelength;
    if (to_default) field = command == cmd_rays ? (index == 0 ? 3 : 0) : 1;
    else if (arg_is_int(2)) field = argument_int(2);
    print_entry_label(label, command);
    sink::print_formatted("%2d %9d\n", index, field);
    return 0;
  }
  double* field = &set.pupil_offset;
  double standard = 0;
  switch (command) {
    case cmd_field_y:
      field = &set.field_y;
      standard = index == 1 ? 0.7 : 0;
      break;
    case cmd_field_x: field = &set.field_x; break;
    case cmd_pupil_first:
      field = &set.pupil_first;
      standard = index == 0 ? -1 : 0;
      break;
    case cmd_pupil_last:
      field = &set.pupil_last;
      standard = index == 0 ? 1 : 0;
      break;
    default: break;
  }
  if (to_default) *field = standard;
  else if (arg_is_real(2)) *field = argument_double(2);
  print_entry_label(label, command);
  sink::print_formatted("%2d ", index);
  sink::print_number(*field);
  sink::print_newline();
  return 0;
}

}  // namespace

int reset_drawing_conditions() {
  if (!drawing_conditions) drawing_conditions = &the_record;
  drawing_conditions_record& dc = *drawing_conditions;
  if (dc.ray_sets_allocated != default_ray_sets) {
    std::free(dc.ray_sets);
    dc.ray_sets = static_cast<drawing_ray_set*>(std::calloc(default_ray_sets, sizeof(drawing_ray_set)));
    dc.ray_sets_allocated = dc.ray_sets ? default_ray_sets : 0;
    if (!dc.ray_sets) return status_no_room;
  }
  for (double& v : dc.leading) v = 0;
  const std::int32_t values[] = {30, 240, 0, 3, 4, 0, default_ray_sets};
  for (int k = 0; k < 7; ++k) dc.values[k] = values[k];
  const std::int32_t after[] = {0, 0, 0, 0, 41};
  for (int k = 0; k < 5; ++k) dc.after[k] = after[k];
  dc.flags[0] = 0;
  dc.flags[1] = 1;
  dc.more_flags[0] = 175;
  dc.more_flags[1] = 185;
  dc.more_flags[2] = 250;
  // The third set of a new lens is the full fan at the edge of the field.
  const drawing_ray_set sets[] = {
      {0, 0, -1, 1, 0, 3, 1, 0, 1}, {0.7, 0, 0, 0, 0, 0, 1, 0, 1}, {1.0, 0, -1, 1, 0, 3, 1, 0, 1}};
  for (int k = 0; k < default_ray_sets; ++k) dc.ray_sets[k] = sets[k];
  return 0;
}

drawing_ray_set blank_ray_set() {
  drawing_ray_set set{};
  set.wavelength = 1;
  set.y_fan = 1;
  return set;
}

bool grow_ray_sets(int n) {
  drawing_conditions_record& dc = *drawing_conditions;
  if (n <= dc.ray_sets_allocated) return true;
  auto* grown =
      static_cast<drawing_ray_set*>(std::realloc(dc.ray_sets, sizeof(drawing_ray_set) * static_cast<std::size_t>(n)));
  if (!grown) return false;
  dc.ray_sets = grown;
  dc.ray_sets_allocated = n;
  for (int k = dc.values[6] < 0 ? 0 : dc.values[6]; k < n; ++k) dc.ray_sets[k] = blank_ray_set();
  return true;
}

int drawn_surface_past_image(int which) {
  if (!drawing_conditions) return 0;
  std::int32_t& surface = drawing_conditions->after[which == 0 ? after_first_surface : after_last_surface];
  // The rows read back store what is not below the image surface as 0, from or to the end.
  if (surface == 0 || surface < image_surface) return 0;
  return std::exchange(surface, 0);
}

int drawn_surface_highest() { return flag(flag_lens_entry_open) ? surface_limit() : image_surface - 1; }

int refuse_drawn_surface(bool first, int& v) {
  // The image surface itself is the drawing's own end: stored as 0, as the lens's end is.
  if (!flag(flag_lens_entry_open) && v == image_surface) v = 0;
  const int most = drawn_surface_highest();
  if (v >= 0 && v <= most) return 0;
  return refuse_cell_range(first ? msg_first_surface_label : msg_last_surface_label, 0, most, v);
}

int drawn_profile_points(int v) { return v < 2 ? 2 : v; }

byte_t drawn_colour(int v) { return static_cast<byte_t>(std::clamp(v, 0, 255)); }

void move_drawn_surfaces(int n, int step) {
  if (!drawing_conditions) return;
  for (const int field : {after_first_surface, after_last_surface}) {
    std::int32_t& surface = drawing_conditions->after[field];
    if (surface > n || (step > 0 && surface == n)) surface += step;
  }
}

// Slot 148.
int drawing_conditions_command() {
  if (ccl_nargs < 1 || !drawing_conditions) return 0;
  quiet_when_generated quiet;
  const int command = ccl_command;
  if (command >= cmd_field_y && command <= cmd_wavelength) return ccl_nargs >= 3 ? ray_set_command(command) : 0;
  if (command < cmd_first_real || command > cmd_blue || ccl_nargs < 2) return 0;
  return record_command(command);
}
