#pragma once
// Text output: the print layer every command writes through, numbers in the program's
// styles, messages by number, error reports, the command line with its history, and the
// value table behind clickable numbers.
//
// How the shell connects:
// - At start-up, after the run time is up, install text_output_sink() as the report sink,
//   call connect_text_output() (fills the reporters of ccl_host) and
//   register_textout_builtins() (slots 12, 13, 29, 30).
// - Fill textout_hooks with the shell's own functions: showing and titling window slots,
//   window_size_for_text, bringing a slot to the front, questions, the command-line edit
//   field and its drop-down list, the prompt line, the editor window and, when headless,
//   console_output (every line that reaches text window 1 or 2 is also handed to it, so a
//   batch run loses no line that page mode or a busy mouse keeps off the screen). Hooks left
//   null do nothing. The message line and whether the main loop runs are the run time's
//   ccl_host.show_message_line and ccl_host.main_loop_running, which the shell fills; before
//   the main loop runs, messages go to the report sink's plain box. Questions and boxes are
//   the text output's own (the sink's question, loss_question and text_box).
// - The main loop hands each line it runs to submit_command_line(text) first and sets
//   text_window_switched (a command's first line starts a page); after the run it calls
//   refresh_output_window() and commit_history_line(), which echoes a line that printed
//   nothing and stores it in the history, and drop_mouse_over_changed_lines() with the
//   text_window_revisions() taken before the run. Failures are reported through
//   ccl_host.report_command_status. Page Up and Page Down in the command line call
//   recall_older_command() and recall_newer_command().
// - Print with print_text, print_formatted, print_newline, print_number and msg_print; show
//   a message with msg_box; report a status with msg_report_error.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Messages.h"
#include "base/base.h"

#include "textout/file_names.h"
#include "textout/loss_question.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/typed_lines.h"

namespace platform {
struct PrintSetup;
}

// One change of the command history, as the drop-down list of the command line takes it: a
// line stored at the top of the list (the oldest lines past count going), a line replaced or
// dropped at its place in the list (newest first, from 0), or every line gone. count is the
// number of lines held after the change.
struct history_change {
  enum kind_t { added, replaced, dropped, cleared } kind;
  int place;
  int count;
  const char* line;  // added and replaced
};

// ---------------------------------------------------------------------------------------
// The shell's side. Every entry may stay null.
struct textout_shell_hooks {
  // Shows window slot n (1, 2 text windows, 3 spreadsheet and command window).
  void (*show_window_slot)(int slot) = nullptr;
  void (*hide_window_slot)(int slot) = nullptr;
  bool (*window_shown)(int slot) = nullptr;
  // Sets the title text of a slot; a null text redraws its title with the current-window
  // mark as it now stands.
  void (*set_window_slot_title)(int slot, const char* title) = nullptr;
  // Resizes a slot's window, without moving it, so that its client holds columns x rows
  // characters of its text area (0 keeps that dimension); nothing when it already does.
  void (*window_size_for_text)(int slot, int columns, int rows) = nullptr;
  void (*bring_to_front)(int slot) = nullptr;
  // Headless: receives every line that text window 1 or 2 receives.
  void (*console_output)(const char* line) = nullptr;
  // The command line's edit field: its text and selection, read and set.
  std::string (*command_edit_text)(int* sel_start, int* sel_end) = nullptr;
  void (*set_command_edit)(const char* text, int sel_start, int sel_end) = nullptr;
  // The history changed: the drop-down list, which shows command_history_lines(), takes the
  // one change, so that a typed line costs the same however many came before it.
  void (*history_list_changed)(const history_change& change) = nullptr;
  // The prompt line beside the command line.
  void (*show_prompt_text)(const char* text) = nullptr;
  // The preview window's status line.
  void (*show_status_text)(const char* text) = nullptr;
  // The text editor window: its text (editor_output_text()) grew; show it with a file name.
  void (*editor_text_changed)() = nullptr;
  void (*show_editor)(const char* file_name) = nullptr;
  // The editor window's text as the user left it.
  std::string (*editor_text)() = nullptr;
  // The first and last line that the editor's selection touches; nothing selected: {-1, -1}.
  std::pair<int, int> (*editor_selected_lines)() = nullptr;
  // The main frame, which a print job's cancel dialog disables while pages are produced.
  platform::Window (*frame_window)() = nullptr;
  // The window of a window slot (the editor's is slot 5), no_window without one.
  platform::Window (*slot_window)(int slot) = nullptr;
};

extern textout_shell_hooks textout_hooks;

// The report sink of the print layer, which the shell installs at start-up.
const report_sink& text_output_sink();
// Fills ccl_host with the print layer's entries.
void connect_text_output();
// Built-in slots 12 and 13 (text values), 29 (history), 30 (output file reset) and the
// database's: 3-11 and 55 (choice lists), 54 (db_* commands), 56 (list source); 53 (confirm).
void register_textout_builtins();
// Everything of the text output back to a fresh process (tests).
void reset_text_output();

// ---------------------------------------------------------------------------------------
// Output targets: 1 and 2 the text windows, 3 the spreadsheet, 4 the list area, 5 the
// text editor, 0 the browse-list rows.
extern int output_window;
extern int current_text_window;
// Set at each command and by a switch of the current text window: in page mode the next
// non-empty line of the current text window starts a new page.
extern bool text_window_switched;

// The text windows: n = 0 chooses the other one than the last chosen; rows and columns
// (0 keeps) size its window. 0 when the window had to be shown, else n.
extern int last_text_window;
int select_text_window(int n, int rows = 0, int columns = 0);
// Clears area n and makes it the output target: mode 0 also goes back to the top, a
// positive mode keeps the top line, a negative one only removes the cell cursor.
void clear_text_area(int n, int mode);
// Counts the clears of the sheet areas (3 and 4) that start a sheet printed anew: a command
// that changed it printed or opened the level shown.
extern int sheet_area_prints;
void clear_text_window();
void set_text_window_title(const char* text);

// The text window (1 or 2) that the mouse last touched; the window pop-up menu acts on it.
extern int menu_text_window;
// Lines of text window n (0 the last made current) to the clipboard: what 0 all, 1 the last
// output (from the top line shown), 2 the selection; with full precision every recorded
// number in its stored value. Only the last current window copies 1 and 2; others copy
// all. Shows message -160; 0.
int copy_text_window(int n, int what, int full_precision);
int copy_text_to_clipboard(const std::string& text);
// The window number that prints the text editor's lines.
constexpr int print_editor = 5;
// What the window's caption calls text window n (1 or 2, or print_editor), and every message
// about the window with it: "Text n", or "Editor".
std::string text_window_name(int n);
// Text window n (0 the last made current, print_editor the editor) on the printer (headless: a PDF file) or, with
// to_file, into a text file (asked for with ask or without a name); what as for copying,
// 3 the selection or, without one, the last output in page mode and else all lines. 0 or
// status_prepared after a message.
int print_text_window(int n, int to_file, int ask, int what, const char* file_name);
// Printed pages: how many lines of a height fit a page's printable height (at least one),
// and the pages that many lines take.
int lines_per_page(int page_height, int line_height);
int page_count(int lines, int per_page);
// The text printer as the printer set-up left it, used by every print without the dialog.
platform::PrintSetup& text_print_setup();
// Hides text window n (0 the menu's) and empties it; the other becomes current. -118 when
// the other is not shown.
int close_text_window(int n);
// The selected lines of window n (0 the menu's) get their own colours back (items 16, 19)
// or one chosen in the colour dialog (17, 20); the selection then goes. 0.
int choose_selection_background(int n, int item);
int choose_selection_text_color(int n, int item);
// The mouse selection of the text window that takes the output, removed and repainted.
void clear_text_selection();
// The mouse messages of text window n (1 or 2): flags and the packed client point as the
// platform gives them. The right button opens the window's menu through the hook.
void text_window_mouse(int n, std::uintptr_t flags, std::intptr_t point, std::uint32_t message);
extern void (*text_window_menu_hook)(int n, int x, int y);
void reset_text_window_mouse();
// The line revisions of text windows 1 and 2, taken before a command runs.
std::array<unsigned, 2> text_window_revisions();
// After the command: what the mouse did in a text window whose lines the command changed, and
// which still waits to be taken, is dropped: it was aimed at lines no longer where it lands.
void drop_mouse_over_changed_lines(const std::array<unsigned, 2>& before);

// The output file: a copy of every text-window line while the output log is on.
extern std::string log_file_name;
// How the log starts: afresh, the old file stays until the first line has replaced it (a log
// that cannot be written keeps the one before); emptied, the file is emptied now; continued,
// the lines go at its end.
enum class log_opening { afresh, emptied, continued };
// Opens log_file_name for the log; false with errno set when it cannot be opened.
bool open_output_file(log_opening how);
void close_output_file();
bool output_file_open();
// One line into the log. A line that cannot be written whole ends the log: the file stays as
// it was before the line and the user is told why.
void write_output_file_line(const char* line);

// Print entries. Escapes: "\n" with n a number prints n blanks, @(name)text@ is a link to
// the command name.
void print_text(const char* text);
void print_text_line(const char* text);
void print_newline();
void print_blanks(int n);
void print_int3(int n);
void print_formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print_padded(const char* text, int width, int right);
// -7 when the file cannot be opened, -8 on a read error.
int print_text_file(const char* path, int to_editor);
int print_file_rest(std::FILE* file);
// Output to the text editor window (mode 2 replaces its text), and back to the text window
// with the pending line ended.
void output_to_editor(int mode);
int refresh_output_window();
const std::string& editor_output_text();
// The editor's text as the user left it (what was output to it when it has no window),
// without carriage returns: what a save of the editor writes.
std::string editor_text_without_cr();

// The output line.
void output_text(std::string_view text, int interpret);
void claim_output_line();
void end_output_line();
// Ends the output line when it holds text.
void flush_output_line();
void begin_output_field(int code, int id);
void begin_argument_field(int code, int item, int argument);

// Numbers. Styles: 0 normal (11 columns), 1 long, 2 full precision trimmed, 3 + p precision
// p; kinds: 0 automatic, 1 exponential, 2 fixed, 3 "%.16e", 4 round trip. The result is
// valid until the next call.
const char* format_number(double x, int style, int kind);
// Style 2 kind 0 written at out, which holds at least full_precision_size bytes; the end of
// the text (no terminator). Byte for byte what printf gives, without its cost per number.
constexpr int full_precision_size = 32;
char* write_full_precision(double x, char* out);
// The shortest text that reads back as the same double, with a point or an exponent, so
// that it reads as a real ("100.0", "1e-06", "0.1"): the numbers of files read back.
std::string round_trip_number(double x);
void print_number(double x);
void print_number_exp(double x);
void print_number_styled(double x, int style, int kind, int record);
void record_number_field(double x);
// Moves the value rows by n lines (at most the rows a window keeps, either way; a larger n
// is refused: status_prepared) and fills m rows with fill; 0 when done.
int text_advance_lines(int n, int m, double fill);
void text_window_mark(int restore);
// The value table of text window w (1 or 2): line b counted as the value built-ins do.
double text_value(int line, int slot);
int text_value_rows();
// The number recorded for text window n (1 or 2) at a value row (field code - 1) and slot,
// as a click or a full-precision copy finds it; 0 outside the table.
double text_window_value(int n, int row, int slot);
// The value row from which text window n counts its rows.
int first_value_row(int n);

// Messages by number.
// 1 while an OK/Cancel question is shown.
extern int message_box_active;
const char* msg_lookup(int n, int* severity);
void msg_print(int n, message_args args = {});
int msg_format(int n, message_args args = {});
void msg_box(int n, message_args args = {});
// 0 for OK, status_cancelled for Cancel.
int msg_confirm(int n, message_args args = {});
// Questions after this are not asked: the line "<text>: Auto complete confirm(<mode>)" is
// printed and the mode answers (1 yes, 2 no, 3 cancel); 0 asks the user again; values other
// than 0 to 3 are ignored.
void set_auto_confirm_mode(int mode);
void msg_prompt(int n, message_args args = {});
const char* msg_text_cached(int n);
void msg_print_field(int code, int id, int marked, int n);
void print_text_field(int code, int item, int argument, int marked, const char* label);
const std::string& get_string_buffer();
void show_box_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The message file was opened again: cached keyword texts are read anew.
void clear_message_cache();

// A value a cell holds but its setting cannot take, refused in words naming the cell's
// label (a message number), what it takes and the value; each returns status_prepared.
int refuse_cell_range(int label, int low, int high, int value);
int refuse_cell_below(int label, double least, double value);
int refuse_cell_below(int label, int least, int value);
int refuse_cell_not_positive(int label, double value);
// The label's text, for a sheet's own refusal words.
std::string cell_label_text(int label);

// Texts of the current command's record in the command table: the text under a two-letter
// key, printed with its escapes; linked, each line's text before a run of trailing "#" is a
// field (code 0x8000) and printing happens only when the record marks its texts as links.
// The record's link bit (128 or 0).
int print_command_text(char key1, char key2, int linked);
// The button line of the open spreadsheet level: its header text, then per menu item a
// push-button field with the item's message and the text after it; 0.
int print_level_menu_bar();
// The spreadsheet's help topic: -1 until the open level sets a title, 8191 no help, 0 the
// default help, n > 0 topic n.
extern int sheet_help_topic;
// Titles the spreadsheet with message `title` once per level: a negative topic is the help
// topic negated, 0 none, a positive one the default help.
void set_spreadsheet_title(int topic, int title);
// The same with the title's text, for a title formatted with its arguments.
void set_spreadsheet_title_text(int topic, const std::string& title);
// The title of the level now shown, which the command window's caption carries.
void set_level_title(const std::string& title);
// The titles of the open levels, the current one first, each after " < ": "C < B < A".
std::string sheet_level_titles();
// A database file named by the user: backslashes become slashes (in name); a name from the
// root is taken as it is (1), any other lies in the private folder's "cdb" (0).
int cdb_path(std::string& name, std::string& out);

// Error reports.
// A command line a menu item gave: a failure of the command it names is said under the
// item's shown name ("Error in Save as:"), the words the user chose, not a command name the
// user never typed. Set while the line runs.
struct menu_item_line {
  int command = -1;  // the id of the command or procedure the line names
  std::string name;
};
extern menu_item_line running_menu_item;
void report_command_status();
void msg_report_error(int status);
void print_command_traceback(int depth);
void set_error_source_name(const char* name);

// ---------------------------------------------------------------------------------------
// The command line and its history.
extern int echo_pending;
void submit_command_line(const char* text);
// The running command (ccl_command with its arguments, omitted ones left out) as a line,
// and that line submitted as the one the history keeps, in place of the line typed.
std::string compose_command_text();
// The same from argument `first` on, reals in full precision with format_number kind
// `kind`: arguments whose origin is negative are left out, a required choice is written as
// its item's key, and an argument asked for without prompt (style 2, no choices) ends it.
std::string compose_command_text_for(int first, int kind);
void submit_current_command();
// The submitted line, echoed above the first output of its run.
const char* pending_command_text();
void commit_history_line();
// A mark of the history line the pending line becomes when stored (0 when no line is
// pending; a pending repeat of the newest line stores nothing, so its mark finds nothing).
// The line keeps its mark while newer lines come; replacing or dropping by a mark that left
// the ring does nothing.
std::uint64_t claim_pending_history_line();
void replace_history_line(std::uint64_t mark, const char* text);
void drop_history_line(std::uint64_t mark);
void recall_older_command();
void recall_newer_command();
void set_command_line(const char* text);
void clear_command_line();
void edit_command_line_key(int code);
void append_prompted_arguments(const char* text, int quoted);
const char* input_line_buffer();
void set_input_line(const char* text);
bool is_quit_command(const char* line);
// Set by every change of the command line's text or caret; the main loop redraws the
// edit text of the cell whose value is typed there and clears it.
extern int command_line_edited;
void mark_command_line_edited();
extern int shift_key_down;
// The stored lines, newest first (what the drop-down list shows).
std::vector<std::string> command_history_lines();

// Prompt line.
void set_prompt(const char* text);
void show_prompt_text(const char* text);
void clear_prompt_line();
void restore_prompt_line();
// The shell's message line: a message shown there is copied into the output, as "<<" lines,
// when the echo preference is on.
void echo_message_text(const std::string& text);
// At the program's exit, a changed table's save question: 0 lets the program end, else the
// status that keeps it running with the table.
int cdb_changes_settled_at_exit();
