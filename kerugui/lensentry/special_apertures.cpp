// Special apertures of the current surface: holes, obscurations and clear apertures given by
// two extents and an angle or by three or four vertices, grouped or taken over from an entry
// of another surface.

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/brought_rows.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"

namespace {

enum command_number : int {
  cmd_count = 698,
  cmd_y1 = 699,
  cmd_y2 = 700,
  cmd_x1 = 701,
  cmd_x2 = 702,
  cmd_angle = 703,
  cmd_shape = 704,
  cmd_code = 705,
  cmd_pickup = 706,
  cmd_delete = 707,
  cmd_count_at = 708,
  cmd_vertex_x = 716,
  cmd_vertex_y = 717,
  cmd_group = 718,
  cmd_pickup_at = 719,
  cmd_delete_at = 720,
};

constexpr int msg_no_entries = -610, msg_entry_range = -611, msg_y1 = -612, msg_y2 = -613, msg_x1 = -614, msg_x2 = -615,
              msg_angle = -616, msg_shape = -617, msg_code = -626, msg_vertex_y = -630, msg_bad_source = -673,
              msg_vertex_x = -818, msg_group = -1050, msg_count_not_whole = -3946;

// The paired numbers (the lens-file row and the typed name) do the same thing.
int base_command(int c) {
  if (c >= cmd_count_at && c <= cmd_count_at + 7) return c - (cmd_count_at - cmd_count);
  if (c == cmd_pickup_at) return cmd_pickup;
  if (c == cmd_delete_at) return cmd_delete;
  return c;
}

// An entry number: a letter (A is entry 0) or decimal digits in a text, or an integer.
// A letter or a whole number. Anything else ("1e308", "2x") would read as its leading digits
// and stand for another entry or count; it stands for none, which the range checks refuse.
bool index_text(const std::string& text) {
  const std::size_t end = text.find_last_not_of(" \t");
  if (end == std::string::npos) return false;
  std::size_t p = text.find_first_not_of(" \t");
  if (p == end && std::isalpha(static_cast<unsigned char>(text[p]))) return true;
  if (text[p] == '+' || text[p] == '-') ++p;
  return p <= end && text.find_first_not_of("0123456789", p) > end;
}

int entry_argument(int i) {
  if (arg_is_text(i)) {
    std::string text = text_of(builtin_argument(i));
    if (!index_text(text)) return -1;
    return parse_index_letter(text.data());
  }
  return argument_int(i);
}

// A count typed as 2.5 or 1e308 is no count at all: saying it is below 1 would be wrong.
bool count_refused() {
  if (!arg_is_text(0)) return false;
  const std::string text = text_of(builtin_argument(0));
  if (index_text(text)) return false;
  sink::msg_format(msg_count_not_whole, {INT16_MAX, text});
  return true;
}

void print_value_line(double value) {
  sink::print_number(value);
  sink::print_newline();
}

int shape_message(int shape) {
  switch (shape) {
    case 2: return -623;
    case 3: return -618;
    case 4: return -619;
    default: return -622;
  }
}

int code_message(int code) {
  switch (code) {
    case 1: return -631;
    case 2: return -632;
    default: return -634;
  }
}

void set_orientation(special_aperture& a) {
  const double turn =
      (a.sa_y[1] - a.sa_y[0]) * (a.sa_x[2] - a.sa_x[0]) - (a.sa_x[1] - a.sa_x[0]) * (a.sa_y[2] - a.sa_y[0]);
  a.sa_turn = turn > 0 ? 1 : 0;
}

bool echo_on() { return !flag(flag_lens_echo_off); }

int delete_entries(surface_record& r) {
  if (r.special_aperture_count > 0) {
    std::free(r.special_apertures);
    r.special_apertures = nullptr;
    r.special_aperture_count = 0;
    item_dimensions_stale = 1;
  }
  if (echo_on()) print_entry_label("%s\n", ccl_command);
  return 0;
}

int resize_entries(int surface, int n) {
  surface_record& r = surface_at(surface);
  // An empty array would leave a count and a pointer behind: removing all entries is the
  // delete command's job.
  if (const int refused = refuse_outside(n, 1, INT16_MAX)) return refused;
  int status = 0;
  const int old = r.special_apertures ? r.special_aperture_count : 0;
  if (n != old) {
    void* grown = std::realloc(r.special_apertures, sizeof(special_aperture) * static_cast<std::size_t>(n));
    if (!grown && old == 0) {
      sink::msg_format(msg_special_data_no_memory, {});
      return status_prepared;
    }
    if (!grown) {
      status = status_no_room;
    } else {
      r.special_apertures = static_cast<special_aperture*>(grown);
      for (int k = old; k < n; ++k) init_special_aperture(surface, k);
      r.special_aperture_count = static_cast<std::int16_t>(n);
    }
  }
  if (echo_on()) echo_entry_int("%s ", ccl_command, n);
  item_dimensions_stale = 1;
  return status;
}

// An entry the surface does not have is said in a box; the command goes on without it, so
// that a script or a file goes on to its next row.
bool outside_entries(const surface_record& r, int e) {
  if (e >= 0 && e < r.special_aperture_count) return false;
  sink::msg_box(msg_entry_range, {r.special_aperture_count - 1});
  return true;
}

int set_pickup(int surface, special_aperture& a, int e) {
  const int m = argument_int(1);
  const int source = named_surface(surface, m);
  if (before_brought_surfaces(source)) return refuse_outside_brought_surfaces();
  const int source_entry = entry_argument(2);
  const bool valid = source >= 0 && source <= surface_limit() && surface_at(source).special_apertures &&
                     source_entry >= 0 && source_entry < surface_at(source).special_aperture_count;
  if (!valid) {
    sink::msg_format(msg_bad_source, {});
    return status_prepared;
  }
  a.sa_source = static_cast<std::int16_t>(source);
  a.sa_source_index = static_cast<std::int16_t>(source_entry);
  if (echo_on()) {
    print_entry_label("%s ", ccl_command);
    sink::print_formatted("%d  %d  %d", e, source, source_entry);
    sink::print_newline();
  }
  return 0;
}

// Vertex k (1 to 4) of the entry named by the second argument; the turn of the first three
// vertices is taken again.
int set_vertex(surface_record& r, int command) {
  const int k = argument_int(0);
  const int e = entry_argument(1);
  const double value = argument_double(2);
  if (const int refused = refuse_outside(k, 1, 4)) return refused;
  if (outside_entries(r, e)) return 0;
  special_aperture& a = r.special_apertures[e];
  (command == cmd_vertex_x ? a.sa_x : a.sa_y)[k - 1] = value;
  set_orientation(a);
  if (echo_on()) {
    sink::msg_print(command == cmd_vertex_x ? msg_vertex_x : msg_vertex_y, {k, e});
    print_value_line(value);
  }
  return 0;
}

int entry_operation(int surface, int command) {
  surface_record& r = surface_at(surface);
  if (command == cmd_vertex_x || command == cmd_vertex_y) return set_vertex(r, command);
  const int e = entry_argument(0);
  if (outside_entries(r, e)) return 0;
  special_aperture& a = r.special_apertures[e];
  const double v = argument_double(1);
  const int m = argument_int(1);
  const struct {
    int command;
    double* field;
    int message;
  } values[] = {{cmd_y1, &a.sa_y[0], msg_y1},
                {cmd_y2, &a.sa_y[1], msg_y2},
                {cmd_x1, &a.sa_x[0], msg_x1},
                {cmd_x2, &a.sa_x[1], msg_x2},
                {cmd_angle, &a.sa_rotation, msg_angle}};
  for (const auto& row : values) {
    if (row.command != command) continue;
    *row.field = v;
    if (echo_on()) {
      sink::msg_print(row.message, {e});
      print_value_line(v);
    }
    return 0;
  }
  switch (command) {
    case cmd_shape:
      a.sa_kind = static_cast<byte_t>(m >= 1 && m <= 4 ? m : 1);
      if (echo_on()) {
        sink::msg_print(msg_shape, {e});
        print_message_line(shape_message(a.sa_kind));
      }
      return 0;
    case cmd_code:
      a.sa_option = static_cast<byte_t>(m < 1 ? 1 : m <= 2 ? m : 4);
      if (echo_on()) {
        sink::msg_print(msg_code, {e});
        print_message_line(code_message(a.sa_option));
      }
      return 0;
    case cmd_group:
      a.sa_group = static_cast<std::int16_t>(m);
      if (echo_on()) {
        sink::msg_print(msg_group, {e, m});
        sink::print_newline();
      }
      return 0;
    case cmd_pickup: return set_pickup(surface, a, e);
    default: return 0;
  }
}

}  // namespace

void init_special_aperture(int surface, int entry) {
  special_aperture& a = surface_at(surface).special_apertures[entry];
  a = special_aperture{};
  a.sa_kind = 1;
  a.sa_option = 4;
  a.sa_source_index = -1;
}

int special_aperture_command() {
  const int surface = current_surface;
  if (surface < 1) {
    sink::msg_format(msg_not_on_object_surface, {surface});
    return status_prepared;
  }
  int status = 0;
  {
    quiet_when_generated quiet;
    const int command = base_command(ccl_command);
    surface_record& r = surface_at(surface);
    if (command == cmd_delete) {
      status = delete_entries(r);
    } else if (command == cmd_count) {
      status = count_refused() ? status_prepared : resize_entries(surface, entry_argument(0));
    } else if (r.special_aperture_count < 1 || !r.special_apertures) {
      sink::msg_format(msg_no_entries, {});
      return status_prepared;
    } else {
      status = entry_operation(surface, command);
    }
  }
  return status == 0 ? setup_unless_command_typed() : status;
}
