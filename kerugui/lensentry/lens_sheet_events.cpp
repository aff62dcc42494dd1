// The lens spreadsheet's cell callback: opening with an undo copy of the lens, closing with
// or without the edits, values entered into cells, and the redraw and user callback after
// every change.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensentry/entry_links.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/lens_sheet_events.h"
#include "lensentry/lens_sub_sheets.h"
#include "textout/textout.h"

int lens_sheet_active = 0;
byte_t lens_sheet_open = 0;
int lens_sheet_suspended = 0;
bool stock_lens_from_sheet_row = false;
byte_t lens_sheet_drawn = 0;
int sheet_configuration_snapshot = 0;
byte_t sheet_radius_mode = 1;
int sheet_selection_first = 0, sheet_selection_last = 0;

using namespace lens_sheet_detail;

namespace {

constexpr int undo_slot = -1506;
constexpr int msg_prompt_lens = -505, msg_sheet_closed = -506;
constexpr int field_wavelength = 494, field_surface_number = 0x6800;
constexpr int user_procedure_base = 8190;
constexpr int discard_edits = -1, suspend = 1;
constexpr double tiny = 1e-40;

double radius_to_curvature(double r) { return std::fabs(r) <= tiny ? 0.0 : 1.0 / r; }

// "Lse_callback" with its three numbers, when the user's definitions hold it.
int user_callback(int a, int b, int c) {
  if (ccl_find_command("Lse_callback") <= user_procedure_base) return 0;
  char text[64];
  std::snprintf(text, sizeof text, "Lse_callback(%d, %d, %d)", a, b, c);
  return ccl_execute_string(text, 1);
}

// The first other open graphics window, or none.
int other_open_window() {
  for (int n = 1; n < gfx_preview_window; ++n) {
    if (n != lens_drawing_window && gfx_windows[static_cast<std::size_t>(n)].attached) return n;
  }
  return 0;
}

// While CBK is odd the lens drawing of its own window follows the sheet; drawing commands
// go on to the window they went to before.
void draw_lens_window() {
  const int previous = gfx_output_window;
  if (gfx_select_window(lens_drawing_window, 0, 0, 0, 0) < 0 || gfx_output_window != lens_drawing_window) return;
  gfx_defer_paint();
  gfx_clear(0);
  const lens_entry_links& links = entry_links();
  const int view = drawing_conditions && links.drawing_view ? links.drawing_view() : 0;
  const char* command = view == 0 ? "draw_lens" : view == 1 ? "draw_lens x" : "draw_lens z";
  if (ccl_execute_string(command, 0) == 0 && links.draw_default_rays) links.draw_default_rays();
  gfx_flush(1);
  const int back = previous >= 1 && previous != lens_drawing_window ? previous : other_open_window();
  if (back >= 1) gfx_set_output_window(back);
}

// The drawing-and-callback step without its conditions.
int draw_and_call(int a, int b, int c) {
  if (b & 1) draw_lens_window();
  return user_callback(a, b, c);
}

// The drawing-and-callback step after a change: not while several rows are picked, so that
// the pick stays on the drawing.
int notify(int a, int c) {
  if (cond_cbk == 0 || image_surface < 2 || sheet_selection_last > sheet_selection_first) return 0;
  return draw_and_call(a, cond_cbk, c);
}

// The sheet printed into its area; what commands print afterwards goes to the text window
// again.
int print_sheet(int clear_mode) {
  clear_text_area(3, clear_mode);
  render_lens_sheet();
  const int status = refresh_output_window();
  output_window = current_text_window;
  return status;
}

void update_group_flag() {
  const surface_record& r = surface_at(current_surface);
  if (r.group_kind != 0 && r.group_role == 1) ccl_flag_set(flag_group_first_row);
  else ccl_flag_clear(flag_group_first_row);
}

// The cursor entered a cell or a row pick moved: the cell's text goes to the command line
// for editing, and a new pick is redrawn and told to the user's callback.
int entered_event(cell_event_record& event) {
  int first = -1, last = -1;
  surface_range(event, first, last);
  const std::string text = lens_sheet_cell_text(event.field_code, event.row);
  if (event.value.p) std::snprintf(static_cast<char*>(event.value.p), sheet_cell_text_size, "%s", text.c_str());
  int status = 0;
  if (first != sheet_selection_first || last != sheet_selection_last) {
    sheet_selection_first = first;
    sheet_selection_last = last;
    if (cond_cbk != 0 && image_surface >= 2) {
      keep_sheet_context();
      status = draw_and_call(0, cond_cbk, event.field_code);
    }
  }
  const int id = event.row;
  const bool group_head =
      id > 0 && id < image_surface && surface_at(id).group_kind != 0 && surface_at(id).group_role == 1;
  if (ccl_flag_test(flag_range_pick) && group_head) ccl_flag_set(flag_group_first_row);
  else ccl_flag_clear(flag_group_first_row);
  return status;
}

int open_event() {
  lens_sheet_active = 1;
  lens_sheet_open = 1;
  ccl_flag_clear(flag_special_data_done);
  set_pref_bool(pref_output_enabled, ccl_off);
  ccl_flag_set(flag_lens_echo_off);
  if (!lens_sheet_suspended) {
    lens_setup();
    save_lens_slot(undo_slot);
  }
  lens_setup();
  set_pref_bool(pref_output_enabled, ccl_on);
  set_heading_lines(4);
  sheet_selection_first = sheet_selection_last = 0;
  enter_sheet_context();
  note_clipboard_content();
  int status = print_sheet(0);
  if (status == 0) status = notify(1, 1);
  lens_sheet_drawn = 1;
  return status;
}

int close_event(int sub_code) {
  lens_sheet_active = 0;
  sheet_selection_first = sheet_selection_last = 0;
  if (sub_code == suspend) {
    // Lines typed into the level on top are the command line's: they speak and ask as there.
    // The sheet's quiet rows come back with the sheet.
    leave_sheet_context();
    lens_sheet_suspended = 1;
    if (lens_sheet_drawn) sheet_configuration_snapshot = current_configuration;
    return 0;
  }
  release_sheet_context();
  lens_sheet_suspended = 0;
  restore_lens_slot(undo_slot, sub_code == discard_edits ? 1 : 0);
  ccl_flag_clear(flag_lens_echo_off);
  gfx_window_close(lens_drawing_window);
  end_group_entry();
  resume_entry_under_sheet(sub_code == discard_edits);
  msg_box(msg_sheet_closed);
  lens_sheet_open = 0;
  return 0;
}

std::string glass_text(const char* text) { return glass_field(text ? text : ""); }

int refused_glass(const std::string& name) {
  sink::msg_format(msg_glass_not_in_catalogs, {shown_glass_name(name)});
  return status_prepared;
}

int glass_entry(const char* text) {
  const std::string n = glass_text(text);
  const int s = current_surface;
  int status = 0;
  if (n.rfind("RFL", 0) == 0) {
    if (s == 0) {
      sink::msg_format(msg_not_on_object_surface, {s});
      return status_prepared;
    }
    status = set_surface_medium(s, medium_reflect, glass_field("REFLECT").c_str(), 0);
  } else if (n.rfind("AIR", 0) == 0) {
    status = set_surface_medium(s, medium_air, n.c_str(), 0);
  } else {
    char name[16];
    std::snprintf(name, sizeof name, "%s", n.c_str());
    int catalog = -1;
    if (find_catalog_glass(name, catalog) >= 0) {
      status = set_surface_medium(s, medium_catalog_glass, n.c_str(), 0);
    } else if (const std::string typed = text ? text : "";
               reads_as_number(typed) || ccl_find_command_in_context(first_word(typed).c_str(), lens_context) < 0) {
      // Neither a glass nor a command: run, a bare number would succeed and change nothing,
      // and a name would add the compiler's words to the refusal.
      return refused_glass(n);
    } else {
      ccl_change_mask = 0;
      status = run_typed_line(text, 1);
      keep_sheet_context();
      if (status != 0 && ccl_change_mask == 0) return refused_glass(n);
    }
  }
  indices_changed = 1;
  return status;
}

// A value refused with its command's word: nothing changed, and the cell shows its value
// again in place of the one typed.
void refused_cell(bool& tail) {
  tail = false;
  draw_sheet();
}

// One value typed into a cell. Returns the status and whether the common tail follows.
int value_entry(const cell_event_record& event, bool& tail, bool& setup) {
  go_to_surface(event.row);
  const int s = current_surface;
  const double v = event.value_type == 2 ? event.value.d : event.value_type == 1 ? event.value.i : 0.0;
  const char* t = event.value_type == 3 ? entered_text.data() : "";
  switch (event.field_code) {
    case 7: {
      const int status = glass_entry(t);
      tail = status != status_prepared;
      return status;
    }
    case field_title:
      take_title(t);
      setup = false;
      return 0;
    case 1: set_curvature_data(s, event.sub_code == 1 ? 7 : 0, 0, 0.0, 1.0, radius_to_curvature(v)); return 0;
    case 10: set_curvature_data(s, event.sub_code == 1 ? 7 : 0, 0, 0.0, 1.0, v); return 0;
    case 494: enter_wavelength_value(event.row, v); return 0;
    case 476: {
      // The angle typed is the chief ray's at the entrance pupil: refused as ANG refuses it.
      if (system_value_refused(event.field_code, v)) {
        refused_cell(tail);
        return 0;
      }
      const double th0 = surface_at(0).TH;
      field_angle = std::fabs(v) <= tiny
                        ? 9.999999999462034e-07
                        : std::atan2(std::tan(v * 0.017453292519943295) * (th0 + entrance_pupil_distance), th0);
      field_spec = 1;
      return 0;
    }
    case 475:
    case 477:
    case 480:
    case 481:
    case 482:
    case 483:
    case 484:
      // The object, field and aperture cells take what their typed commands take.
      if (set_system_value(event.field_code, v) != 0) refused_cell(tail);
      return 0;
    case 3:
      if (thickness_refused(v)) {
        refused_cell(tail);
        return status_prepared;
      }
      set_thickness_data(s, 0, 0, 0, 0.0, 1.0, v);
      return 0;
    case 5: {
      surface_record& r = surface_at(s);
      if (r.ap_check == 1) {
        set_aperture_data(s, 1, 0, std::fabs(v));
      } else {
        set_aperture_data(s, v != 0 ? 1 : 0, 0, std::fabs(v));
        r.ap_check = 0;
      }
      return 0;
    }
    default:
      // Every value cell the sheet prints is one of the above; a new one left out here must
      // not take a value without a word.
      tail = false;
      sink::msg_format(msg_cell_takes_no_value, {});
      return status_prepared;
  }
}

}  // namespace

namespace lens_sheet_detail {

void draw_sheet() { print_sheet(1); }

std::string first_word(const std::string& t) {
  const auto start = t.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  const auto end = t.find_first_of(" ,(", start);
  return t.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool reads_as_number(const std::string& t) {
  const auto first = t.find_first_not_of(' ');
  // strtod also reads names such as inf and nan: those stay names.
  if (first == std::string::npos || !std::strchr("+-.0123456789", t[first])) return false;
  const char* start = t.c_str();
  char* end = nullptr;
  std::strtod(start, &end);
  if (end == start) return false;
  while (*end == ' ') ++end;
  return *end == '\0';
}

void take_title(const std::string& t) {
  copy_field(lens_title, lens_title_capacity, t);
  copy_field(lens_title_copy, lens_title_capacity, lens_title);
}

// The rows an event covers: its surface's row through the other end of the pick; -1, -1
// for cells outside the surface rows (wavelengths, title, system data).
bool surface_range(const cell_event_record& event, int& first, int& last) {
  const int code = event.field_code;
  const bool surface_code = (code >= 1 && code <= 10) || (code >= 14 && code <= 19) || code == field_surface_number;
  if (code == field_wavelength || (event.row < 1 && !surface_code)) {
    first = last = -1;
    return false;
  }
  go_to_surface(event.row);
  first = current_surface;
  last = event.column == -1 ? image_surface : event.column;
  if (event.row_count < 0) std::swap(first, last);
  return true;
}

// After a change: set-up, redraw and the user's callback. The first failure is what the
// event reports, so a failed set-up is not hidden by a callback that succeeds afterwards.
int common_tail(int status, int field_code, bool setup) {
  if (status != 0) return status;
  if (setup) status = run_setup();
  draw_sheet();
  keep_sheet_context();
  const int notified = notify(1, field_code);
  if (status == 0) status = notified;
  tolerance_tables_stale = 1;
  update_group_flag();
  return status;
}

}  // namespace lens_sheet_detail

void open_lens_sheet_level(int rows) {
  // A lens entry under the sheet goes on at its own surface afterwards; the sheet starts at
  // the first row. The sheet that is the open level stays where the user has it.
  if (sheet_level == 0 || sheet_levels[static_cast<std::size_t>(sheet_level)].callback != &lens_sheet_callback) {
    hold_entry_under_sheet();
    current_surface = 0;
  }
  push_sheet_level(&lens_sheet_callback, rows, 1);
  msg_prompt(msg_prompt_lens);
}

void open_lens_spreadsheet() {
  sheet_radius_mode = !pref_bool(pref_spreadsheet_curvature_mode);
  open_lens_sheet_level(9);
}

int lens_sheet_callback(cell_event_record& event) {
  switch (event.kind) {
    case cell_kind_shown: return open_event();
    case cell_kind_cancel: return compare_lens_slot(undo_slot);
    case cell_kind_close: return close_event(event.sub_code);
    case sheet_step_up:
    case sheet_step_down:
    case sheet_step_nearest:
      event.value.d = test_glass_step(event.kind, event.value.d, sheet_radius_mode == 0 && event.value_type == 2);
      return 0;
    case cell_kind_entered: return entered_event(event);
    case cell_kind_activated: return button_event(event);
    case 1:
    case 2:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 20:
    case 21:
    case 23: return row_command_event(event);
    case cell_kind_text: return typed_command_event(event);
    case cell_kind_value: {
      bool tail = true, setup = true;
      const int status = value_entry(event, tail, setup);
      return tail ? common_tail(status, event.field_code, setup) : status;
    }
    default: return 0;
  }
}

int refresh_lens_views(int with_catalog) {
  if (ccl_flag_test(flag_setup_suspended) || !lens_sheet_active) return 0;
  if (cond_cbk != 0) {
    keep_sheet_context();
    notify(1, 3);
  }
  draw_sheet();
  if (!with_catalog || !entry_links().show_catalog_lens_list) return 0;
  const int status = entry_links().show_catalog_lens_list();
  stock_lens_from_sheet_row = status == 0;
  return status;
}

int refresh_lens_spreadsheet() {
  if (reading_lens_file == 1 || ccl_flag_test(flag_window_rerun)) return 0;
  refresh_lens_views(0);
  return 0;
}

int redraw_lens_and_notify(int a, int b, int c) {
  if (image_surface < 2 || (a == 1 && sheet_selection_first < sheet_selection_last)) return 0;
  return draw_and_call(a, b, c);
}

void reset_lens_sheet() {
  forget_sheet_context();
  lens_sheet_active = 0;
  lens_sheet_open = 0;
  lens_sheet_suspended = 0;
  stock_lens_from_sheet_row = false;
  lens_sheet_drawn = 0;
  sheet_configuration_snapshot = 0;
  sheet_radius_mode = 1;
  sheet_selection_first = sheet_selection_last = 0;
}
