#pragma once
// The database table: named, typed columns and rows of values, read from and written to
// ".cdb" text files. There is one table; the spreadsheet, the choice-list built-ins and the
// db_* commands all work on it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum cdb_type : int { cdb_integer = 1, cdb_real = 2, cdb_text = 4 };

struct cdb_column {
  int show_shift = 0;  // in the record at shown position k: column k + show_shift is shown there
  int hide_shift = 0;  // in a shown column's own record: its index minus its shown position
  double real_limit = 0;
  std::string name;
  std::string shown_format;  // "%-W.Ws": heading and cells on the sheet
  std::string format;        // the conversion of the header, without markers and "t"
  std::string alt_format;
  // The choice line, codes and labels separated by the delimiter; empty: no choice list.
  std::string choices;
  int type = cdb_integer;
  int width = 0;
  int precision = 0;
  bool locked = false;
  bool hidden = false;
};

// One cell: the integer, the real or the text, by the column's type.
struct cdb_value {
  int32_t i = 0;
  double d = 0;
  std::string s;
};
using cdb_row = std::vector<cdb_value>;

constexpr int cdb_max_rows = 32767;  // row numbers are 16 bits wide in the sort
constexpr int cdb_max_width = 127;
constexpr int cdb_name_length = 73;
constexpr int cdb_sheet_text_length = 80;  // callback name and end text
constexpr int cdb_label_count = 10;
constexpr int cdb_import_columns = 300;

// Status bits of cdb_status.
constexpr int cdb_status_loaded = 1;
constexpr int cdb_status_sheet_open = 2;
constexpr int cdb_status_callback = 4;
constexpr int cdb_status_locked = 8;

// Status codes.
constexpr int cdb_wrong_type = -262;
constexpr int cdb_width_too_small = -267;
constexpr int cdb_list_file_inconsistent = -270;
constexpr int cdb_no_list_column = -271;
constexpr int cdb_out_of_range = -272;
constexpr int cdb_holds_separator = -276;
constexpr int cdb_nothing_to_print = -277;
constexpr int cdb_whole_table = -283;
constexpr int cdb_locked_status = -287;
constexpr int cdb_unquotable_text = -288;
constexpr int cdb_callback_not_callable = -289;

// Everything a ".cdb" file holds.
struct cdb_table {
  std::vector<cdb_column> columns;
  std::vector<cdb_row> rows;
  int shown_rows = 0;
  char field_delimiter = ',';
  char choice_separator = '=';
  bool show_bars = false;
  bool show_row_numbers = false;
  bool callback_on = false;
  bool locked = false;
  bool keep_changes = false;
  int list_column = 0;
  std::string callback_name;
  std::vector<std::string> button_labels = std::vector<std::string>(cdb_label_count);
  std::string end_text;
  int first_visible_column = 0;
  int scroll_last_column = 0;

  int column_count() const { return static_cast<int>(columns.size()); }
  int row_count() const { return static_cast<int>(rows.size()); }
  int button_count() const;
  // The delimiter and the double quote: where lines are split.
  std::string token_separators() const { return {field_delimiter, '"'}; }
};

// The loaded table and the state around it.
struct cdb_state {
  cdb_table table;
  std::string file_name;
  std::string folder;
  int status = 0;
  // The table has changed when it would write a text other than this one: the text
  // itself, not a sum of it, so that no change can pass for none. After a save, the text
  // written; after a read, the file's own bytes (saved_text_is_file) until a change test
  // needs what the table as read writes, which it puts in their place.
  std::string saved_text;
  bool saved_text_is_file = false;
  int leftmost_column = 0;
  int end_column = 1;
  int current_column = 0;
  int menu_action = 0;
  std::string list_source_path;
  int list_source_column = 0;
  // The list file of the last column command T, whose columns offer their choice lines.
  cdb_table list_file;
};
extern cdb_state cdb;

// How the reader and the commands ask the user: an argument descriptor's prompt and a
// yes/no/cancel question. The run time's prompt and the platform's box by default; tests
// replace them.
struct cdb_questions {
  int (*prompt_int)(int descriptor, int& answer) = nullptr;
  int (*prompt_text)(int descriptor, std::string& answer) = nullptr;
  // 1 yes, 0 no, status_cancelled cancel.
  int (*yes_no_cancel)(const std::string& text) = nullptr;
};
extern cdb_questions cdb_ask;
int cdb_prompt_int(int descriptor, int& answer);
int cdb_prompt_text(int descriptor, std::string& answer);
int cdb_question(int message, const std::string& argument);

// --- Text of a ".cdb" file ---------------------------------------------------------------
// A column format "%[h|k][-| ]W[.P][t](d|f|s)"; false when it breaks that grammar.
bool cdb_parse_column_spec(std::string_view spec, cdb_column& column, bool& has_choice_line);
// The format as the writer puts it in the header.
std::string cdb_column_spec(const cdb_column& column);
// Formats built from a width (and precision) as the commands make them.
std::string cdb_text_format(int width);
void cdb_make_real_formats(cdb_column& column, int width, int precision);
// Splits a line (without its line end) into fields at the delimiter and the double quote.
std::vector<std::string> cdb_split_line(std::string_view line, char delimiter);
// The same as views into the line, in a vector the caller keeps from line to line.
void cdb_split_fields(std::string_view line, char delimiter, std::vector<std::string_view>& fields);
// The cells of a data line: a real by format_number style 2, an integer with "%d".
std::string cdb_value_text(const cdb_column& column, const cdb_value& value);
// A value through a conversion the header grammar checked (%d, %f, %e or %s), in the C
// locale.
std::string cdb_format_value(const std::string& format, const cdb_column& column, const cdb_value& v);
std::string cdb_row_line(const cdb_table& t, int row);
// The same written at out, which has room for cdb_row_size_bound characters; the end.
std::size_t cdb_row_size_bound(const cdb_table& t, int row);
char* cdb_write_row_line(char* out, const cdb_table& t, int row);
// A name for column i: A..Z, then AA, AB, ...
std::string cdb_letter_name(int i);
// True when the text can be written without quoting under delimiter d.
bool cdb_text_writable(std::string_view text, char delimiter);
// The value as the commands read a number text: a real, an integer (C locale).
double cdb_parse_real(std::string_view text);
// ASCII letters lowered, as names and sort keys compare without regard to case.
std::string cdb_lowered(std::string text);
int32_t cdb_parse_int(std::string_view text);

// --- Reading and writing ------------------------------------------------------------------
// Reads cdb.file_name: 0 or a status; the loaded table changes only on success.
int cdb_read_file();
// Reads a file into t (file_name gets its ".cdb" name): 0 or a status; t is filled only
// on success.
int cdb_read_table(const std::string& path, cdb_table& t);
// The whole text a table writes.
std::string cdb_file_text(const cdb_table& t);
// Writes the table to cdb.file_name through a temporary file beside it, synced before it
// replaces the file; 0 (the text written becomes cdb.saved_text) or status_prepared, the
// reason of the failure then in failure when given.
int cdb_write_file(std::string* failure = nullptr);
bool cdb_table_changed();
// What the table read from a ".cdb" file's text writes; empty when the text is no ".cdb" file.
std::string cdb_text_as_read(std::string file_text);
void cdb_refresh_shown_columns(cdb_table& t, bool set_current);
void cdb_release_table();
bool cdb_loaded();
// A callback name from a file is run only when it is an identifier naming a procedure.
bool cdb_callback_callable(const std::string& name);
// Resets everything of the database (tests).
void cdb_reset();

// --- Rows -----------------------------------------------------------------------------------
// The cell events' row operations on a selection (id, row count n).
struct cdb_selection {
  int first = 0;
  int last = 0;
  int count = 1;
};
cdb_selection cdb_selected_rows(int id, int n);
int cdb_insert_row(const cdb_selection& s, bool after);
int cdb_copy_rows(const cdb_selection& s);
int cdb_delete_rows(const cdb_selection& s, int kind);
int cdb_paste_rows(int id);
void cdb_reverse_rows(const cdb_selection& s);
int cdb_clip_row_count();
void cdb_clear_row_clipboard();

// --- Columns --------------------------------------------------------------------------------
// A column command by letter code (71 G .. 89 Y) on cdb.current_column.
int cdb_column_letter_command(int code);
int cdb_sort_rows(int column, bool ascending);
int cdb_insert_column(int p);
int cdb_paste_column(int p);
extern bool cdb_sort_case_sensitive;
void cdb_clear_column_clipboard();
// Code-to-label translation of a text through a column's choice text.
std::string cdb_translate_code(const cdb_table& t, const cdb_column& column, const std::string& value);
// The largest absolute value of a numeric column over all rows.
double cdb_largest_value(const cdb_table& t, int column);

// --- Commands ------------------------------------------------------------------------------
// Built-in slots 3-11 and 55 (choice lists), 54 (db_* commands) and 56 (list source).
void register_database_builtins();
int cdb_open_file(const char* path);
