// The special-aperture sheet of a surface, opened from the aperture pop-up: the entries with
// their pickup, shape, action, group and coordinates, kept in the undo slot the pop-up took
// before it gave the surface its first entry. Entries left empty go at the close, so that
// accepting the sheet without entering anything leaves the surface as it was.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/cell_options.h"
#include "lensentry/entry_support.h"
#include "lensentry/held_surface.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/lens_sheet_events.h"
#include "lensentry/sheet_undo.h"
#include "lensentry/special_editor.h"
#include "lensentry/surface_sheet_context.h"
#include "textout/textout.h"

namespace {

surface_sheet_context sheet_context;

constexpr int item_kind = 12 << 11;
constexpr int field_count = 708, field_group = 1996, field_angle = 1999, field_x1 = 2007;
constexpr int button_pickup = 2034, button_action = 2038, button_shape = 2040, button_remove = 2039;
constexpr int descriptor_action = 1270, descriptor_shape = 1272;
constexpr int msg_title = -833, topic = -1046, msg_entries = -1226, msg_sheet_prompt = -620;
constexpr int most_entries_here = 2, largest_group = 99;
// The group cell's name in a refusal.
constexpr int msg_group_label = -3874;

held_surface sheet_surface;
sheet_undo_copy undo{-1520};

surface_record& surface() { return surface_at(sheet_surface.number()); }

int entry_count() { return surface().special_apertures ? surface().special_aperture_count : 0; }

// Fields 1999 to 2007: the angle, then y4, x4, y3, x3, y2, x2, y1, x1.
double* coordinate(special_aperture& a, int field) {
  if (field == field_angle) return &a.sa_rotation;
  const int k = field - field_angle - 1;  // 0 y4, 1 x4, ... 7 x1
  const int vertex = 3 - k / 2;
  return k % 2 == 0 ? &a.sa_y[vertex] : &a.sa_x[vertex];
}

void set_orientation(special_aperture& a) {
  const double turn =
      (a.sa_y[1] - a.sa_y[0]) * (a.sa_x[2] - a.sa_x[0]) - (a.sa_x[1] - a.sa_x[0]) * (a.sa_y[2] - a.sa_y[0]);
  a.sa_turn = turn > 0 ? 1 : 0;
}

int shape_message(int shape) {
  static const int messages[] = {-622, -623, -618, -619};
  return shape >= 1 && shape <= 4 ? messages[shape - 1] : -622;
}

int action_message(int code) { return code >= 1 && code <= 4 ? -630 - code : -634; }

void coordinate_cell(special_aperture& a, int e, int field, bool cells) {
  if (cells) begin_output_field(field, e);
  print_number(*coordinate(a, field));
}

// Each coordinate cell of eleven characters after its rule: the rectangle's or ellipse's x
// and y bounds and its angle; a polygon's vertices in a row of x and a row of y, each row
// after its letter.
const column_layout bounds_rows{
    "special aperture bounds", {{0, -627}}, "\\|", equal_columns(12, {"AX1", "AX2", "AY1", "AY2", "AAN"})};
const column_layout four_vertex_rows{"special aperture vertices",
                                     {{0, -628}},
                                     "[XY]\\|",
                                     {{"VERTEX 1", 14}, {"VERTEX 2", 12}, {"VERTEX 3", 12}, {"VERTEX 4", 12}}};
const column_layout three_vertex_rows{
    "special aperture triangle", {{0, -629}}, "[XY]\\|", {{"VERTEX 1", 14}, {"VERTEX 2", 12}, {"VERTEX 3", 12}}};

void entry_rows(int e) {
  special_aperture& a = surface().special_apertures[e];
  const bool picked = a.sa_source != 0;
  print_text("@\n");
  print_formatted("Ap Id:%3d", e);
  print_text("   |  ");
  print_text("Pickup Srf:  ");
  begin_output_field(item_kind + button_pickup, e);
  if (!picked) {
    print_text(" None ");
    print_text("  |");
  } else {
    print_formatted(" %3d  ", a.sa_source);
    print_text("  |  ");
    print_formatted("Pickup Ap Id:%3d", a.sa_source_index);
    print_text("     |");
  }
  print_text("@\n");
  print_blanks(12);
  print_text("|  Type:   ");
  if (!picked) begin_output_field(item_kind + button_shape, e);
  msg_print(shape_message(a.sa_kind));
  print_text(" |  Action:  ");
  begin_output_field(item_kind + button_action, e);
  msg_print(action_message(a.sa_option));
  print_text(" | Group: ");
  begin_output_field(field_group, e);
  print_formatted("%2d", a.sa_group);
  print_text(" |@\n");
  const bool cells = !picked;
  if (a.sa_kind <= 2) {
    print_column_headings(bounds_rows);
    print_text("@\n");
    const int fields[] = {field_x1, field_x1 - 2, field_x1 - 1, field_x1 - 3, field_angle};
    for (const int f : fields) {
      print_text("|");
      coordinate_cell(a, e, f, cells);
    }
    print_text("|@\n");
    return;
  }
  const int vertices = a.sa_kind == 4 ? 4 : 3;
  print_column_headings(a.sa_kind == 4 ? four_vertex_rows : three_vertex_rows);
  print_text("@\n");
  for (const char* letter : {"X", "Y"}) {
    print_text(letter);
    for (int v = 0; v < vertices; ++v) {
      print_text("|");
      // x1 is 2007, x2 2005, x3 2003, x4 2001; each y one below its x.
      coordinate_cell(a, e, field_x1 - 2 * v - (letter[0] == 'Y' ? 1 : 0), cells);
    }
    print_text("|@\n");
  }
}

void render() {
  clear_text_area(3, 1);
  set_spreadsheet_title(topic, msg_title);
  print_surface_heading(sheet_surface.number());
  msg_print(msg_entries);
  begin_output_field(field_count, sheet_surface.number());
  print_formatted(" %2d ", entry_count());
  print_blanks(2);
  msg_print_field(item_kind + button_remove, sheet_surface.number(), 0, msg_delete_item);
  print_text("@\n");
  for (int e = 0; e < entry_count(); ++e) entry_rows(e);
  refresh_output_window();
  output_window = current_text_window;
}

bool empty(const special_aperture& a) {
  for (int k = 0; k < 4; ++k)
    if (a.sa_x[k] != 0 || a.sa_y[k] != 0) return false;
  return a.sa_rotation == 0 && a.sa_source == 0 && a.sa_source_index < 0;
}

// Entries that hold nothing yet, which the close takes away: the one the sheet gave the
// surface to show its rows, or more the user added and left empty.
bool only_empty_entries() {
  bool all_empty = true;
  for (int e = 0; e < entry_count(); ++e) all_empty = all_empty && empty(surface().special_apertures[e]);
  return all_empty && entry_count() > 0;
}

void free_entries() {
  surface_record& r = surface();
  std::free(r.special_apertures);
  r.special_apertures = nullptr;
  r.special_aperture_count = 0;
  item_dimensions_stale = 1;
}

// A choice for the entry from a list, its present value marked.
int choose(int descriptor, int present, int& chosen) {
  ccl_value v{};
  v.type = ccl_type_int;
  v.value.i = present;
  ccl_select_argument_choice(descriptor, v);
  ccl_value answer{};
  if (const int status = ccl_prompt_argument(descriptor, answer); status != 0) return status;
  chosen = answer.type == ccl_type_double ? static_cast<int>(answer.value.d) : answer.value.i;
  return 0;
}

int button(int field, int e) {
  if (field == button_remove) {
    free_entries();
    request_level_action_109();
    return 0;
  }
  if (e < 0 || e >= entry_count()) return 0;
  special_aperture& a = surface().special_apertures[e];
  int chosen = 0;
  switch (field) {
    case button_shape:
      if (const int status = choose(descriptor_shape, a.sa_kind, chosen); status != 0) return status;
      return run_entry_text("ATP " + std::to_string(e) + " " + std::to_string(chosen));
    case button_action:
      if (const int status = choose(descriptor_action, a.sa_option, chosen); status != 0) return status;
      return run_entry_text("AAC " + std::to_string(e) + " " + std::to_string(chosen));
    case button_pickup:
      if (a.sa_source == 0) return run_entry_text("APK " + std::to_string(e) + " ?");
      a.sa_source = 0;
      a.sa_source_index = -1;
      return 0;
    default: return 0;
  }
}

int value(int field, int e, double v) {
  if (field == field_count) {
    if (entry_count() == 0) return 0;
    const int n = v < 1 ? 1 : v > most_entries_here ? most_entries_here : static_cast<int>(v);
    return run_entry_text("APN " + std::to_string(n));
  }
  if (e < 0 || e >= entry_count()) return 0;
  special_aperture& a = surface().special_apertures[e];
  if (field == field_group) {
    const int n = static_cast<int>(v);
    if (n < 0 || n > largest_group) {
      // Refused, the sheet shows the group kept in place of the one typed.
      const int refused = refuse_cell_range(msg_group_label, 0, largest_group, n);
      render();
      return refused;
    }
    a.sa_group = static_cast<std::int16_t>(n);
    return 0;
  }
  if (field >= field_angle && field <= field_x1) {
    *coordinate(a, field) = v;
    set_orientation(a);
  }
  return 0;
}

// Empty entries the sheet took away while another level covered it: given back when it shows again.
int covered_entries = 0;

int close(int code) {
  sheet_context.leave(code);
  if (undo.suspends(code)) {
    // What runs under the level on top meets the lens as it is, without entries made to be shown.
    covered_entries = !sheet_surface.deleted() && only_empty_entries() ? entry_count() : 0;
    if (covered_entries == 0) return 0;
    free_entries();
    return run_setup();
  }
  covered_entries = 0;
  // A deleted surface took its entries along.
  if (!sheet_surface.deleted() && only_empty_entries()) free_entries();
  const int status = run_setup();
  undo.release(code);
  return status;
}

int special_aperture_sheet_callback(cell_event_record& event) {
  const lens_sheet_detail::generated_rows quiet;
  const int field = event.field_code & 0x7FF;
  if (event.kind == cell_kind_close) {
    if (!sheet_surface.deleted()) current_surface = sheet_surface.number();
    return close(event.sub_code);
  }
  if (event.kind == cell_kind_shown) sheet_context.enter();
  else sheet_context.keep();
  if (sheet_surface.close_if_deleted()) return 0;
  current_surface = sheet_surface.number();
  int status = 0;
  switch (event.kind) {
    case cell_kind_shown: {
      const int taken = std::exchange(covered_entries, 0);
      if (taken > 0 && entry_count() == 0)
        return setup_and_redraw(run_entry_text("APN " + std::to_string(taken)), render);
      render();
      return 0;
    }
    case cell_kind_cancel: return undo.differs();
    case cell_kind_entered: {
      char* text = static_cast<char*>(event.value.p);
      if (!text) return 0;
      if (field == field_count) std::snprintf(text, entered_text.size(), "%d", entry_count());
      else if (event.row >= 0 && event.row < entry_count()) {
        special_aperture& a = surface().special_apertures[event.row];
        if (field == field_group) std::snprintf(text, entered_text.size(), "%d", a.sa_group);
        else if (field >= field_angle && field <= field_x1) write_number_text(text, *coordinate(a, field));
      }
      return 0;
    }
    case cell_kind_activated: status = button(field, event.row); break;
    case cell_kind_value:
      status = value(field, event.row, event.value_type == 1 ? event.value.i : event.value.d);
      break;
    case cell_kind_text: {
      if (!event.value.p) return 0;
      // The line meets the lens as it is: empty entries go while it runs, and come back
      // afterwards when the line left the surface none.
      const int empty_entries = only_empty_entries() ? entry_count() : 0;
      if (empty_entries > 0) free_entries();
      status = lens_sheet_detail::run_typed_line(static_cast<const char*>(event.value.p), 0);
      if (sheet_surface.close_if_deleted()) return status;
      current_surface = sheet_surface.number();
      if (empty_entries > 0 && entry_count() == 0 && status == 0)
        status = run_entry_text("APN " + std::to_string(empty_entries));
      break;
    }
    default: return 0;
  }
  return setup_and_redraw(status, render);
}

}  // namespace

int open_special_aperture_sheet(int s) {
  undo.take();
  sheet_surface.hold(s);
  if (surface_at(s).special_aperture_count < 1 || !surface_at(s).special_apertures) {
    if (const int status = run_entry_text("APN 1"); status != 0) {
      undo.release(0);
      return status;
    }
  }
  push_sheet_level(&special_aperture_sheet_callback, 15, 0);
  msg_prompt(msg_sheet_prompt);
  return 0;
}
