// The stock-lens dialog: a spreadsheet level whose buttons and fields choose the lens type,
// the sort key and the focal-length and diameter windows, whose rows list the matching
// lenses, and whose acceptance inserts the chosen one; the commands that open it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "lensfiles/stock_lens_catalog.h"
#include "textout/textout.h"
#include "textout/textout_windows.h"

namespace {

constexpr int msg_not_in_catalog = -433;
constexpr int msg_list_title = -439;
constexpr int msg_object_surface = -864;
constexpr int first_type_label = -448;           // -448..-450 for types 1..3
constexpr int first_sort_label = -451;           // -451..-453 for keys 12, 13, 11
constexpr int field_central_focal_length = 101;  // 101..104 the four windows
constexpr int field_part_name = 105;
constexpr int field_catalog = 106;
constexpr int kind_text = 3 << 11;
constexpr int kind_radio = 4 << 11;
constexpr int kind_chosen_radio = 6 << 11;
constexpr int kind_button = 12 << 11;
constexpr int dialog_rows = 6;
constexpr double window_limit = 10000;

std::int32_t* window_value(int field) {
  std::int32_t* values[] = {&lens_catalog.central_focal_length, &lens_catalog.focal_length_range,
                            &lens_catalog.central_diameter, &lens_catalog.diameter_range};
  return values[field - field_central_focal_length];
}

bool inside(std::int32_t value, std::int32_t centre, std::int32_t range) {
  return std::llabs(static_cast<long long>(value) - centre) <= range;
}

// The catalog name centred in 17 columns as the button shows it.
std::string centred_catalog_name() {
  std::string name = lens_catalog.name;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const int n = static_cast<int>(name.size());
  const int left = n >= 16 ? 0 : n <= 7 ? 4 : (17 - n) / 2;
  std::string text(static_cast<std::size_t>(left), ' ');
  text += name;
  if (text.size() < 17) text.append(17 - text.size(), ' ');
  return text;
}

// A radio button: the sheet draws its circle (filled for the chosen one of its group, the
// kind a pressed button takes, where the cursor finds it after the reprint) on the blanks
// before the caption.
void button(int code, int message, bool marked) {
  begin_output_field(code | (marked ? kind_chosen_radio : kind_radio), 0);
  print_text((std::string("   ") + sink::msg_text(message)).c_str());
  print_text(" ");
}

void number_field(const char* label, int field) {
  print_text(label);
  begin_output_field(field, 0);
  char text[48];
  std::snprintf(text, sizeof text, "%10s",
                format_number(lens_catalog.display[field - field_central_focal_length], 2, 0));
  print_text(text);
}

void print_dialog() {
  clear_text_area(level_area(), 1);
  print_text("Lens Types:  ");
  for (int t = 1; t <= 3; ++t) button(t, first_type_label - (t - 1), lens_catalog.type_selection == t);
  print_text("\nSort By:     ");
  for (const int key : {sort_by_focal_length, sort_by_diameter, sort_by_part})
    button(key, first_sort_label - (key == sort_by_part ? 2 : key - sort_by_focal_length),
           lens_catalog.sort_key == key);
  print_text("\n");
  number_field("Central Efl: ", field_central_focal_length);
  number_field("   +/- Range: ", field_central_focal_length + 1);
  print_text("\n");
  number_field("Central Dia: ", field_central_focal_length + 2);
  number_field("   +/- Range: ", field_central_focal_length + 3);
  print_text("\nCatalog: ");
  // The catalog is chosen in a list of its own: a push button, no choice among the others.
  begin_output_field(field_catalog | kind_button, 0);
  print_text(centred_catalog_name().c_str());
  print_text(" Part Name: ");
  begin_output_field(field_part_name | kind_text, 0);
  char part[24];
  std::snprintf(part, sizeof part, " %-10s",
                lens_catalog.selected >= 0
                    ? lens_catalog.entries[static_cast<std::size_t>(lens_catalog.selected)].part_name
                    : "");
  print_text(part);
  print_text("\n");
  refresh_output_window();
  output_window = current_text_window;
}

// The matching lenses as the rows of the browse list, the selected one highlighted.
void print_list_rows() {
  const int kept_output = output_window;
  const std::vector<std::string> rows = catalog_list_rows();
  const auto at = std::find(lens_catalog.shown.begin(), lens_catalog.shown.end(), lens_catalog.selected);
  const int row = lens_catalog.selected >= 0 && at != lens_catalog.shown.end()
                      ? static_cast<int>(at - lens_catalog.shown.begin())
                      : -1;
  select_list_row(static_cast<int>(rows.size()), std::max(row, 0));
  for (const std::string& text : rows) print_text_line(text.c_str());
  if (row < 0) select_list_row(0, -1);
  output_window = kept_output;
}

void windows_to_display() {
  for (int k = 0; k < 4; ++k) lens_catalog.display[k] = *window_value(field_central_focal_length + k) / 1000.0;
}

void preview_selection() {
  if (lens_catalog.selected >= 0) show_catalog_lens();
  else clear_catalog_preview();
}

void refresh_list() {
  rebuild_catalog_list();
  print_list_rows();
  preview_selection();
}

// A part typed by name: the windows and the type move so that the list shows it, in file
// order, selected.
int choose_part(const char* typed) {
  const std::string name = typed ? typed : "";
  std::string trimmed = name;
  trimmed.erase(0, trimmed.find_first_not_of(' '));
  trimmed.erase(trimmed.find_last_not_of(' ') + 1);
  const int i = find_catalog_part(trimmed);
  if (i < 0) {
    sink::msg_format(msg_not_in_catalog, trimmed.c_str());
    return status_prepared;
  }
  const catalog_lens_entry& e = lens_catalog.entries[static_cast<std::size_t>(i)];
  lens_catalog.type_selection = std::clamp<int>(e.lens_type, 1, 3);
  if (!inside(e.focal_length, lens_catalog.central_focal_length, lens_catalog.focal_length_range)) {
    lens_catalog.central_focal_length = e.focal_length;
    lens_catalog.display[0] = e.focal_length / 1000.0;
  }
  if (!inside(e.diameter, lens_catalog.central_diameter, lens_catalog.diameter_range)) {
    lens_catalog.central_diameter = e.diameter;
    lens_catalog.display[2] = e.diameter / 1000.0;
  }
  lens_catalog.sort_key = sort_by_part;
  rebuild_catalog_list();
  lens_catalog.selected = i;
  print_list_rows();
  show_catalog_lens();
  return 0;
}

int enter_window(int field, double value) {
  double limited = std::clamp(value, -window_limit, window_limit);
  if (field == field_central_focal_length + 1 || field == field_central_focal_length + 3) limited = std::fabs(limited);
  to_thousandths(limited, *window_value(field));
  lens_catalog.display[field - field_central_focal_length] = value;
  refresh_list();
  return 0;
}

int button_event(int field) {
  if (field >= 1 && field <= 3) {
    lens_catalog.type_selection = field;
    refresh_list();
  } else if (field == sort_by_part || field == sort_by_focal_length || field == sort_by_diameter) {
    lens_catalog.sort_key = field;
    sort_catalog_list();
    print_list_rows();
    if (lens_catalog.shown.empty()) clear_catalog_preview();
  } else if (field == field_catalog) {
    return ccl_execute_string("select_lens_catalog", 0);
  }
  return 0;
}

// Accepting inserts the lens previewed last; the browse list's close (kind 7) that follows
// ends the dialog.
int close_event(int sub_code) {
  const int entry = lens_catalog.selected;
  // The sheet's own insertion is one of its rows: quiet, shown by the sheet's redrawn rows.
  const bool from_sheet = std::exchange(stock_lens_from_sheet_row, false);
  const bool accepted = sub_code == 0 && entry >= 0 && !sheets_closing_for_entry;
  if (accepted) current_surface = std::min(lens_catalog.insertion_surface, static_cast<int>(image_surface));
  const bool quiet = from_sheet && !ccl_flag_test(flag_lens_echo_off);
  if (quiet) ccl_flag_set(flag_lens_echo_off);
  const int status = accepted ? insert_catalog_lens(entry, from_sheet) : 0;
  if (quiet) ccl_flag_clear(flag_lens_echo_off);
  // Nothing inserted: a typed entry goes on at its own surface, not at the one named.
  current_surface = take_entered_surface(current_surface);
  return status;
}

int field_text(cell_event_record& event, int field) {
  if (!event.value.p) return 0;
  char* text = static_cast<char*>(event.value.p);
  if (field == field_part_name)
    std::snprintf(text, entered_text.size(), "%s",
                  lens_catalog.selected >= 0
                      ? lens_catalog.entries[static_cast<std::size_t>(lens_catalog.selected)].part_name
                      : "");
  else if (field >= field_central_focal_length && field < field_part_name)
    std::snprintf(text, entered_text.size(), "%s",
                  format_number(lens_catalog.display[field - field_central_focal_length], 2, 0));
  return 0;
}

int value_event(const cell_event_record& event, int field) {
  if (field == field_part_name) return choose_part(static_cast<const char*>(event.value.p));
  if (field < field_central_focal_length || field > field_central_focal_length + 3) return 0;
  return enter_window(field, event.value_type == 1 ? static_cast<double>(event.value.i) : event.value.d);
}

int list_event(const browse_event& event) {
  if (event.kind == browse_kind_closed) {
    close_catalog_records();
    lens_catalog.dialog_open = false;
    return 0;
  }
  if (event.kind != browse_kind_selected && event.kind != browse_kind_chosen) return 0;
  if (event.row < 0 || event.row >= static_cast<int>(lens_catalog.shown.size())) return 0;
  lens_catalog.selected = lens_catalog.shown[static_cast<std::size_t>(event.row)];
  show_catalog_lens();
  if (lens_catalog.dialog_open) print_dialog();
  return 0;
}

}  // namespace

int catalog_dialog_callback(cell_event_record& event) {
  const int field = event.field_code & 0x7FF;
  int status = 0;
  switch (event.kind) {
    case cell_kind_shown:
      lens_catalog.dialog_open = true;
      windows_to_display();
      break;
    case cell_kind_entered: return field_text(event, field);
    case cell_kind_activated: status = button_event(field); break;
    case cell_kind_value: status = value_event(event, field); break;
    case cell_kind_text: return event.value.p ? ccl_execute_string(static_cast<const char*>(event.value.p), 0) : 0;
    case cell_kind_close: return close_event(event.sub_code);
    default: return 0;
  }
  if (lens_catalog.dialog_open) print_dialog();
  return status;
}

int show_catalog_lens_list() {
  if (lens_catalog.entries.empty() || !open_catalog_records()) {
    close_catalog_records();
    return msg_no_stock_catalog;
  }
  const bool opens = !lens_catalog.dialog_open;
  lens_catalog.insertion_surface = current_surface;
  preview_window_begin(sink::msg_text(msg_list_title), &list_event, opens ? &catalog_dialog_callback : nullptr,
                       dialog_rows, 1);
  if (opens) set_level_start_field(field_part_name | kind_text, 0);
  lens_catalog.selected = -1;
  windows_to_display();
  refresh_list();
  return 0;
}

int catalog_lens_command() {
  if (ccl_command == 503) {
    const int surface = argument_int(0);
    if (const int status = refuse_outside(surface, 0, image_surface)) return status;
    keep_entered_surface();
    current_surface = surface;
  } else if (current_surface == 0) {
    return refuse(msg_object_surface, 0);
  }
  return show_catalog_lens_list();
}

void reprint_catalog_dialog() {
  if (lens_catalog.dialog_open) print_dialog();
}
