// The slider-set sheet: the user picks the lens parameters of the set row by row, the plot
// that follows the sliders and its options, and loads or saves the set by name. Closing the
// sheet shows the sliders. While the sheet's own events run every surface has a decentre
// record, so that decentres and tilts can be picked anywhere; between them the lens holds only
// the records its entries use, so that a line typed meanwhile (a save, a reversal) meets the
// lens as it is, not one decentred everywhere.
#include "optimize/slider_set_sheet.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "optimize/slider_sets.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensentry/lensentry.h"
#include "optimize/opt_internal.h"
#include "optimize/parameter_choice.h"
#include "textout/textout.h"

namespace {

enum slider_field : int {
  field_surface = 1,
  field_configuration = 2,
  field_parameter = 3,
  field_value = 4,
  field_no_graphics = 10,
  field_lens_only = 11,
  field_last_choice = 16,
  field_one_field = 51,
  field_plot_field = 52,
  field_three_fields = 53,
  field_scale = 60,
  field_callback = 61,
  field_callback_number = 62,
  field_track = 63,
  field_count = 64,
  field_name = 70,
  field_save = 71,
};

constexpr int locked = 0x8000, prompted = 0x4000, button = 0x6000;
constexpr int topic = -1019;
constexpr int msg_title = -2339, msg_prompt_opened = -2338, msg_scale = -2348, msg_one_field = -2354, msg_field = -2355,
              msg_three_fields = -2356, msg_entries = -2340, msg_track = -2365, msg_headings = -2452,
              msg_callback = -2357, msg_callback_number = -2447, msg_set_name = -2456, msg_save = -2457,
              msg_surface_range = -2364, msg_configuration_range = -2453, msg_no_list = -2451, msg_no_match = -2450,
              msg_also_variable = -2460;

// Surfaces that received a decentre record only because the sheet is open.
std::vector<char> added_decentres;

bool decentre_type(int type) { return (type >= 13 && type <= 18) || (type >= 115 && type <= 117); }

slider_set_state& set() { return slider_set(); }

variable_record& entry(int row) { return set().entries[static_cast<size_t>(row)]; }

// A record as a new one starts: a marked surface whose record the user has since given a
// decentre or tilt (by a typed command) keeps it.
bool untouched(const decentre_tilt_record& d) {
  const double values[] = {d.DCX, d.DCY, d.DCZ, d.TLA, d.TLB, d.TLC, d.TOX, d.TOY, d.TOZ};
  for (double v : values)
    if (v != 0) return false;
  for (int k = 0; k < 9; ++k)
    if (d.rotation[k] != (k % 4 == 0 ? 1.0 : 0.0)) return false;
  return d.DT == 1 && d.pickup_kind == 0 && d.ref_surface == 0 && d.BCR == 0;
}

int add_decentres() {
  added_decentres.resize(static_cast<size_t>(image_surface + 1), 0);
  for (int s = 0; s <= image_surface; ++s) {
    if (surface_array[s].coordinate_record) continue;
    if (!ensure_decentre_record(s)) return status_no_room;
    added_decentres[static_cast<size_t>(s)] = 1;
  }
  return 0;
}

void remove_unused_decentres() {
  for (int i = 0; i < set().count; ++i)
    if (decentre_type(entry(i).type) && entry(i).surface < static_cast<int>(added_decentres.size()))
      added_decentres[static_cast<size_t>(entry(i).surface)] = 0;
  for (int s = 0; s <= image_surface && s < static_cast<int>(added_decentres.size()); ++s) {
    decentre_tilt_record*& d = surface_array[s].coordinate_record;
    if (!added_decentres[static_cast<size_t>(s)] || !d || !untouched(*d)) continue;
    free_special_record(d);
    d = nullptr;
  }
  added_decentres.clear();
}

int setup_failed(int status) {
  msg_format(status, {setup_surface});
  return status_prepared;
}

void item(int field, int marked, int message) { msg_print_field(field, 0, marked, message); }

void print_sheet() {
  const slider_set_state& s = set();
  const slider_set_settings& o = s.settings;
  const int choice = o.plot_choice;
  set_spreadsheet_title(topic, msg_title);
  // An option's box stands wider than its words: a blank keeps each clear of the next. With
  // six blanks the plot options would pass a row's 128 characters, so the lens drawing
  // joins the first row, the options' order kept.
  item(field_no_graphics, choice == 10, -2350);
  print_blanks(1);
  item(field_lens_only, choice == 11, -2435);
  print_newline();
  item(12, choice == 12, -2351);
  print_blanks(1);
  item(15, choice == 15, -2375);
  print_blanks(1);
  item(13, choice == 13, -2352);
  print_blanks(1);
  item(14, choice == 14, -2353);
  print_blanks(1);
  item(16, choice == 16, -2437);
  print_text("@\n");

  msg_print(msg_scale);
  begin_output_field((choice < 12 ? locked : 0) | field_scale, 0);
  print_number(o.plot_scale);
  print_text(" | ");
  const int fields_lock = choice < 12 || choice == 13 || choice == 16 ? locked : 0;
  msg_print_field(fields_lock | field_one_field, 0, !o.three_fields, msg_one_field);
  // The button's box stands wider than its words: the label after it keeps clear of it.
  print_blanks(2);
  msg_print(msg_field);
  begin_output_field((o.three_fields ? locked : fields_lock) | field_plot_field, 0);
  print_number(o.plot_field);
  print_blanks(2);
  msg_print_field(fields_lock | field_three_fields, 0, o.three_fields, msg_three_fields);
  print_text("@@\n");

  msg_print(msg_entries);
  begin_output_field(field_count, 0);
  print_formatted(" %2d ", s.count);
  print_blanks(35);
  item(field_track, o.track, msg_track);
  print_text("@\n");
  msg_print(msg_headings);
  print_text("@\n");

  for (int i = 0; i < s.count; ++i) {
    const variable_record& v = s.entries[static_cast<size_t>(i)];
    begin_output_field(field_surface, i);
    print_formatted(" %3d ", v.surface);
    print_blanks(2);
    begin_output_field((num_configurations > 1 ? 0 : locked) | field_configuration, i);
    print_formatted(" %3d ", v.configuration);
    print_blanks(2);
    begin_output_field(prompted | field_parameter, i);
    print_formatted(" %-50s ", s.labels[static_cast<size_t>(i)].c_str());
    print_text(" | ");
    begin_output_field(locked | field_value, i);
    print_number(v.type == 0 ? 0.0 : v.value);
    print_text("@\n");
  }

  msg_print_field(field_callback, 0, o.user_callback, msg_callback);
  print_blanks(28);
  msg_print(msg_callback_number);
  begin_output_field((o.user_callback ? 0 : locked) | field_callback_number, 0);
  print_formatted("%6d ", o.callback_number);
  print_text("@@\n");

  msg_print(msg_set_name);
  begin_output_field(prompted | field_name, 0);
  print_formatted(" %-50s ", s.name.c_str());
  print_blanks(2);
  msg_print_field((s.name.empty() ? locked : button) | field_save, 0, 0, msg_save);
  print_text("@\n");
}

void redraw(bool clear) {
  if (clear) clear_text_area(3, 1);
  set_level_rows(set().count + 7);
  print_sheet();
  refresh_output_window();
  output_window = current_text_window;
}

void reread(int row) {
  if (entry(row).type != 0) slider_set_describe_entry(row);
}

// A parameter for the row, by prompt (typed null) or by name, among those its surface offers.
int choose_parameter(int row, const char* typed) {
  variable_record& v = entry(row);
  int type = 0, sub = 0;
  if (const int status =
          choose_surface_parameter(typed, v.surface, v.configuration, msg_no_list, msg_no_match, type, sub);
      status != 0)
    return status;
  if (set().settings.user_callback) {
    for (int k = 0; k <= last_variable_index; ++k) {
      const variable_record& o = variables[k];
      if (o.type == type && o.sub_index == sub && o.surface == v.surface && o.configuration == v.configuration &&
          msg_confirm(msg_also_variable) != 0)
        return 0;
    }
  }
  v.type = type;
  v.sub_index = sub;
  v.upper_bound = 0;
  slider_set_describe_entry(row);
  return 0;
}

void set_surface(int row, int n) {
  if (n > image_surface) {
    msg_box(msg_surface_range, {image_surface + 1});
    return;
  }
  variable_record& v = entry(row);
  if (n < 0) {
    slider_set_clear_entry(row);
    return;
  }
  v.surface = n;
  // A sub-index the new surface does not have (an asphere's term) leaves the row empty.
  if (v.type != 0 && variable_index_invalid(v.type, v.sub_index, n)) {
    slider_set_clear_entry(row);
    entry(row).surface = n;
  }
  reread(row);
}

void set_configuration(int row, int n) {
  if (n > num_configurations) {
    msg_box(msg_configuration_range, {num_configurations + 1});
    return;
  }
  if (n < 0) {
    slider_set_clear_entry(row);
    return;
  }
  entry(row).configuration = n;
  reread(row);
}

int entered(const cell_event_record& e, int row) {
  const char* text = e.value.p ? static_cast<const char*>(e.value.p) : "";
  if (e.value_type == 3) {
    if (e.field_code == field_parameter) return choose_parameter(row, text);
    if (e.field_code == field_name) return slider_set_load(text);
    return 0;
  }
  const double x = e.value_type == 1 ? e.value.i : e.value.d;
  const int n = static_cast<int>(std::lround(x));
  slider_set_settings& o = set().settings;
  switch (e.field_code) {
    case field_surface: set_surface(row, n); break;
    case field_configuration: set_configuration(row, n); break;
    case field_plot_field: o.plot_field = x; break;
    case field_scale: o.plot_scale = std::fabs(x); break;
    case field_callback_number: o.callback_number = n; break;
    case field_count:
      if (n < 0 || n > slider_set_capacity) return refuse_cell_range(msg_entries, 0, slider_set_capacity, n);
      set().count = n;
      slider_set_clear_from(n);
      break;
    default: break;
  }
  return 0;
}

int activated(const cell_event_record& e, int row) {
  slider_set_settings& o = set().settings;
  const int f = e.field_code;
  if (f >= field_no_graphics && f <= field_last_choice) {
    o.plot_choice = f;
    return 0;
  }
  switch (f) {
    case field_parameter: return choose_parameter(row, nullptr);
    case field_one_field: o.three_fields = false; return 0;
    case field_three_fields: o.three_fields = true; return 0;
    case field_callback:
      o.user_callback = !o.user_callback;
      if (!o.user_callback) o.callback_number = 0;
      return 0;
    case field_track: o.track = !o.track; return 0;
    case field_name: return slider_set_load_prompted();
    case field_save: return slider_set_save();
    default: return 0;
  }
}

void put_cell_text(cell_event_record& e, int row) {
  if (!e.value.p) return;
  char* out = static_cast<char*>(e.value.p);
  const int size = static_cast<int>(entered_text.size());
  const slider_set_state& s = set();
  switch (e.field_code) {
    case field_surface: std::snprintf(out, size, "%d", entry(row).surface); break;
    case field_configuration: std::snprintf(out, size, "%d", entry(row).configuration); break;
    case field_parameter: std::snprintf(out, size, "%s", s.labels[static_cast<size_t>(row)].c_str()); break;
    case field_plot_field: std::snprintf(out, size, "%s", format_number(s.settings.plot_field, 2, 0)); break;
    case field_scale: std::snprintf(out, size, "%s", format_number(s.settings.plot_scale, 2, 0)); break;
    case field_callback_number: std::snprintf(out, size, "%d", s.settings.callback_number); break;
    case field_count: std::snprintf(out, size, "%d", s.count); break;
    case field_name: std::snprintf(out, size, "%s", s.name.c_str()); break;
    default: break;
  }
}

int shown() {
  if (const int status = lens_setup(); status != 0) {
    request_level_action_109();
    return setup_failed(status);
  }
  tolerance_tables_stale = 1;
  ccl_flag_set(flag_slider_sheet_open);
  slider_set_state& s = set();
  // A set belongs to the lens file it was made for.
  const std::string lens_file = pref_string(pref_lens_file);
  if (s.lens_file != lens_file) {
    slider_set_reset();
    s.lens_file = lens_file;
  }
  for (int i = 0; i < slider_set_capacity; ++i) {
    if (entry(i).type == 0) slider_set_clear_entry(i);
    else reread(i);
  }
  redraw(false);
  return 0;
}

int closing(int sub_code) {
  for (int i = 0; i < set().count; ++i)
    if (entry(i).type != 0 && entry(i).surface > image_surface) slider_set_clear_entry(i);
  slider_set_raise_configurations();
  remove_unused_decentres();
  int status = lens_setup();
  if (status != 0) status = setup_failed(status);
  else if (sub_code == 0) status = slider_set_show();
  ccl_flag_clear(flag_slider_sheet_open);
  return status;
}

// An event that chooses or reads the rows' parameters: every surface has its decentre
// record while it runs, and the records no entry uses go again afterwards.
int edit_event(cell_event_record& e, int row) {
  if (const int status = add_decentres(); status != 0) return status;
  int status = 0;
  switch (e.kind) {
    case cell_kind_shown: status = shown(); break;
    case cell_kind_value: status = entered(e, row); break;
    case cell_kind_activated: status = activated(e, row); break;
    default: {
      cell_event_record as_value = e;
      as_value.value_type = 3;
      status = entered(as_value, row);
      break;
    }
  }
  if (e.kind != cell_kind_shown && status == 0) {
    status = lens_setup();
    redraw(true);
    if (status != 0) status = setup_failed(status);
  }
  remove_unused_decentres();
  return status;
}

}  // namespace

int slider_set_sheet_callback(cell_event_record& e) {
  const int row = e.row < 0 || e.row >= slider_set_capacity ? 0 : e.row;
  switch (e.kind) {
    case cell_kind_cancel: return 0;
    case cell_kind_close: return closing(e.sub_code);
    case cell_kind_entered: put_cell_text(e, row); return 0;
    case cell_kind_text:
      if (e.field_code != field_parameter && e.field_code != field_name) {
        const int status = e.value.p ? ccl_execute_string(static_cast<const char*>(e.value.p), 1) : 0;
        if (status != 0) return status;
        redraw(true);
        return 0;
      }
      return edit_event(e, row);
    case cell_kind_shown:
    case cell_kind_value:
    case cell_kind_activated: return edit_event(e, row);
    default: return 0;
  }
}

int slider_window_open() {
  push_sheet_level(&slider_set_sheet_callback, set().count + 7, 0);
  mark_next_level();
  msg_prompt(msg_prompt_opened);
  return 0;
}
