// What the lens spreadsheet's event handlers share: the range an event covers, the common
// tail after a change, and the handlers of the buttons, row commands and clipboard.
#pragma once

struct cell_event_record;

namespace lens_sheet_detail {

constexpr int lens_context = 'L';
constexpr int lens_drawing_window = 33;
constexpr int field_title = 491;
// "This cell takes no value": a value typed on a cell that holds none.
constexpr int msg_cell_takes_no_value = -3984;

// The rows an event covers (its surface made current first); false and -1, -1 for cells
// outside the surface rows.
bool surface_range(const cell_event_record& event, int& first, int& last);
// After a change: set-up (unless setup is false), redraw and the user's callback. A non-zero
// status returns at once.
int common_tail(int status, int field_code, bool setup);
void draw_sheet();
// The sheet's command-language context and flags 12 and 31, left while a command runs
// outside the sheet and entered again after it; the one place that stacks and unstacks the
// sheet's context. Releasing leaves the echo as it is.
void enter_sheet_context();
// The sheet's context on top again after a command run from a cell left another there (an
// END typed in a cell pops lens entry's): stacked above the depth the sheet found, so that
// leaving takes it away with the rest.
void keep_sheet_context();
void release_sheet_context();
// Keeps the user's lens entry (its state and surface) when the sheet opens during one.
void hold_entry_under_sheet();
void leave_sheet_context();
// Runs a line the user typed into a sheet of the lens context (this sheet, a special-data
// editor, a glass or aperture sheet). A command line (one that reads alike with and without
// the lens context, ins 3) runs as the command line runs it: it says what it does and asks
// its questions, which the rows the sheets make themselves leave out (flag 31). A line that
// is no row of the sheet's surface in lens entry's words (pk 4 TH 2) runs in the command
// line's. A row of the surface (th 25) and a procedure stay the sheet's quiet rows. The mask
// is ccl_execute_string's.
int run_typed_line(const char* text, int mask);
// The rows a sheet of the lens context makes itself while one of its events runs: quiet
// lens-entry rows (flag 31 set) that bring the lens up to date themselves. Afterwards the
// flag is as it was, so that a sheet that closes leaves the echo and the questions of the
// command line as it found them.
class generated_rows {
 public:
  generated_rows();
  ~generated_rows();
  generated_rows(const generated_rows&) = delete;
  generated_rows& operator=(const generated_rows&) = delete;

 private:
  bool was_quiet_;
};
// At a close that ends the sheet: a lens entry open when the sheet opened goes on (its
// context, groups and surface, moved by the rows inserted and deleted in the sheet unless its
// edits were discarded); nothing when there was none.
void resume_entry_under_sheet(bool edits_discarded);
// Nothing held: the state of a program that has opened no sheet.
void forget_sheet_context();

int button_event(cell_event_record& event);
int typed_command_event(const cell_event_record& event);
int row_command_event(cell_event_record& event);
int copy_rows(const cell_event_record& event, bool cut);
int paste_rows(const cell_event_record& event);
// At each open: whether the clipboard holds surface text (flag 16).
void note_clipboard_content();
// The first word of a typed line: a command's name when it begins with one.
std::string first_word(const std::string& t);
// A typed line that reads whole as a number (blanks around it allowed): a value, not a
// command or a name.
bool reads_as_number(const std::string& t);
// The title cell's text becomes the lens title.
void take_title(const std::string& t);

}  // namespace lens_sheet_detail
