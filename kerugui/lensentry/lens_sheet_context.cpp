// The lens spreadsheet's hold on the command-language context: its cells' rows are lens rows,
// so the sheet stacks lens entry's context while it is open, unless that context is on top
// already because the user is entering a lens. Leaving takes the stack back to the depth it
// had, never below it, so that a lens entry open under the sheet stays open; such an entry
// goes on after the sheet at the surface it had reached, which surfaces inserted or deleted
// in the sheet move as they move every other surface number.

#include <algorithm>
#include <optional>

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet_events.h"

std::int32_t held_entry_surface = -1;

namespace {

// The depth of the context stack before the sheet stacked its own; -1 while it holds none.
int depth_before_sheet = -1;
// The depth with the sheet's context on top, as the sheet stacked it.
int sheet_depth = 0;
// The user's lens entry as the sheet found it.
std::optional<lens_entry_state> entry_under_sheet;

}  // namespace

namespace lens_sheet_detail {

void hold_entry_under_sheet() {
  if (entry_under_sheet || !ccl_flag_test(flag_lens_entry_open)) return;
  entry_under_sheet = current_entry_state();
  held_entry_surface = current_surface;
}

void enter_sheet_context() {
  hold_entry_under_sheet();
  ccl_flag_set(flag_lens_echo_off);
  ccl_flag_set(flag_lens_sheet_active);
  if (depth_before_sheet < 0) depth_before_sheet = ccl_context_depth;
  ccl_push_context(lens_context);
  sheet_depth = ccl_context_depth;
}

// A block the user opened from a cell (VAR NEW, OPE NEW) stays on top until its END, as at the
// command line: only a context taken from under the sheet's is stacked again.
void keep_sheet_context() {
  if (ccl_context_depth < sheet_depth) ccl_push_context(lens_context);
}

void release_sheet_context() {
  if (depth_before_sheet >= 0) ccl_context_depth = std::min(ccl_context_depth, depth_before_sheet);
  depth_before_sheet = -1;
  ccl_flag_clear(flag_lens_sheet_active);
}

void leave_sheet_context() {
  release_sheet_context();
  ccl_flag_clear(flag_lens_echo_off);
}

int run_typed_line(const char* text, int mask) {
  const ccl_line_reading reading = ccl_typed_line_reading(text);
  // A row of the sheet's surface, and a procedure (the sheet's pop-ups typed by name), make
  // the sheet's own rows: quiet, set up by the sheet. A command line speaks as it does there.
  const int named = ccl_find_command(first_word(text).c_str());
  const bool row = reading == ccl_line_reading::own || (named >= 0 && (named & ccl_function_id));
  const bool quiet = ccl_flag_test(flag_lens_echo_off) != 0;
  if (!row) ccl_flag_clear(flag_lens_echo_off);
  const int top = ccl_context_depth;
  const bool outside = reading == ccl_line_reading::below;
  if (outside) --ccl_context_depth;
  const int status = ccl_execute_string(text, mask);
  if (outside) ccl_context_depth = std::max(ccl_context_depth, top);
  if (quiet) ccl_flag_set(flag_lens_echo_off);
  return status;
}

generated_rows::generated_rows() : was_quiet_(ccl_flag_test(flag_lens_echo_off) != 0) {
  ccl_flag_set(flag_lens_echo_off);
}

generated_rows::~generated_rows() {
  if (!was_quiet_) ccl_flag_clear(flag_lens_echo_off);
}

void forget_sheet_context() {
  depth_before_sheet = -1;
  sheet_depth = 0;
  entry_under_sheet.reset();
  held_entry_surface = -1;
}

void resume_entry_under_sheet(bool edits_discarded) {
  if (!entry_under_sheet) return;
  lens_entry_state entry = *entry_under_sheet;
  entry_under_sheet.reset();
  const int moved = held_entry_surface;
  held_entry_surface = -1;
  if (!ccl_flag_test(flag_lens_entry_open)) {
    // The entry ended in the sheet (its END typed there, or a new lens read): its context
    // went with it.
    ccl_context_depth = std::min(ccl_context_depth, std::max(entry.context_depth - 1, 0));
    return;
  }
  if (!edits_discarded) entry.surface = std::clamp(moved, 0, static_cast<int>(image_surface));
  restore_entry_state(entry);
}

}  // namespace lens_sheet_detail
