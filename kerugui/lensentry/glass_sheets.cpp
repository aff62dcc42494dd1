// The two glass sheets the glass pop-up opens over the lens spreadsheet: the glasses of one
// catalog, sorted by name, nd or V, of which the one under the cursor becomes the surface's
// glass when the sheet is accepted; and the surface's glass as a table of indices, one per
// wavelength, kept in its own undo slot.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/cell_options.h"
#include "lensentry/entry_support.h"
#include "lensentry/held_surface.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/lens_sheet_events.h"
#include "lensentry/sheet_undo.h"
#include "lensentry/surface_sheet_context.h"
#include "numerics/numerics.h"
#include "textout/textout.h"

namespace {

// Each sheet has a context of its own, which its callback enters when shown, keeps before running
// a typed line and leaves on close.
surface_sheet_context catalog_context, table_context;

constexpr int topic_catalog_glasses = -1044, msg_catalog_title = -985, msg_catalog_heading = -1001, msg_by_name = -1002,
              msg_by_nd = -1003, msg_by_v = -1004, msg_recompute = -1008, msg_catalog_prompt = -574;
// The callbacks compare only the low eleven bits of a field code: 0x5260 gives 608 and 0x6264
// gives 612, on either side of the sort buttons 609 to 611. The five must stay distinct, and the
// sort buttons consecutive in the order of sort_mode, because the mode is found by subtraction.
constexpr int field_glass = 0x5260, field_by_name = 609, field_by_nd = 610, field_by_v = 611, field_recompute = 0x6264;
constexpr int skip_field = 0x8000;
constexpr int topic_table_glass = -1045, msg_table_title = -987, msg_glass = -576, msg_index_heading = -577,
              msg_table_prompt = -575;
constexpr int field_glass_name = 0x0FFD, field_index = 2044;
constexpr double tiny = 1e-40;
constexpr double standard_lines[3] = {0.58756, 0.48613, 0.65627};

// The refresh comes first, while output_window still names the sheet's window; later output then
// goes to the text window again.
void close_level_output() {
  refresh_output_window();
  output_window = current_text_window;
}

// ---- the catalog-glass sheet

struct catalog_sheet_state {
  held_surface surface;  // the surface that takes the glass chosen
  int catalog = 0;
  int sort_mode = 0;  // 0 by name, 1 by nd, 2 by V
  // An index into the catalog's entries, not a place in the sorted list, so it still names the
  // same glass after a new sort.
  int cursor_glass = 0;
  // Catalog indices in display order, filled by sort_glasses and emptied on close. Being 16 bits
  // wide, they can number at most 32768 glasses.
  std::vector<std::int16_t> order;
} catalog_sheet;

const glass_catalog& shown_catalog() { return glass_catalogs[static_cast<std::size_t>(catalog_sheet.catalog)]; }

double glass_key(std::int16_t glass, bool by_v) {
  double nd = 0, vd = 0;
  catalog_glass_nd_vd(glass, catalog_sheet.catalog, &nd, &vd);
  return by_v ? vd : nd;
}

int compare_catalog_glass_nd(std::int16_t a, std::int16_t b) {
  return glass_key(a, false) < glass_key(b, false) ? -1 : 1;
}
int compare_catalog_glass_vd(std::int16_t a, std::int16_t b) {
  return glass_key(a, true) < glass_key(b, true) ? -1 : 1;
}

// V needs three wavelengths, the second and third apart.
bool v_sort_possible() {
  // The count is tested first, so entries 1 and 2 are read only when the lens has them.
  return num_wavelengths >= 3 && std::fabs(wavelength_table[1].wavelength - wavelength_table[2].wavelength) >= tiny;
}

bool standard_wavelengths() {
  for (int w = 0; w < 3; ++w)
    if (w >= num_wavelengths || std::fabs(wavelength_table[w].wavelength - standard_lines[w]) > 1e-5) return false;
  return true;
}

// Starts from the identity order, which is also the result for mode 0: by name means the catalog's
// own order, with no sort run. Mode 2 falls back to 0 before any sorting when V cannot be formed,
// and as the stored mode itself changes, the sheet then marks the by-name button.
void sort_glasses() {
  const int count = shown_catalog().count;
  catalog_sheet.order.resize(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) catalog_sheet.order[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k);
  if (catalog_sheet.sort_mode == 2 && !v_sort_possible()) catalog_sheet.sort_mode = 0;
  if (catalog_sheet.sort_mode == 1) heap_sort_indices(&compare_catalog_glass_nd, catalog_sheet.order.data(), count);
  if (catalog_sheet.sort_mode == 2) heap_sort_indices(&compare_catalog_glass_vd, catalog_sheet.order.data(), count);
}

// The glass of the surface in the catalog by name, else the first.
int surface_glass_in_catalog(int s, int k) {
  const std::string key = catalog_key(surface_at(s).glass_name);
  const int found = search_catalog(glass_catalogs[static_cast<std::size_t>(k)], key.c_str());
  // Index 0 stands both for a match on the first glass and for no match.
  return found > 0 ? found : 0;
}

// Draws from catalog_sheet.order, so sort_glasses must have run since the catalog or the mode last
// changed.
void render_catalog_sheet() {
  clear_text_area(3, 1);
  set_spreadsheet_title(topic_catalog_glasses, msg_catalog_title);
  msg_print(msg_catalog_heading);
  print_newline();
  const bool by_v = v_sort_possible();
  msg_print_field(field_by_name, 0, catalog_sheet.sort_mode == 0, msg_by_name);
  print_blanks(4);
  msg_print_field(field_by_nd, 0, catalog_sheet.sort_mode == 1, msg_by_nd);
  print_blanks(4);
  // Without a usable V the button is still printed but carries skip_field, a bit above those the
  // callback compares.
  msg_print_field(by_v ? field_by_v : skip_field | field_by_v, 0, catalog_sheet.sort_mode == 2, msg_by_v);
  if (!standard_wavelengths()) {
    // V rests on three wavelengths and nd on the first alone, so only those that matter are
    // listed.
    for (int w = 0; w < (by_v ? 3 : 1); ++w) print_formatted(" %.5f", catalog_nd_wavelengths[w]);
    print_text("     ");
    msg_print_field(field_recompute, 0, 0, msg_recompute);
  }
  print_text("@@\n");
  const glass_catalog& catalog = shown_catalog();
  // The sorted modes give up one glass per line to make room for the leading key value.
  const int per_line = catalog_sheet.sort_mode == 0 ? 7 : 6;
  const int count = static_cast<int>(catalog_sheet.order.size());
  for (int k = 0; k < count; ++k) {
    const std::int16_t glass = catalog_sheet.order[static_cast<std::size_t>(k)];
    // The key printed is that of the line's first glass: with six to a line, those at k = 0, 6, 12
    // and so on.
    if (k % per_line == 0 && catalog_sheet.sort_mode != 0)
      print_formatted(catalog_sheet.sort_mode == 1 ? " %-10.6f" : " %-10.2f",
                      glass_key(glass, catalog_sheet.sort_mode == 2));
    print_text(" ");
    // The field carries the catalog index rather than k, so the event row that comes back selects
    // the right glass in any sort order.
    begin_output_field(field_glass, glass);
    print_formatted("%s", catalog.entries[static_cast<std::size_t>(glass)].name);
    // The last glass also ends its line: 15 glasses at seven to a line break after k = 6, 13 and
    // 14.
    if (k % per_line == per_line - 1 || k == count - 1) print_newline();
  }
  close_level_output();
}

// Gives the held surface the glass last under the cursor. Each step runs only if the one before
// succeeded, so the glass variables are dropped only once the set-up has accepted the new medium.
int choose_catalog_glass() {
  const int s = catalog_sheet.surface.number();
  const int glass = catalog_sheet.cursor_glass;
  // Read before the medium is replaced, so it tells of the surface as it was with its old glass.
  const bool was_variable = surface_at(s).variable_bits != 0;
  const int status =
      set_surface_medium(s, medium_catalog_glass, shown_catalog().entries[static_cast<std::size_t>(glass)].name, 0);
  if (status != 0) return status;
  indices_changed = 1;
  if (const int setup = run_setup(); setup != 0) return setup;
  if (was_variable) drop_glass_variables(s);
  return 0;
}

int catalog_glass_sheet_callback(cell_event_record& event) {
  const lens_sheet_detail::generated_rows quiet;
  const int field = event.field_code & 0x7FF;
  // A deleted surface ends the sheet and the event goes no further. Close is exempt, as it must
  // still leave the context and empty the order.
  if (event.kind != cell_kind_close && catalog_sheet.surface.close_if_deleted()) return 0;
  switch (event.kind) {
    case cell_kind_shown:
      catalog_context.enter();
      sort_glasses();
      render_catalog_sheet();
      return 0;
    case cell_kind_entered:
      // The row later indexes the catalog's entries, so it is checked here before it becomes
      // cursor_glass.
      if (field == (field_glass & 0x7FF) && event.row >= 0 && event.row < shown_catalog().count) {
        catalog_sheet.cursor_glass = event.row;
        glass_description(event.row, catalog_sheet.catalog);
      }
      return 0;
    case cell_kind_activated:
      // Field 610 less 609 gives mode 1, by nd. A mode 2 that cannot be used is put right by
      // sort_glasses below.
      if (field >= field_by_name && field <= field_by_v) catalog_sheet.sort_mode = field - field_by_name;
      else if (field == (field_recompute & 0x7FF)) refresh_catalog_nd_vd();
      else return 0;
      // Needed after a recompute too, since new nd and V values can change the order.
      sort_glasses();
      sheet_levels[static_cast<std::size_t>(sheet_level)].cursor_code = field_glass;
      // Keeps the cursor on the same glass, wherever the new order has put it.
      sheet_levels[static_cast<std::size_t>(sheet_level)].cursor_id = catalog_sheet.cursor_glass;
      render_catalog_sheet();
      return 0;
    case cell_kind_text: {
      if (!event.value.p) return 0;
      catalog_context.keep();
      const int status = lens_sheet_detail::run_typed_line(static_cast<const char*>(event.value.p), 1);
      // The typed line may have deleted the surface, so this is checked again after it has run.
      catalog_sheet.surface.close_if_deleted();
      return status;
    }
    case cell_kind_close: {
      catalog_context.leave(event.sub_code);
      // The glass is taken only on a close with sub-code 0, with the surface still there and the
      // sheets not being closed for lens entry; otherwise the surface keeps its glass.
      const bool chosen = event.sub_code == 0 && !catalog_sheet.surface.deleted() && !sheets_closing_for_entry;
      const int status = chosen ? choose_catalog_glass() : 0;
      catalog_sheet.order.clear();
      return status;
    }
    default: return 0;
  }
}

// ---- the table-glass sheet

held_surface table_glass_surface;
sheet_undo_copy table_undo{-1517};

// "%2d" with the row and the wavelength in eleven characters, then the index cell.
const column_layout index_rows{
    "table glass spreadsheet", {{0, msg_index_heading}}, " ?\\d{1,3} ", {{"WVL", 13}, {"INDEX", 11}}};

void render_table_sheet() {
  const int s = table_glass_surface.number();
  clear_text_area(3, 1);
  set_spreadsheet_title(topic_table_glass, msg_table_title);
  print_surface_heading(s);
  print_text(" ` ");
  msg_print(msg_glass);
  if (current_configuration == 1) {
    begin_output_field(field_glass_name, s);
    print_padded(surface_at(s).glass_name, 10, 0);
  }
  print_text("@@\n");
  print_column_headings(index_rows);
  print_text("@@\n");
  const double* indices = surface_at(s).index_after;
  for (int j = 0; j < num_wavelengths; ++j) {
    print_formatted(j < 100 ? "%2d" : "%3d", j + 1);
    print_number(wavelength_table[j].wavelength);
    // Rows are numbered from 1, and the callback subtracts 1 to reach the index array.
    begin_output_field(field_index, j + 1);
    // A surface without an index array shows 1.0 for every wavelength, the value make_table_glass
    // also writes.
    print_number(indices ? indices[j] : 1.0);
    print_newline();
  }
  close_level_output();
}

// The surface's medium as a table glass of its current indices, typed as GLA would be in
// lens entry at the surface: in the lens context, also when the glass button's choice was
// typed at the command line.
int make_table_glass(int s) {
  const surface_record& r = surface_at(s);
  std::string name = r.glass_name;
  // For a name of blanks only, npos + 1 wraps to 0 and the whole name is erased.
  name.erase(name.find_last_not_of(' ') + 1);
  // A medium that is not yet a table glass gets a name made from its surface number, so surface 4
  // becomes GLASS4.
  if (r.medium_kind != medium_table_unresolved && r.medium_kind != medium_table_resolved)
    name = "GLASS" + std::to_string(s);
  std::string text = "GLA " + ccl_quoted_text(name);
  // One index per wavelength follows the name, in wavelength order: with three wavelengths, the
  // row ends in three numbers.
  for (int j = 0; j < num_wavelengths; ++j) {
    text += ' ';
    text += format_number(r.index_after ? r.index_after[j] : 1.0, 2, 0);
  }
  // The GLA row names no surface, so the current one has to be set before it runs.
  current_surface = s;
  const bool pushed = ccl_enter_context(lens_sheet_detail::lens_context);
  const int status = ccl_execute_string(text.c_str(), 0);
  // Popped only if this call pushed it, and before the status is returned, so a failed row leaves
  // the context stack balanced too.
  if (pushed) ccl_pop_context();
  return status;
}

int table_glass_sheet_callback(cell_event_record& event) {
  const lens_sheet_detail::generated_rows quiet;
  const int field = event.field_code & 0x7FF;
  if (event.kind != cell_kind_close && table_glass_surface.close_if_deleted()) return 0;
  const int s = table_glass_surface.number();
  int status = 0;
  switch (event.kind) {
    case cell_kind_shown:
      table_context.enter();
      render_table_sheet();
      return 0;
    // The answer to a cancel is whether the lens now differs from the copy taken on opening.
    case cell_kind_cancel: return table_undo.differs();
    case cell_kind_entered:
      if (event.value.p && field == field_index && event.row >= 1 && event.row <= num_wavelengths)
        std::snprintf(static_cast<char*>(event.value.p), entered_text.size(), "%s",
                      format_number(surface_at(s).index_after[event.row - 1], 2, 0));
      else if (event.value.p && field == field_glass_name)
        std::snprintf(static_cast<char*>(event.value.p), entered_text.size(), "%s", surface_at(s).glass_name);
      return 0;
    case cell_kind_value:
      if (field == field_index && event.row >= 1 && event.row <= num_wavelengths) {
        // A whole number arrives as an integer, so an index typed as 2 is converted to 2.0 here.
        const double v = event.value_type == 1 ? event.value.i : event.value.d;
        status = ccl_execute_string(
            ("table_glass_index " + std::to_string(event.row) + " " + round_trip_number(v)).c_str(), 0);
      } else if (field == field_glass_name && event.value.p) {
        copy_field(surface_at(s).glass_name, sizeof surface_at(s).glass_name,
                   glass_field(static_cast<const char*>(event.value.p)));
        status = make_table_glass(s);
      }
      break;
    case cell_kind_text:
      if (!event.value.p) return 0;
      table_context.keep();
      status = lens_sheet_detail::run_typed_line(static_cast<const char*>(event.value.p), 0);
      // Returns before the redraw, which would draw a surface that no longer exists.
      if (table_glass_surface.close_if_deleted()) return status;
      break;
    case cell_kind_close:
      table_context.leave(event.sub_code);
      table_undo.close(event.sub_code);
      return 0;
    default: return 0;
  }
  // Index edits and typed lines end here with their status, so set-up and redraw are handled in
  // one place.
  return setup_and_redraw(status, render_table_sheet);
}

}  // namespace

int open_catalog_glass_sheet(int s, int k) {
  catalog_sheet.surface.hold(s);
  catalog_sheet.catalog = k;
  catalog_sheet.cursor_glass = surface_glass_in_catalog(s, k);
  // Seven glasses to a line, rounded up, plus one line: 15 glasses give 14 / 7 + 2 = 4.
  push_sheet_level(&catalog_glass_sheet_callback, (glass_catalogs[static_cast<std::size_t>(k)].count - 1) / 7 + 2, 0);
  if (catalog_sheet.cursor_glass > 0) set_level_start_field(field_glass, catalog_sheet.cursor_glass);
  msg_prompt(msg_catalog_prompt);
  return 0;
}

int open_table_glass_sheet(int s) {
  // Taken before make_table_glass rewrites the surface, so the copy holds the glass as it was
  // before the conversion.
  table_undo.take();
  table_glass_surface.hold(s);
  if (const int status = make_table_glass(s); status != 0) {
    table_undo.release(-1);
    return status;
  }
  if (const int status = run_setup(); status != 0) return status;
  push_sheet_level(&table_glass_sheet_callback, num_wavelengths + 4, 0);
  msg_prompt(msg_table_prompt);
  return 0;
}
