// The coordinate editor: decentre, tilt and tilt-offset values of the surface, their order,
// the reference a global-coordinate or group member gives them, the pickup, the return of
// the frame and the bend switches. Values and switches go through the commands a user would
// type at the surface, so the checks and echo rules are those of typed entry. A record the
// editor made for itself and that stayed empty is removed again at the close.

#include <cmath>
#include <cstdio>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/decentres.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/special_editor.h"
#include "textout/textout.h"

namespace {

constexpr int skip = 0x8000, item_kind = 12 << 11;
constexpr int field_order = 653, field_dcx = 654, field_tlc = 659, field_return = 660, field_bcr = 664, field_tox = 666,
              field_toz = 668, field_ben = 1997, field_global = 2036, field_pickup = 2037, field_undo = 2047;
constexpr int msg_decenter = -588, msg_decenter_r = -1376, msg_order = -872, msg_order_r = -1378, msg_order_tilt = -871,
              msg_order_tilt_r = -1377, msg_no_reference = -1262, msg_reference = -1264, msg_pickup = -646,
              msg_no_pickup = -649, msg_td = -648, msg_tdm = -647, msg_from_surface = -650, msg_global = -674,
              msg_global_r = -662, msg_global_relative = -1000, msg_local = -661, msg_ben = -1048, msg_bcr = -1229,
              msg_undo = -591, msg_picked_up = -651;
constexpr double tiny = 1e-40;

// The decentres' heading and row: each value a blank and eleven characters after a rule, the
// first after the row's two marks. With a reference surface the heading has a message of its
// own.
const column_layout decentre_rows{
    "coordinate editor, decentres", {{0, -589}}, "\\|`", {{"X decenter", 13}, {"Y decenter", 13}, {"Z decenter", 13}}};
const column_layout referred_decentre_rows{"coordinate editor, decentres from a reference surface",
                                           {{0, -1375}},
                                           "\\|`",
                                           {{"X decenter", 13}, {"Y decenter", 13}, {"Z decenter", 13}}};
// The tilts' heading of two lines over the tilts and, right of a double rule, the tilt
// origin's offsets, each line the tilts' message and then the offsets' one.
const column_layout tilt_rows{"coordinate editor, tilts and tilt origin",
                              {{0, -1260}, {0, -1261, 0, true}, {0, -590}, {0, -1259}},
                              "\\|`",
                              {{"X tilt degrees", 13},
                               {"Y tilt degrees", 13},
                               {"Z tilt degrees", 13},
                               {"X tilt origin", 14},
                               {"Y tilt origin", 13},
                               {"Z tilt origin", 13}}};

bool keep = false;  // the record existed at the first display, or the user changed something

bool group_member_not(const surface_record& r, int role) { return r.group_kind == 1 && r.group_role != role; }

// The surface the values are given relative to; -1 none.
int reference_surface(int s) {
  const surface_record& r = surface_at(s);
  if (group_member_not(r, 1)) return group_start_surface(s);
  return r.global_ref_record ? r.global_ref_record->ref_surface : -1;
}

bool picked_up(const decentre_tilt_record& d) { return d.pickup_kind != 0; }

void value_or_number(int field, double value, bool editable) {
  if (editable) print_editor_value(field, value);
  else print_number(value);
}

void coordinate_rows(int s) {
  surface_record& r = surface_at(s);
  decentre_tilt_record& d = *r.coordinate_record;
  const int R = reference_surface(s);
  const bool editable = !picked_up(d);
  print_text("@\n");

  msg_print(R >= 0 ? msg_decenter_r : msg_decenter);
  if (editable) begin_output_field(item_kind + field_order, s);
  if (d.DT >= 0) msg_print(R >= 0 ? msg_order_r : msg_order, {R});
  else msg_print(R >= 0 ? msg_order_tilt_r : msg_order_tilt, {R});
  print_text("@\n");

  if (R >= 0) {
    print_text("`");
    print_blanks(R >= 100 ? 2 : 3);
    msg_print(msg_reference);
    print_formatted(R < 10 ? "%1d" : R < 100 ? "%2d" : R < 1000 ? "%3d" : "%4d", R);
    print_blanks(R < 10 ? 3 : R < 1000 ? 2 : 1);
    print_text("`");
  } else {
    msg_print(msg_no_reference);
  }
  print_newline();
  print_column_headings(R >= 0 ? referred_decentre_rows : decentre_rows);
  print_newline();

  const double decentres[] = {d.DCX, d.DCY, d.DCZ};
  print_text("|`");
  for (int k = 0; k < 3; ++k) {
    if (k > 0) print_text("| ");
    value_or_number(field_dcx + k, decentres[k], editable);
  }
  print_text("|`\n");

  // The offsets' half is greyed while the surface bends, which takes the offsets away.
  for (std::size_t line = 0; line < 2; ++line) {
    msg_print(tilt_rows.heading[2 * line].message);
    if (r.BEN) begin_output_field(skip, s);
    msg_print(tilt_rows.heading[2 * line + 1].message);
    print_text("`\n");
  }

  const double tilts[] = {d.TLA, d.TLB, d.TLC};
  print_text("|`");
  for (int k = 0; k < 3; ++k) {
    if (k > 0) print_text("| ");
    value_or_number(field_dcx + 3 + k, tilts[k], editable);
  }
  const double offsets[] = {d.TOX, d.TOY, d.TOZ};
  print_text("|| ");
  for (int k = 0; k < 3; ++k) {
    if (k > 0) print_text("| ");
    if (r.BEN) {
      begin_output_field(skip + field_tox + k, s);
      print_number(offsets[k]);
    } else {
      value_or_number(field_tox + k, offsets[k], editable);
    }
  }
  print_text("|`\n@\n");

  msg_print(msg_pickup);
  print_blanks(5);
  if (group_member_not(r, 1) || s == 0) {
    d.pickup_kind = 0;
    d.ref_surface = 0;
  } else {
    begin_output_field(item_kind + field_pickup, s);
  }
  msg_print(d.pickup_kind == 0 ? msg_no_pickup : d.pickup_kind > 0 ? msg_td : msg_tdm);
  if (picked_up(d)) {
    msg_print(msg_from_surface);
    print_formatted("%3d", d.ref_surface);
  }
  print_text("@\n");

  msg_print(msg_global);
  print_blanks(5);
  if (s > 1 && !r.BEN) begin_output_field(item_kind + field_global, s);
  if (R >= 0) {
    msg_print(msg_global_r);
    msg_print(msg_global_relative);
    print_formatted("%3d", R);
  } else {
    msg_print(msg_local);
    print_blanks(6);
    msg_print(msg_ben);
    const bool may_bend = s > 0 && s < image_surface && !group_member_not(r, 0) && d.DT > 0 && !r.return_record &&
                          std::fabs(d.TOX) < tiny && std::fabs(d.TOY) < tiny && std::fabs(d.TOZ) < tiny;
    if (!may_bend) r.BEN = 0;
    else begin_output_field(item_kind + field_ben, s);
    print_formatted(" %s ", r.BEN ? "Yes" : " No");
  }
  print_text("@\n");

  const bool return_disabled = r.group_kind == 1 ? r.group_role != 3 : (r.BEN || s == 0 || s == image_surface);
  if (return_disabled && r.return_record) {
    std::free(r.return_record);
    r.return_record = nullptr;
  }
  if (return_disabled) begin_output_field(skip, s);
  print_formatted("%s ", "Coordinate return:");
  begin_output_field(return_disabled ? skip + field_return : item_kind + field_return, s);
  if (r.return_record) {
    const int back = r.return_record->ref_surface;
    print_formatted(" %s ", "Yes");
    print_formatted("   %s  ", "Return to surface:");
    begin_output_field(field_return, s);
    print_formatted("%3d", back);
    if (back == s) print_formatted(" %s", "(untilted coordinates)");
  } else {
    print_formatted(" %s ", " No");
  }
  print_text("@\n");

  msg_print(msg_bcr);
  begin_output_field(s == 0 || s == image_surface ? skip + field_bcr : item_kind + field_bcr, s);
  print_formatted(" %s ", d.BCR ? "Yes" : " No");
  print_text("@\n");

  begin_output_field(item_kind + field_undo, s);
  msg_print(msg_undo);
  print_text("@\n");
}

int prepare(int s, bool first) {
  if (first) keep = surface_at(s).coordinate_record != nullptr;
  if (surface_at(s).coordinate_record) return 0;
  if (!ensure_decentre_record(s)) {
    sink::msg_format(msg_special_data_no_memory, {});
    return status_prepared;
  }
  run_setup();
  return 0;
}

int coordinate_activate(int s, cell_event_record& event) {
  surface_record& r = surface_at(s);
  const decentre_tilt_record* d = r.coordinate_record;
  const int field = event.field_code & 0x7FF;
  if (field != field_return) keep = true;
  switch (field) {
    case field_order: return run_entry_text(std::string("DT ") + (d && d->DT >= 0 ? "-1" : "1"));
    case field_return: return run_entry_text(r.return_record ? "RCD" : "RCO");
    case field_bcr: return run_entry_text(d && d->BCR ? "BCR_OFF" : "BCR");
    case field_ben: return run_entry_text(r.BEN ? "BEND_OFF" : "BEN");
    case field_global: return run_entry_text("GCOORDOPT");
    case field_pickup: return run_entry_text("TDCPKPOPT");
    case field_undo: return run_entry_text("TDD");
    default: return 0;
  }
}

int coordinate_value(int s, cell_event_record& event) {
  const decentre_tilt_record* d = surface_at(s).coordinate_record;
  const int field = event.field_code & 0x7FF;
  if (d && picked_up(*d)) {
    sink::msg_box(msg_picked_up, {});
    return 0;
  }
  keep = true;
  const double v = event_real(event);
  static const char* const names[] = {"DCX", "DCY", "DCZ", "TLA", "TLB", "TLC"};
  if (field == field_order) return run_entry_text(v < 0 ? "DT -1" : "DT 1");
  if (field == field_return) return run_entry_text("RCO " + std::to_string(static_cast<int>(v)));
  if (field >= field_dcx && field <= field_tlc)
    return run_entry_text(std::string(names[field - field_dcx]) + " " + round_trip_number(v));
  if (field >= field_tox && field <= field_toz)
    return run_entry_text(std::string(field == field_tox   ? "TOX "
                                      : field == field_toz ? "TOZ "
                                                           : "TOY ") +
                          round_trip_number(v));
  return 0;
}

bool coordinate_entered(int s, const cell_event_record& event, char* text) {
  const int field = event.field_code & 0x7FF;
  const surface_record& r = surface_at(s);
  if (field == field_return && event.row == s && r.return_record) {
    std::snprintf(text, entered_text.size(), "%d", r.return_record->ref_surface);
    return true;
  }
  if (field == field_order || field == field_bcr || field == field_ben || field == field_global ||
      field == field_pickup || field == field_undo || field == field_return)
    return true;
  const decentre_tilt_record* d = r.coordinate_record;
  if (!d) return true;
  const double values[] = {d->DCX, d->DCY, d->DCZ, d->TLA, d->TLB, d->TLC};
  if (field >= field_dcx && field <= field_tlc) write_number_text(text, values[field - field_dcx]);
  else if (field >= field_tox && field <= field_toz)
    write_number_text(text, field == field_tox ? d->TOX : field == field_toz ? d->TOZ : d->TOY);
  return true;
}

// A record this editor made and that holds nothing goes again; the lens is set up after it.
int coordinate_cleanup(int s, int) {
  if (keep) return 0;
  surface_record& r = surface_at(s);
  const decentre_tilt_record* d = r.coordinate_record;
  if (!d || picked_up(*d) || r.global_ref_record) return 0;
  const double values[] = {d->DCX, d->DCY, d->DCZ, d->TLA, d->TLB, d->TLC};
  for (const double v : values)
    if (v != 0) return 0;
  std::free(r.coordinate_record);
  r.coordinate_record = nullptr;
  r.BEN = 0;
  return run_setup();
}

special_editor coordinate_editor{sheet_undo_copy{-1518},
                                 -739,
                                 -1003,
                                 -1326,
                                 prepare,
                                 coordinate_rows,
                                 coordinate_entered,
                                 coordinate_activate,
                                 coordinate_value,
                                 coordinate_cleanup};

int coordinate_callback(cell_event_record& event) { return special_editor_event(coordinate_editor, event); }

}  // namespace

int open_coordinate_editor() { return open_special_editor(&coordinate_callback, 14, coordinate_editor.prompt, false); }
