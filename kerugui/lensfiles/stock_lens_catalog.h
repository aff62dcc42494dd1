// The stock-lens catalog: one vendor catalog of ready-made lenses kept open at a time,
// filtered and sorted for the user, and inserted into the lens frozen as one element.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct cell_event_record;
struct ccl_constant_call;

struct catalog_lens_entry {
  std::int32_t focal_length;  // thousandths of a millimetre
  std::int32_t diameter;
  std::int32_t third_value;
  std::int32_t record_offset;  // bytes into the .dat file
  std::int16_t record_length;
  std::int16_t lens_type;  // 1, 2, or 3 and above
  char part_name[16];
};

struct catalog_vendor_entry {
  std::int32_t code;
  char name[40];
};

enum catalog_sort_key : int { sort_by_part = 11, sort_by_focal_length = 12, sort_by_diameter = 13 };

struct lens_catalog_state {
  std::string name;
  std::vector<catalog_lens_entry> entries;
  std::vector<std::int16_t> shown;  // entry numbers the list shows, in list order
  std::vector<catalog_vendor_entry> vendors;
  int shortest_code = 999;
  int longest_code = 0;
  std::FILE* dat = nullptr;
  bool dialog_open = false;
  int selected = -1;
  int type_selection = 1;
  int sort_key = sort_by_focal_length;
  std::int32_t central_focal_length = 0, focal_length_range = 0, central_diameter = 0, diameter_range = 0;
  double display[4] = {};  // the four window values as the dialog shows them, millimetres
  int previewed_surfaces = 0;
  // Where an accepted lens goes in: the surface current when the list was shown for it. A
  // sheet of one surface under the dialog makes its own surface current again at each of its
  // events, which must not move the insertion the command named.
  int insertion_surface = 0;
};
extern lens_catalog_state lens_catalog;

// The catalog files: "<public>/bin/lmo/<name>.<extension>".
std::string catalog_file_path(const std::string& name, const char* extension);
// Loads the named catalog: 0 (also when it is the one loaded), -436 no index file, -437
// damaged index or vendor file or records outside the .dat file, -403 out of memory.
int open_lens_catalog(const std::string& name);
// Drops the loaded catalog and closes its files (program state back to none loaded).
void unload_lens_catalog();
// The catalog name start-up opens.
extern const char* const default_lens_catalog;

// Thousandths of a millimetre, half away from zero; false when it does not fit 32 bits.
bool to_thousandths(double millimetres, std::int32_t& out);
// The value of a vendor code word (characters from "!" to "_", at most five).
std::int32_t vendor_code_value(const char* text, int length);
// The vendor name of a part centred in 38 columns, or one blank when none is known.
std::string vendor_text(const char* part_name);

// Rebuilds the shown list for the type selection and the windows, sorted by the sort key,
// and preselects the entry nearest the centre (selected -1 when none is kept).
void rebuild_catalog_list();
// Re-sorts the shown list for the current sort key.
void sort_catalog_list();
// The list's row texts, one per shown entry, in the form of the sort key.
std::vector<std::string> catalog_list_rows();
// The entry whose part name is name (upper-cased first), or -1.
int find_catalog_part(const std::string& name);

// The record of an entry from the .dat file (opened when needed); false when it cannot be
// read whole.
bool read_catalog_record(int entry, std::string& record);
// The record split into its items at ";" outside double quotes and at line ends.
std::vector<std::string> catalog_record_items(const std::string& record);
// An item's keyword (the text before its first blank or tab) and its value (the rest).
std::string catalog_item_keyword(const std::string& item);
std::string catalog_item_value(const std::string& item);
// The .dat file opened for reading records (false when it cannot be), and closed.
bool open_catalog_records();
void close_catalog_records();

// A call that a record may not hold: one that starts, ends or replaces the lens or changes
// the whole system. The insertion refuses such a record and the preview draws nothing of it.
bool outside_stock_lens(const ccl_constant_call& call);
// Inserts the entry at the current surface as a frozen element: 0, or status_prepared with the
// message prepared (lens full, record unreadable). from_sheet skips the inserted message.
int insert_catalog_lens(int entry, bool from_sheet);

// Opens the catalog's .dat file, starts browsing in the preview window, opens the dialog
// level unless it is open, and rebuilds the list with the nearest lens previewed: 0, or
// -427 when no catalog is loaded or its .dat file cannot be opened.
int show_catalog_lens_list();
// Previews the selected entry: its line in the status line, its profile in the preview
// window (the first ten surfaces of a longer record).
void show_catalog_lens();
// No lens to show: the preview emptied and -429 in the status line.
void clear_catalog_preview();
// The dialog level's cell callback, and its form printed again while it is open.
int catalog_dialog_callback(cell_event_record& event);
void reprint_catalog_dialog();

// Built-ins: slots 58 (catalog names as choices), 100 (load by name) and 146 (503, 681).
int choose_lens_catalog_command();
int catalog_lens_search_command();
int catalog_lens_command();
