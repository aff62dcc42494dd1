// Copy, cut and paste of lens-spreadsheet rows. Surfaces travel as lens-file command text
// under the program's own clipboard format, so that pasting runs the commands that rebuild
// them at the paste position, in this instance or another.

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Clipboard.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/brought_rows.h"
#include "lensentry/entry_links.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet_events.h"
#include "lensentry/row_check.h"
#include "textout/textout.h"

namespace lens_sheet_detail {

namespace {

std::uint32_t surface_format() { return platform::register_clipboard_format(platform::surface_clipboard_format_name); }

// The surface text on the clipboard, without the zeros that end it; empty when the
// clipboard holds none, so a paste never falls back on text an earlier copy left behind. A
// zero inside the text stays in it: the row that holds it is refused, not cut short there.
std::string clipboard_surface_text() {
  const std::optional<std::vector<std::uint8_t>> data = platform::clipboard_data(surface_format());
  if (!data) return {};
  std::string text(data->begin(), data->end());
  text.erase(text.find_last_not_of('\0') + 1);
  return text;
}

constexpr int msg_paste_not_rows = -3788;
constexpr int msg_paste_reaches_out = -3812;

// Runs the pasted rows after the surface before row first; the lens's wavelengths stay as
// they were. Pasted text is data, not a script: each of its lines is read as a lens file's
// row is (lens-row calls with written-out values, joined by ';'), and a line that is not,
// that lacks a value, that starts, ends or replaces the lens or that reaches surfaces by
// their numbers refuses the whole paste before any of it runs; the copied lens's own
// whole-lens rows (its stop, its reference surface, its conditions) are left out, the lens
// pasted into keeps its own (but for a stop whose surface was deleted); a row that fails as
// it runs refuses it too, the lens put back as it was. A new surface is a call the compiler
// reads as NXT. The rows are stored data, read as the file reader reads them.
int run_pasted_rows(const std::string& text, int first) {
  const lens_rows_reading rows = read_lens_rows(text, [](const ccl_constant_call& call) {
    return lens_frame_row(call) || brought_row_kind(call) == brought_row::outside;
  });
  if (rows.failed()) {
    sink::msg_format(msg_paste_not_rows, rows.row);
    return status_prepared;
  }
  const std::vector<ccl_constant_call>& calls = rows.reading.calls;
  std::size_t failed = calls.size();
  bool failed_outside = false;
  brought_name_past named_past;
  const auto run_rows = [&] {
    ccl_flag_set(flag_setup_suspended);
    const std::vector<wavelength_entry> wavelengths(wavelength_table, wavelength_table + num_wavelengths);
    go_to_surface(first - 1);
    insertion_base_surface = current_surface;
    brought_rows_scope brought(current_surface);
    int status = 0;
    int pasted = 0;
    for (std::size_t k = 0; k < calls.size() && status == 0; ++k) {
      // The lens keeps its own stop, unless it went with surfaces deleted: then the pasted
      // stop comes back with its surface.
      const bool stop_back = stop_surface_deleted && stop_row(calls[k]);
      if (brought_row_kind(calls[k]) == brought_row::other_lens && !stop_back) continue;
      if (!next_surface_row(calls[k])) {
        const int refused_before = rows_refused_outside();
        if ((status = run_lens_call(calls[k])) != 0) {
          failed = k;
          failed_outside = rows_refused_outside() != refused_before;
        }
        continue;
      }
      const int limit = pref_int(pref_max_surfaces);
      if (limit <= image_surface) {
        sink::msg_box(msg_surface_capacity, {limit});
        break;
      }
      insert_surface(current_surface + 1);
      next_surface_command();
      ++pasted;
    }
    if (status == 0 && (named_past = brought.settle(pasted))) status = status_prepared;
    insertion_base_surface = 0;
    num_wavelengths = static_cast<std::int32_t>(wavelengths.size());
    std::copy(wavelengths.begin(), wavelengths.end(), wavelength_table);
    ccl_flag_clear(flag_setup_suspended);
    return status;
  };
  const int status = entry_links().run_or_put_back ? entry_links().run_or_put_back(run_rows) : run_rows();
  if (failed < calls.size()) {
    // A row that names a surface outside the copy is a lens row: the paste says why it failed.
    sink::msg_format(failed_outside ? msg_paste_reaches_out : msg_paste_not_rows, rows.call_rows[failed]);
    return status_prepared;
  }
  if (named_past) return refuse_named_past(named_past);
  return status == 0 ? move_group_thickness_to_decenter() : status;
}

int run_pasted(const std::string& text, int first) {
  // The rows are lens rows (RD 40 is the current surface's radius, GLA N-BK7 a glass), read
  // and run in lens entry's context whatever was typed last, as an inserted file's are.
  const bool pushed = ccl_enter_context('L');
  const int status = run_pasted_rows(text, first);
  if (pushed) ccl_pop_context();
  return status;
}

}  // namespace

void note_clipboard_content() {
  if (clipboard_surface_text().empty()) ccl_flag_clear(flag_rows_in_clipboard);
  else ccl_flag_set(flag_rows_in_clipboard);
}

int copy_rows(const cell_event_record& event, bool cut) {
  go_to_surface(event.row);
  int first = current_surface;
  int last = event.column == -1 ? image_surface : event.column;
  if (event.row_count < 0) std::swap(first, last);
  if (cut && first == last) {
    const surface_record& r = surface_at(first);
    if (r.group_kind != 0 && r.group_role == 3) return msg_lone_group_end;
  }
  if (first < 1 || first >= image_surface || last >= image_surface) return refuse(msg_outside_rows, last);
  // The whole text or nothing: a copy that cannot be made leaves the clipboard as it was.
  std::vector<std::uint8_t> bytes;
  try {
    const std::string text =
        entry_links().surface_clipboard_text ? entry_links().surface_clipboard_text(first, last) : std::string();
    bytes.assign(text.begin(), text.end());
    bytes.push_back(0);
  } catch (const std::bad_alloc&) {
    return status_no_room;
  }
  platform::set_clipboard_data(surface_format(), bytes);
  ccl_flag_set(flag_rows_in_clipboard);
  if (cut) delete_surfaces(first, last);
  return common_tail(0, event.field_code, true);
}

int paste_rows(const cell_event_record& event) {
  go_to_surface(event.row);
  const std::string text = clipboard_surface_text();
  if (text.empty()) return msg_nothing_to_paste;
  const int other = event.column == -1 ? image_surface : event.column;
  const int first = std::max(event.row_count < 0 ? other : event.row, 1);
  return common_tail(run_pasted(text, first), event.field_code, true);
}

}  // namespace lens_sheet_detail
