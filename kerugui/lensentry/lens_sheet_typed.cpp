// Commands typed into the lens spreadsheet: they run at the cell's surface like typed lines
// (on the title, whatever is typed is the title); a command that replaces the whole lens
// keeps an undo copy of its own so that a failure brings the previous lens back and a
// success becomes what Cancel returns to.

#include <cctype>
#include <cstring>
#include <string>

#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/lens_entry.h"
#include "lensentry/lens_sheet.h"
#include "lensentry/lens_sheet_cursor.h"
#include "lensentry/lens_sheet_events.h"
#include "textout/textout.h"

namespace lens_sheet_detail {

namespace {

// "The text takes %d bytes and the cell holds %d: nothing is entered."
constexpr int msg_text_too_long = -3800;

bool replaces_whole_lens(int c) { return c == 305 || c == 308 || c == 316 || c == 879 || c == 880; }

int word_count(const std::string& t) {
  int n = 0;
  bool in_word = false;
  for (char ch : t) {
    const bool blank = ch == ' ';
    if (!blank && !in_word) ++n;
    in_word = !blank;
  }
  return n;
}

// A new lens from a file or a revert: the sheet steps aside while it runs and is laid out
// for the new lens afterwards, the cursor on the cell it stood on (the sheet's rows keep it
// in the lens). On the object's aperture cell it goes to the new lens's, the entrance beam
// or the object NA as its object lies. A failure leaves the old lens and the sheet as they
// were.
int run_whole_lens_command(const char* t) {
  const bool on_aperture = lens_sheet_cursor_on_aperture();
  lens_sheet_step_aside();
  if (ccl_execute_string(t, 0) == 0) lens_sheet_take_new_lens(on_aperture ? lens_sheet_first_field() : 0, 0);
  else lens_sheet_restore_old_lens();
  return common_tail(0, 0, false);
}

// The line as the title cell takes a new text: without the blanks around it; one longer than
// the title holds is refused as every text cell refuses it, never cut into another title.
int typed_title(const std::string& t) {
  const auto first = t.find_first_not_of(' ');
  const std::string title =
      first == std::string::npos ? std::string() : t.substr(first, t.find_last_not_of(' ') + 1 - first);
  if (title.size() >= lens_title_capacity) {
    sink::msg_format(msg_text_too_long, static_cast<int>(title.size()), static_cast<int>(lens_title_capacity - 1));
    draw_sheet();
    return status_prepared;
  }
  take_title(title);
  return common_tail(0, field_title, false);
}

}  // namespace

int typed_command_event(const cell_event_record& event) {
  if (!event.value.p) return 0;
  const std::string t = static_cast<const char*>(event.value.p);
  // What is typed on the title is the title, whatever the command language would make of
  // it (a number, an expression, a command word): run, it would vanish or change something
  // else while the user meant the title.
  if (event.field_code == field_title) return typed_title(t);
  // Run as a command a bare number does nothing and would vanish: a button or a row number
  // takes none. On a number cell it comes here only when the compiler did not read it (1e400),
  // and running it says why.
  if (reads_as_number(t) && event.value_type != 1 && event.value_type != 2) {
    sink::msg_format(msg_cell_takes_no_value, {});
    return status_prepared;
  }
  const int script = ccl_find_command("execute_scpfile");
  const std::string name = first_word(t);
  const int c = ccl_find_command_in_context(name.c_str(), lens_context);
  if (c >= 0 && replaces_whole_lens(c)) return run_whole_lens_command(t.c_str());
  const bool outside = (c >= 0 && c == script) || (!t.empty() && t[0] == '*');
  bool pop_first = false;
  if (!outside && c >= 0) {
    std::string first = command_full_name(c) ? command_full_name(c) : "";
    for (char& ch : first) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    pop_first = first.size() >= 2 && first.compare(first.size() - 2, 2, "_L") == 0 && word_count(t) > 2;
  }
  if (outside) leave_sheet_context();
  else if (pop_first) ccl_pop_context();
  sheet_configuration_snapshot = current_configuration;
  go_to_surface(event.row);
  ccl_change_mask = 0;
  const int status = run_typed_line(t.c_str(), 1);
  if (outside) enter_sheet_context();
  else keep_sheet_context();
  const bool configuration_changed = sheet_configuration_snapshot != current_configuration;
  if (ccl_change_mask == 0 && !configuration_changed && !outside) return status;
  // Typed as the user types it, an entry row leaves the set-up to its caller (to END in
  // LEN ... END): the sheet does it, as after its own rows.
  return common_tail(status, event.field_code, true);
}

}  // namespace lens_sheet_detail
