// The lens spreadsheet's row commands: insert, delete, reverse, change signs, group,
// dissolve, scale and the stock-lens list, raised by the row keys, the sheet's menu or the
// commands of built-in slot 101.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_links.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/lens_sheet_events.h"
#include "textout/textout_windows.h"
#include "textout/textout.h"

namespace lens_sheet_detail {

namespace {

// Carries out one row event of the sheet: its kind picks a handler, which edits the lens and
// answers 0 or a status. Before most handlers row_range makes the event's row the current surface
// and settles first and last; inserting and dissolving read that current surface, so they need it
// to have run. The resulting status then goes through common_tail. Copy, paste, the stock-lens
// list and the lens file insertion branch off before any range is taken. The commands join the
// same path by requesting a cell action of the matching kind.
constexpr int descriptor_scale_factor = 1229;
constexpr double tiny = 1e-40;

// The row range of a row command: its id's surface made current, first..last in order.
void row_range(const cell_event_record& event, int& first, int& last) {
  // The column field carries the other end of the range, -1 meaning the image surface. A negative
  // row_count marks a range running upwards: row 5 with column 3 and row_count -2 comes out as
  // 3..5.
  go_to_surface(event.row);
  first = current_surface;
  last = event.column == -1 ? image_surface : event.column;
  if (event.row_count < 0) std::swap(first, last);
}

// Sub-code 0 inserts before the range, any other after it. The capacity test comes first because
// both ways add a surface.
int insert_rows(const cell_event_record& event) {
  if (image_surface >= surface_limit()) return refuse(msg_surface_capacity, surface_limit());
  const int other = event.column == -1 ? image_surface : event.column;
  if (event.sub_code == 0) {
    int n = event.row_count < 0 ? other : current_surface;
    // Nothing goes in front of surface 0, so an insert there lands at 1.
    if (n == 0) n = 1;
    insert_surface(n);
    return 0;
  }
  // The row after the range: current surface 4 with row_count 2 covers 4..6 and gives 7; the
  // upward range 3..5, with other 3 and row_count -2, gives 6.
  const int n = event.row_count < 0 ? other - event.row_count + 1 : current_surface + event.row_count + 1;
  // Past the image there is no row to insert before, so the lens is lengthened by one and the
  // indices are marked as changed.
  if (n > image_surface) {
    ++image_surface;
    indices_changed = 1;
    update_item_dimensions();
  } else {
    insert_surface(n);
  }
  return 0;
}

int delete_rows(int first, int last) {
  const surface_record& r = surface_at(first);
  // Applies to a single row only; a longer range may include a row of role 3.
  if (first == last && r.group_kind != 0 && r.group_role == 3) return msg_lone_group_end;
  // Surface 0 and the image stay: with the image at 6, the widest range is 1..5.
  if (first < 1 || first >= image_surface || last >= image_surface) return refuse(msg_outside_rows, last);
  delete_surfaces(first, last);
  return 0;
}

int reverse_rows(int first, int last) {
  if (first < 1 || first >= image_surface) {
    sink::msg_format(msg_reverse_bounds, {});
    return status_prepared;
  }
  int message = 0, surface = -1;
  // The check fills in the message, and a surface only when one is to be named; -1 means none.
  if (!check_reverse_range(first, last, message, surface)) {
    if (surface < 0) sink::msg_format(message, {});
    else sink::msg_format(message, {surface});
    return status_prepared;
  }
  reverse_surface_range(first, last);
  keep_sheet_context();
  return 0;
}

int flip_rows(int first, int last) {
  if (first < 1 || last >= image_surface) return refuse(msg_outside_rows, last);
  flip_surface_range(first, last);
  return 0;
}

// Works on the current surface alone, whatever the range, and that must be the row of role 1.
int dissolve_rows() {
  const surface_record& r = surface_at(current_surface);
  if (r.group_kind == 0 || r.group_role != 1) return refuse(msg_not_group_start, current_surface);
  dissolve_group(current_surface);
  return 0;
}

// Scaling runs the scaling commands with the echo off: by focal length (sub-codes 1 to 3) or
// the picked surfaces by a factor the user gives.
int scale_rows(int sub_code, int first, int last) {
  std::string text;
  if (sub_code >= 1 && sub_code <= 3) {
    static const char* const forms[] = {"scale_lens_efl", "scale_lens_efl to", "scale_lens_efl by"};
    text = forms[sub_code - 1];
  } else {
    ccl_value factor{};
    factor.type = ccl_type_double;
    if (const int status = ccl_prompt_argument(descriptor_scale_factor, factor)) return status;
    const std::optional<double> given = ccl_real_of(factor.number());
    // An unreadable or practically zero factor leaves the lens unscaled and counts as success; a
    // negative one passes.
    if (!given || std::abs(*given) < tiny) return 0;
    const double r = *given;
    text = "scl srf " + std::to_string(first) + " " + std::to_string(last) + " " + round_trip_number(r);
  }
  // The setting is put back before the status is returned, so a failed command does not leave the
  // output off.
  const byte_t echo = pref_bool(pref_output_enabled);
  set_pref_bool(pref_output_enabled, ccl_off);
  const int status = ccl_execute_string(text.c_str(), 1);
  set_pref_bool(pref_output_enabled, echo);
  return status;
}

}  // namespace

int row_command_event(cell_event_record& event) {
  const int kind = event.kind;
  if (kind == 13 || kind == 14) return copy_rows(event, kind == 13);
  if (kind == 15) return paste_rows(event);
  if (kind == 17) {
    go_to_surface(std::max(event.row, 1));
    // True only when the list is linked and answers 0.
    stock_lens_from_sheet_row = entry_links().show_catalog_lens_list && entry_links().show_catalog_lens_list() == 0;
    return 0;
  }
  if (kind == 18) {
    go_to_surface(std::max(event.row, 1));
    return common_tail(entry_links().insert_lens_file ? entry_links().insert_lens_file() : 0, event.field_code, true);
  }
  int first = 0, last = 0;
  row_range(event, first, last);
  int status = 0;
  switch (kind) {
    case 1: status = insert_rows(event); break;
    case 2: status = delete_rows(first, last); break;
    case 12: status = reverse_rows(first, last); break;
    case 16: status = flip_rows(first, last); break;
    case 20: status = make_element_group(first, last); break;
    case 21: status = dissolve_rows(); break;
    case 23: status = scale_rows(event.sub_code, first, last); break;
    // An unknown kind skips common_tail.
    default: return 0;
  }
  return common_tail(status, event.field_code, true);
}

}  // namespace lens_sheet_detail

int open_lens_spreadsheet_cmd() {
  static const struct {
    int command, kind;
  } rows[] = {{273, 14}, {274, 13}, {275, 2},  {276, 15}, {277, 1},  {278, 12},
              {279, 16}, {280, 18}, {281, 17}, {282, 20}, {283, 21}, {284, 23}};
  for (const auto& r : rows) {
    if (r.command != ccl_command) continue;
    // Only 277 takes an argument, the sub-code choosing before or after; without one it is 0,
    // before.
    const int sub_code = r.command == 277 && arg_present(0) ? argument_int(0) : 0;
    request_cell_action(r.kind, sub_code);
  }
  return 0;
}
