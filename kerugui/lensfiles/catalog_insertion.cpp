// A catalog lens inserted into the lens: its record's lens-entry commands run on new
// surfaces at the current surface, which become one frozen element (or element group) so
// that no pickup, solve or variable changes a bought lens.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensentry/lensentry.h"
#include "lensfiles/lens_reader.h"
#include "lensfiles/lens_snapshot.h"
#include "lensfiles/stock_lens_catalog.h"

extern byte_t new_lens_from_catalog;
extern double new_lens_catalog_efl;

namespace {

constexpr int msg_inserted = -431;
constexpr int msg_glass_replaced = -471;
constexpr int msg_record_damaged = -3787;
constexpr int msg_record_not_surfaces = -3771;
constexpr int msg_record_row_unread = -3985;

struct replaced_glass {
  const char* old_name;
  const char* new_name;
};
// Glasses of older catalogs that the glass catalogs know by their present names.
constexpr replaced_glass obsolete_glasses[] = {
    {"BaF10", "BAFN10"}, {"BAF10", "BAFN10"}, {"BaF11", "BAFN11"},
    {"BAF11", "BAFN11"}, {"FD5", "SF5"},      {"FD10", "SF10"},
};

void finish() {
  close_catalog_records();
  lens_catalog.dialog_open = false;
  new_lens_from_catalog = 0;
  new_lens_catalog_efl = 0.0;
}

// The glass of an old part under its present name, with a note of the catalog's own name.
bool replace_obsolete_glass(const std::string& value) {
  for (const auto& g : obsolete_glasses) {
    if (value != g.old_name) continue;
    char upper[8];
    std::snprintf(upper, sizeof upper, "%s", g.old_name);
    for (char* c = upper; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    ccl_execute_string(("NOT " + ccl_quoted_text(std::string("Glass in catalog: ") + upper)).c_str(), 0);
    ccl_execute_string(("GLA " + ccl_quoted_text(g.new_name)).c_str(), 0);
    const byte_t echo = pref_bool(pref_output_enabled);
    set_pref_bool(pref_output_enabled, ccl_on);
    std::fputc('\a', stderr);
    sink::msg_print(msg_glass_replaced, upper, g.new_name);
    set_pref_bool(pref_output_enabled, echo);
    return true;
  }
  return false;
}

// The items of the record (split at ';' as records join them) that hold each of its calls,
// in the order of the calls: the text a message names, and the glass name a GLA item gives
// (the compiler keeps a glass as the choice it matched). Empty when the items do not read as
// the record does.
std::vector<std::string> items_of_calls(const std::string& record, std::size_t calls) {
  std::vector<std::string> out;
  for (const std::string& item : catalog_record_items(record)) {
    const lens_row_reading reading = read_lens_row(item);
    out.insert(out.end(), reading.calls.size(), item);
  }
  if (out.size() != calls) out.clear();
  return out;
}

void freeze(int first, int last) {
  for (int s = first; s <= last; ++s) {
    surface_record& r = surface_at(s);
    r.curvature_kind = 6;
    r.aperture_kind = 7;
    if (s == last) continue;
    r.thickness_kind = 8;
    r.medium_kind = r.medium_kind == medium_air ? medium_air_fixed : medium_catalog_fixed;
  }
}

// Catalog data are millimetres.
void to_lens_units(int first, int last) {
  if (lens_unit_mm == 1.0) return;
  for (int s = first; s <= last; ++s) {
    surface_record& r = surface_at(s);
    r.CV *= lens_unit_mm;
    r.TH /= lens_unit_mm;
    r.AP /= lens_unit_mm;
  }
}

// A new lens made for a catalog lens: the object placed for the focal length asked for,
// the beam filling the lens and the image in focus.
void place_new_lens_object() {
  const double u = axial_ray_slope != 0 && entrance_beam_radius != 0 ? axial_ray_slope / entrance_beam_radius : 1.0;
  const double distance = surface_array[0].TH;
  const double c = object_height != 0 && distance != 0 ? -object_height / distance : 1.0;
  const double w = field_slope / c;
  const double f = new_lens_catalog_efl;
  const surface_record& object = surface_array[0];
  const double n = object.index_after ? object.index_after[current_wavelength] : 1.0;
  double object_distance = 1e20;
  if (f != 0) {
    object_distance = (1 / f - w) * n / u;
    if (std::fabs(object_distance) < 1e-20) object_distance = -(1 / f + w) * n / u;
    object_height = object_distance * -1e-6;
  }
  surface_array[0].TH = object_distance;
  ebr_setting = surface_array[1].AP;
  // Outside lens entry the solve names its surface.
  char solve[48];
  std::snprintf(solve, sizeof solve, "PY %d 0", image_surface - 1);
  ccl_execute_string(solve, 0);
  lens_setup();
}

// The item of the record whose calls include the one the predicate picks, for the message;
// the whole record when the items cannot tell.
template <class Pick>
std::string item_of(const std::string& record, Pick pick) {
  for (const std::string& item : catalog_record_items(record)) {
    const lens_row_reading reading = read_lens_row(item);
    if (reading.status != 0 || reading.lacks_value || std::any_of(reading.calls.begin(), reading.calls.end(), pick))
      return item;
  }
  return record;
}

// A damaged record inserts nothing: the catalog, the part and the item that is no row.
int refuse_record(const catalog_lens_entry& e, const std::string& item, int message = msg_record_damaged) {
  close_catalog_records();
  sink::msg_format(message, catalog_file_path(lens_catalog.name, "dat"), e.part_name, item);
  return status_prepared;
}

// An item the compiler does not read, in the context the record runs in: the compiler's
// reason says more than that the catalog is damaged.
int refuse_unread_item(const catalog_lens_entry& e, const std::string& item, const std::string& reason) {
  close_catalog_records();
  sink::msg_format(msg_record_row_unread, catalog_file_path(lens_catalog.name, "dat"), e.part_name, item, reason);
  return status_prepared;
}

}  // namespace

// A record inserts surfaces: a row that starts, ends or replaces the lens (LEN, its END, an
// operand or variable block), changes the whole system (beam, field, units, wavelengths,
// conditions), inserts, deletes, reverses, groups or renumbers surfaces, sets data of a
// surface by its number (which reaches the user's own) or moves the stop (the user's, bare
// AST too) is no part of a bought lens, and refuses the record.
bool outside_stock_lens(const ccl_constant_call& call) {
  return lens_frame_row(call) || brought_row_kind(call) != brought_row::surface;
}

int insert_catalog_lens(int entry, bool from_sheet) {
  std::string record;
  if (entry < 0 || entry >= static_cast<int>(lens_catalog.entries.size()) || !read_catalog_record(entry, record)) {
    close_catalog_records();
    sink::msg_format(msg_no_stock_catalog, {});
    return status_prepared;
  }
  const catalog_lens_entry& e = lens_catalog.entries[entry];
  const bool typed_entry = ccl_flag_test(flag_lens_entry_open) && !ccl_flag_test(flag_lens_echo_off);
  const bool pushed = ccl_enter_context('L');
  // A catalog is outside input: its record, the part name's row too, is read as the compiler
  // reads it, in the context it runs in, before any of it runs, by the reading every lens
  // row gets. A record it does not read as lens-row calls with written-out values is
  // damaged; one that holds more than surfaces is refused.
  const std::string name_row = e.part_name[0] ? "LMN " + ccl_quoted_text(std::string(e.part_name).substr(0, 11)) : "";
  const lens_rows_reading rows = read_lens_rows(record, outside_stock_lens);
  const lens_row_reading& reading = rows.reading;
  const lens_row_reading name_reading = name_row.empty() ? lens_row_reading{} : read_lens_row(name_row);
  const auto leave = [&] {
    if (pushed) ccl_pop_context();
    finish();
  };
  const auto refuse_unrun = [&](const std::string& item, int message) {
    leave();
    return refuse_record(e, item, message);
  };
  if (rows.refused_call) return refuse_unrun(item_of(rows.row, outside_stock_lens), msg_record_not_surfaces);
  if (rows.failed()) {
    const std::string item = item_of(rows.row, [](const ccl_constant_call&) { return false; });
    const lens_row_reading item_reading = read_lens_row(item);
    if (item_reading.status == 0 || item_reading.refused() || item_reading.reason.empty())
      return refuse_unrun(item, msg_record_damaged);
    leave();
    return refuse_unread_item(e, item, item_reading.reason);
  }
  if (name_reading.status != 0) return refuse_unrun(name_row, msg_record_damaged);
  const int surfaces =
      1 + static_cast<int>(std::count_if(reading.calls.begin(), reading.calls.end(), next_surface_row));
  if (image_surface + surfaces > pref_int(pref_max_surfaces)) {
    if (pushed) ccl_pop_context();
    sink::msg_format(msg_surface_capacity, pref_int(pref_max_surfaces));
    finish();
    return status_prepared;
  }
  lens_snapshot before;
  if (!before.taken()) {
    if (pushed) ccl_pop_context();
    finish();
    return status_no_room;
  }
  const byte_t echo = pref_bool(pref_output_enabled);
  set_pref_bool(pref_output_enabled, ccl_off);
  const bool entry_set = !ccl_flag_test(flag_lens_entry_open) && !ccl_flag_test(flag_lens_echo_off);
  if (entry_set) ccl_flag_set(flag_lens_entry_open);
  ccl_flag_set(flag_setup_suspended);
  // A row that lacks its value fails: an insertion never stops to ask for one.
  const auto prompt = ccl_prompt_function;
  ccl_prompt_function = [](const char*, const char*, std::string&, int) { return status_cancelled; };

  char aperture_row[64];
  std::snprintf(aperture_row, sizeof aperture_row, "AP %f", e.diameter / 2000.0);
  if (current_surface < 1) current_surface = 1;
  insert_surface(current_surface);
  const int first = current_surface;
  insertion_base_surface = first;
  ccl_execute_string(e.lens_type > 2 ? "LMO EGR" : "LMO ELE", 0);
  // The first call that fails: the lens goes back as it was.
  const ccl_constant_call* failed = nullptr;
  bool name_failed = false;
  if (!name_reading.calls.empty() && run_lens_call(name_reading.calls.front()) != 0) name_failed = true;
  ccl_execute_string(aperture_row, 0);
  const bool old_part = e.part_name[0] == 'E' || e.part_name[0] == 'e';
  const std::vector<std::string> call_items = items_of_calls(record, reading.calls.size());
  int inserted = 1;
  brought_name_past named_past;
  // The record's surfaces count from its first, which went in at first.
  {
    brought_rows_scope brought(first - 1);
    for (std::size_t k = 0; k < reading.calls.size(); ++k) {
      const ccl_constant_call& call = reading.calls[k];
      if (next_surface_row(call)) {
        if (image_surface >= pref_int(pref_max_surfaces)) {
          sink::msg_box(msg_surface_capacity, pref_int(pref_max_surfaces));
          break;
        }
        insert_surface(++current_surface);
        ++inserted;
        ccl_execute_string(aperture_row, 0);
        if (inserted == surfaces) ccl_execute_string("LME", 0);
        else {
          surface_at(current_surface).group_kind = static_cast<byte_t>(group_entry_kind);
          surface_at(current_surface).group_role = 2;
        }
        continue;
      }
      if (old_part && !call_items.empty() && catalog_item_keyword(call_items[k]) == "GLA" &&
          replace_obsolete_glass(catalog_item_value(call_items[k])))
        continue;
      if (!failed && !name_failed && run_lens_call(call) != 0) failed = &call;
    }
    if (!failed && !name_failed) named_past = brought.settle(inserted);
  }
  const int last = first + inserted - 1;
  freeze(first, last);
  to_lens_units(first, last);

  if (pushed) ccl_pop_context();
  insertion_base_surface = 0;
  ccl_flag_clear(flag_setup_suspended);
  if (entry_set) ccl_flag_clear(flag_lens_entry_open);
  ccl_prompt_function = prompt;
  if (failed || name_failed || named_past) {
    put_lens_back(before);
    set_pref_bool(pref_output_enabled, echo);
    finish();
    if (named_past) return refuse_named_past(named_past);
    if (name_failed) return refuse_record(e, name_row);
    const std::size_t k = std::size_t(failed - reading.calls.data());
    return refuse_record(e, k < call_items.size() ? call_items[k] : record);
  }
  if (!from_sheet) sink::msg_box(msg_inserted, e.part_name);
  lens_setup();
  set_pref_bool(pref_output_enabled, echo);
  if (new_lens_from_catalog) place_new_lens_object();
  finish();
  // The entry goes on (prompted) at the surface it was entering: the one stock_lens_at kept,
  // or the one the record went in at.
  if (typed_entry) {
    current_surface = entered_surface_after_insertion(take_entered_surface(first), first, inserted) - 1;
    next_surface_command();
  }
  return 0;
}
