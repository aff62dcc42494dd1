#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/current_folder.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/lens_items.h"
#include "lens/preference_bounds.h"
#include "lens/preference_effects.h"
#include "lens/preferences.h"
#include "Platform/Profile.h"

namespace {

// One INI key of a preference element: row, element, section, key and the default text.
struct pref_key {
  int index;
  int element;
  const char* section;
  const char* key;
  const char* default_text;
};

constexpr const char* G = "Graphics";
constexpr const char* L = "Lens";
constexpr const char* P = "Program";
constexpr const char* O = "Optimization";

constexpr pref_key plain_keys[] = {
    {0, 0, G, "Graphics_scale", "0"},
    {1, 0, G, "Graphics_current_scale", "0"},
    {2, 0, L, "Wavelength_default_0", "0.58756"},
    {2, 1, L, "Wavelength_default_1", "0.48613"},
    {2, 2, L, "Wavelength_default_2", "0.65627"},
    {3, 0, L, "Weight_default_0", "1"},
    {3, 1, L, "Weight_default_1", "1"},
    {3, 2, L, "Weight_default_2", "1"},
    {4, 0, G, "Graphics_minimum_scale", "1e-10"},
    {5, 0, G, "Ray_arrow_length", "0.5"},
    {8, 0, O, "Oprd_maxconops", "50"},
    {9, 0, L, "Max_surfaces", "150"},
    {10, 0, L, "Max_wavelengths", "25"},
    {11, 0, P, "Max_spd_rays", "32000"},
    {12, 0, P, "Print_destination", "0"},
    {13, 0, P, "Plot_destination", "0"},
    {14, 0, P, "Graphics_PCL", "0"},
    {18, 0, G, "Graphics_pen_width", "100"},
    {20, 0, P, "Main_win_row1_tbars", "3"},
    {21, 0, P, "Txt_win1_row1_tbars", "2"},
    {22, 0, P, "Txt_win2_row1_tbars", "2"},
    {23, 0, P, "Startup_tip_number", "0"},
    {29, 0, L, "Designer", program_name},
    {30, 0, P, "Output_page_mode", "On"},
    {32, 0, P, "Output_log", "Off"},
    {33, 0, P, "Output_echo", "Off"},
    {36, 0, P, "Lens_file", ""},
    {37, 0, P, "Edit_file", ""},
    {38, 0, P, "Current_directory", ""},
    {39, 0, P, "Current_text_directory", ""},
    {41, 0, G, "Graphics_axes", "On"},
    {42, 0, G, "Graphics_labels", "On"},
    {44, 0, P, "Public_directory", ""},
    {45, 0, G, "Graphics_autoclear", "On"},
    {46, 0, P, "Show_toolbar", "On"},
    {47, 0, P, "Show_menubar", "On"},
    {48, 0, P, "Print_file", "keru.txt"},
    {49, 0, P, "Plot_file", "keru.hgl"},
    {50, 0, P, "Revert_enable", "On"},
    {51, 0, G, "Graphics_white_bkgnd", "On"},
    {52, 0, P, "Lens_auto_open", "Off"},
    {53, 0, G, "Graphics_black_and_white", "Off"},
    {54, 0, G, "Graphics_alternate_mode", "Off"},
    {55, 0, L, "Address1", ""},
    {56, 0, L, "Address2", ""},
    {57, 0, L, "Address3", ""},
    {58, 0, P, "Spreadsheet_curvature_mode", "Off"},
    {59, 0, P, "Print_zero", "Off"},
    {60, 0, L, "Non_zero_special_data", "Off"},
    {61, 0, P, "CCL_auto_compile", "On"},
    {62, 0, L, "Element_drawing_commas", "Off"},
    {63, 0, G, "Graphics_HPGL2", "On"},
    {64, 0, P, "Cmd_history_aliases", "On"},
    {65, 0, P, "Output_text", "On"},
    {66, 0, P, "Trim_numeric_output", "Off"},
    {67, 0, P, "No_error_boxes", "Off"},
    {68, 0, P, "Five_place_numeric_output", "Off"},
    {69, 0, P, "MRU_file_1", ""},
    {70, 0, P, "MRU_file_2", ""},
    {71, 0, P, "MRU_file_3", ""},
    {72, 0, P, "MRU_file_4", ""},
    {73, 0, P, "MRU_file_5", ""},
    {74, 0, P, "MRU_file_6", ""},
    {75, 0, P, "MRU_file_7", ""},
    {76, 0, P, "MRU_file_8", ""},
    {77, 0, P, "MRU_file_9", ""},
    {78, 0, P, "MRU_file_10", ""},
    {79, 0, P, "MRU_file_11", ""},
    {80, 0, P, "MRU_file_12", ""},
    {81, 0, P, "MRU_file_13", ""},
    {82, 0, P, "MRU_file_14", ""},
    {83, 0, P, "MRU_file_15", ""},
    {84, 0, P, "MRU_file_16", ""},
    {85, 0, P, "MRU_file_17", ""},
    {86, 0, P, "MRU_file_18", ""},
    {87, 0, P, "MRU_file_19", ""},
    {88, 0, P, "MRU_file_20", ""},
    {90, 0, L, "Entrance_pup_wvfrnt_coords", "Off"},
    {91, 0, P, "Rpt_gfx_date_and_time", "On"},
    {92, 0, P, "Test_glass_file", "mg.tgl"},
    {93, 0, P, "Version_number", program_version_text},
    {94, 0, P, "CCL_compiler_options", ""},
    {95, 0, P, "Surface_labels", "On"},
    {96, 0, G, "Graphics_isomorphic_labels", "On"},
    {97, 0, P, "Ker_lens_file_extension", "Off"},
    {98, 0, P, "Private_directory", ""},
    {99, 0, P, "Check_escape", "On"},
    {100, 0, P, "Show_graphics_toolbar", "On"},
    {101, 0, P, "Text_editor", ""},
    {102, 0, P, "Show_status_bar", "On"},
    {103, 0, P, "Status_bar_1", ""},
    {104, 0, P, "Status_bar_2", ""},
    {105, 0, P, "Status_bar_3", ""},
    {106, 0, P, "Status_bar_4", ""},
    {107, 0, P, "Status_bar_5", ""},
    {108, 0, P, "Status_bar_6", ""},
    {109, 0, P, "Status_bar_7", ""},
    {110, 0, P, "Status_bar_8", ""},
    {111, 0, P, "Status_bar_9", ""},
    {112, 0, P, "Status_bar_10", ""},
    {113, 0, P, "Status_bar_11", ""},
    {114, 0, P, "Status_bar_12", ""},
    {115, 0, P, "Status_bar_13", ""},
    {116, 0, P, "Status_bar_14", ""},
    {117, 0, P, "Status_bar_15", ""},
    {118, 0, P, "Status_bar_16", ""},
    {119, 0, P, "Show_tips_at_startup", "On"},
    {120, 0, P, "Slow_mouse_wheel", "Off"},
    {121, 0, G, "Graphics_emf_sizing", "Off"},
    {122, 0, P, "Program_startup_command", "On"},
    {123, 0, P, "Open_lens_ss_with_file", "On"},
    {124, 0, L, "Glass_warning_messages", "Off"},
    {125, 0, G, "Draw_ray_arrows", "Off"},
    {126, 0, P, "Highlight_text_links", "On"},
    {128, 0, P, "Check_for_updates", "On"},
    {129, 0, P, "Verbose_compiler_option", "Off"},
};

constexpr int msg_cannot_write_ini = -1419;
constexpr int msg_unkept_settings = -3943;
constexpr int text_read_limit = 1023;
constexpr int real_read_limit = 63;

std::string ini_file;

// Values are read as text into buffers of a fixed number of characters; a missing key of
// a number reads as the empty text, which no number parse accepts.
std::string read_text(const char* section, const char* key, const char* default_text) {
  return platform::read_profile_string(ini_file, section, key, default_text, text_read_limit + 1);
}

// A file or folder name, its bytes as they stand.
std::string read_name(const char* section, const char* key, const char* default_text) {
  return platform::read_profile_name(ini_file, section, key, default_text, text_read_limit + 1);
}

// The preferences that name a file, a folder or a program: read and kept byte for byte, as
// the system names them.
bool names_file_or_folder(int index) {
  switch (index) {
    case pref_lens_file:
    case pref_edit_file:
    case pref_current_directory:
    case pref_current_text_directory:
    case pref_public_directory:
    case pref_print_file:
    case pref_plot_file:
    case pref_test_glass_file:
    case pref_private_directory:
    case pref_text_editor: return true;
    default: return index >= pref_mru_file_1 && index <= pref_mru_file_20;
  }
}

constexpr int msg_unusable_value = -3904;

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The whole text as one number of the type: "1e5" or "1.5" is no integer, and a real that is
// not finite is no value. A leading "+" is taken.
template <typename T>
std::optional<T> parse_number(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first < last && *first == '+') ++first;
  T value{};
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || first == last) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

// A value the program cannot start with is said and gives way to the default.
template <typename T>
T usable_or_default(int index, const char* section, const char* key, const std::string& text, T fallback) {
  const std::string value = trimmed(text);
  if (value.empty()) return fallback;
  const std::optional<T> number = parse_number<T>(value);
  if (number && pref_value_allowed(index, static_cast<double>(*number))) return *number;
  const std::string name = std::string("[") + section + "] " + key;
  std::string default_text;
  if constexpr (std::is_floating_point_v<T>) default_text = sink::format_number(fallback, 2, 0);
  else default_text = std::to_string(fallback);
  sink::msg_box(msg_unusable_value, {name, value, default_text});
  return fallback;
}

long read_int(int index, const char* section, const char* key, long default_value) {
  return usable_or_default<long>(index, section, key, read_text(section, key, ""), default_value);
}

double read_real(int index, const char* section, const char* key, double default_value) {
  const std::string t = platform::read_profile_string(ini_file, section, key, "", real_read_limit + 1);
  return usable_or_default<double>(index, section, key, t, default_value);
}

bool read_switch(const char* section, const char* key, bool default_on) {
  const std::string value = read_text(section, key, default_on ? "On" : "Off");
  return value.size() >= 2 && (value[0] == 'o' || value[0] == 'O') && (value[1] == 'n' || value[1] == 'N');
}

// Up to n blank-separated integers; their count.
int read_numbers(const std::string& text, long* values, int n) {
  int count = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (count < n) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p < end && *p == '+') ++p;
    long value = 0;
    auto [next, ec] = std::from_chars(p, end, value);
    if (ec != std::errc() || next == p) break;
    values[count++] = value;
    p = next;
  }
  return count;
}

// What write_preferences collects, written to the file in one save.
std::vector<platform::ProfileEntry> written_entries;

// Keys whose value the settings file cannot keep (a line end would start a key of its own):
// they keep what the file held, and the user is told.
std::string unkept_keys;

void write_value(const char* section, const char* key, const std::string& value, bool name = false) {
  if (!(name ? platform::profile_name_storable(value) : platform::profile_value_storable(value))) {
    unkept_keys += unkept_keys.empty() ? key : std::string(", ") + key;
    return;
  }
  written_entries.push_back({section, key, value, name, false, std::nullopt});
}

std::string int_text(long value) { return std::to_string(value); }

bool reachable_folder(const std::string& folder) {
  std::error_code ec;
  return std::filesystem::is_directory(folder, ec);
}

// Element 4 of a window slot whose geometry key does not hold seven numbers.
long window_slot_default(int slot) {
  if (slot == frame_slot) return 2561;
  if (slot == first_text_slot || slot == second_text_slot) return 12802;
  if (slot == command_slot) return 16514051;
  if (slot >= 7 && slot <= 38) return 7686;
  return 0;
}

void read_plain_key(const pref_key& k) {
  const pref_descriptor& d = pref_descriptors[k.index];
  if (d.kind == pref_kind_real) {
    set_pref_real(k.index, read_real(k.index, k.section, k.key, std::strtod(k.default_text, nullptr)), k.element);
  } else if (d.kind == pref_kind_int) {
    const long fallback = std::strtol(k.default_text, nullptr, 10);
    const long value = read_int(k.index, k.section, k.key, fallback);
    set_pref_int(k.index, static_cast<std::int32_t>(value), k.element);
    if (k.index == pref_startup_tip_number) start_tip_number = static_cast<std::int32_t>(value);
  } else if (pref_is_switch(k.index)) {
    bool default_on = std::strcmp(k.default_text, "On") == 0;
    if (k.index == pref_element_drawing_commas) default_on = preference_effects.locale_decimal_separator() == ',';
    set_pref_bool(k.index, read_switch(k.section, k.key, default_on));
  } else {
    std::string value = names_file_or_folder(k.index) ? read_name(k.section, k.key, k.default_text)
                                                      : read_text(k.section, k.key, k.default_text);
    if (k.index == pref_version_number) value = program_version_text;
    if ((k.index == pref_current_directory || k.index == pref_current_text_directory) && !value.empty()) {
      // Kept absolute, so that no later name depends on the program's working folder. A
      // folder that is gone (or a file, or a FIFO) gives way to the default, with a word,
      // and the default is what the settings keep: the folder the run works in.
      const folder_kind kind = k.index == pref_current_directory ? folder_kind::lens : folder_kind::text;
      if (reachable_folder(value)) {
        value = path_in_folder("", value);
        if (!current_folder_fits(kind, value, default_folder(kind))) value = default_folder(kind);
      } else {
        // The private folder's own one is the default, made when the private folder is filled.
        if (path_in_folder("", value) != default_folder(kind))
          sink::msg_box(msg_unusable_value, {std::string("[") + k.section + "] " + k.key, value, default_folder(kind)});
        value = default_folder(kind);
      }
    }
    if (k.index == pref_test_glass_file) set_start_test_glass_file(value.c_str());
    else set_pref_string(k.index, value.c_str());
  }
}

void read_composite_keys() {
  long numbers[256];
  for (int slot = 0; slot < window_slot_count; ++slot) {
    const std::string key = "Window_geometry_" + std::to_string(slot);
    if (read_numbers(read_text(P, key.c_str(), ""), numbers, 7) != 7) {
      for (long& v : numbers) v = 0;
      numbers[4] = window_slot_default(slot);
    }
    for (int e = 0; e < 7; ++e) set_pref_int(pref_window_geometry, static_cast<std::int32_t>(numbers[e]), slot, e);
  }
  std::int32_t layout[6] = {};
  if (read_numbers(read_text(P, "Screen_constants", ""), numbers, 6) == 6) {
    for (int e = 0; e < 6; ++e) layout[e] = static_cast<std::int32_t>(numbers[e]);
  }
  preference_effects.gfx_layout_set(layout);

  // The pen list ends at its first 0: nothing after it is read.
  const int pens = read_numbers(read_text(G, "Graphics_pen_sequence", "1 2 3 4 5 6 7 8"), numbers, 256);
  bool ended = false;
  for (int e = 0; e < 256; ++e) {
    ended = ended || e >= pens || numbers[e] == 0;
    set_pref_int(pref_graphics_pen_sequence, ended ? 0 : static_cast<std::int32_t>(numbers[e]), e);
  }
  const int fields = read_numbers(read_text(P, "Status_bar_field", "1 2 6 0 0 0 0 0 0 0 0 0 0 0 0 0"), numbers, 16);
  for (int e = 0; e < 16; ++e) {
    set_pref_int(pref_status_bar_field, e < fields ? static_cast<std::int32_t>(numbers[e]) : 0, e);
  }
  const std::string sizes = read_text(P, "Matrix_Sizes", "");
  // A key that does not hold three whole numbers gives every size its default, and says so
  // unless it was left empty; a size the program cannot make takes the default, the others
  // stay.
  bool replaced = false;
  if (read_numbers(sizes, numbers, 3) != 3) {
    numbers[0] = numbers[1] = numbers[2] = 100;
    replaced = !trimmed(sizes).empty();
  }
  for (long& n : std::span(numbers, 3)) {
    if (pref_value_allowed(pref_matrix_sizes, static_cast<double>(n))) continue;
    n = 100;
    replaced = true;
  }
  if (replaced) {
    const std::string used = int_text(numbers[0]) + " " + int_text(numbers[1]) + " " + int_text(numbers[2]);
    sink::msg_box(msg_unusable_value, {std::string("[Program] Matrix_Sizes"), trimmed(sizes), used});
  }
  for (int e = 0; e < 3; ++e) set_pref_int(pref_matrix_sizes, static_cast<std::int32_t>(numbers[e]), e);
}

std::string value_text(const pref_key& k) {
  const pref_descriptor& d = pref_descriptors[k.index];
  if (d.kind == pref_kind_real) return sink::format_number(pref_real(k.index, k.element), 2, 0);
  if (d.kind == pref_kind_int) return int_text(pref_int(k.index, k.element));
  if (pref_is_switch(k.index)) return pref_bool(k.index) ? "On" : "Off";
  return pref_string(k.index);
}

// The value written for a key: some come from the live state rather than the store.
std::string written_value(const pref_key& k) {
  auto item_int = [](int code) { return int_text(*static_cast<std::int32_t*>(ccl_app_variables[code].address)); };
  auto item_text = [](int code) { return std::string(static_cast<const char*>(ccl_app_variables[code].address)); };
  switch (k.index) {
    case pref_print_destination: return item_int(item_print_destination);
    case pref_plot_destination: return item_int(item_plot_destination);
    case pref_print_file: return item_text(item_print_file);
    case pref_plot_file: return item_text(item_plot_file);
    case pref_private_directory: return private_directory.c_str();
    case pref_public_directory: return public_directory.c_str();
    default: return value_text(k);
  }
}

// The print and plot files and destinations live in application variables while the
// program runs (written_value saves them from there); they start from the INI file.
void seed_output_items() {
  const auto seed_text = [](int code, int index) {
    auto* item = static_cast<char*>(ccl_app_variables[code].address);
    const char* value = pref_string(index);
    if (item && value) std::snprintf(item, 260, "%s", value);
  };
  const auto seed_int = [](int code, int index) {
    if (auto* item = static_cast<std::int32_t*>(ccl_app_variables[code].address)) *item = pref_int(index);
  };
  seed_text(item_print_file, pref_print_file);
  seed_text(item_plot_file, pref_plot_file);
  seed_int(item_print_destination, pref_print_destination);
  seed_int(item_plot_destination, pref_plot_destination);
}

void write_composite_keys() {
  char buffer[128];
  for (int slot = 0; slot < window_slot_count; ++slot) {
    std::int32_t v[7];
    for (int e = 0; e < 7; ++e) v[e] = pref_int(pref_window_geometry, slot, e);
    std::snprintf(buffer, sizeof buffer, "%d %d %d %d %d %d %d", v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    write_value(P, ("Window_geometry_" + std::to_string(slot)).c_str(), buffer);
  }
  std::int32_t layout[6];
  preference_effects.gfx_layout_get(layout);
  std::snprintf(buffer, sizeof buffer, "%d %d %d %d %d %d", layout[0], layout[1], layout[2], layout[3], layout[4],
                layout[5]);
  write_value(P, "Screen_constants", buffer);

  std::string pens;
  for (int e = 0; e < 256; ++e) {
    const std::int32_t pen = pref_int(pref_graphics_pen_sequence, e);
    if (pen == 0) break;
    const std::string next = int_text(pen) + " ";
    if (pens.size() + next.size() >= text_read_limit) break;
    pens += next;
  }
  write_value(G, "Graphics_pen_sequence", pens);
  std::string fields;
  for (int e = 0; e < 16; ++e) fields += int_text(pref_int(pref_status_bar_field, e)) + " ";
  write_value(P, "Status_bar_field", fields);
  std::snprintf(buffer, sizeof buffer, "%d %d %d", pref_int(pref_matrix_sizes, 0), pref_int(pref_matrix_sizes, 1),
                pref_int(pref_matrix_sizes, 2));
  write_value(P, "Matrix_Sizes", buffer);
}

// What the program would write for each key (by section and key) as it read the settings,
// and what the file held then: a value the program has not changed since is written only
// while the file still holds that (another program sharing the settings file may have
// changed it meanwhile).
struct value_as_read {
  std::string value;
  std::optional<std::string> in_file;
};
std::map<std::string, value_as_read> values_as_read;
// The file they were read from: a file written elsewhere is written whole.
std::string values_read_from;

std::string entry_id(const platform::ProfileEntry& e) { return e.section + '\n' + e.key; }

// Every key's value as write_preferences writes it, into written_entries; the keys whose
// values the file cannot keep into unkept_keys.
void collect_entries() {
  written_entries.clear();
  unkept_keys.clear();
  for (const pref_key& k : plain_keys) write_value(k.section, k.key, written_value(k), names_file_or_folder(k.index));
  write_composite_keys();
}

void note_values_as_read(const std::string& ini_path) {
  // No value holds a control character: this one stands for a missing key.
  constexpr const char* missing = "\x01";
  constexpr std::size_t whole = std::size_t(1) << 20;
  collect_entries();
  values_as_read.clear();
  values_read_from = ini_path;
  for (const platform::ProfileEntry& e : written_entries) {
    std::string in_file = platform::read_profile_name(ini_path, e.section, e.key, missing, whole);
    values_as_read[entry_id(e)] = {*e.value, in_file == missing ? std::nullopt : std::optional(std::move(in_file))};
  }
  written_entries.clear();
  unkept_keys.clear();
}

}  // namespace

void read_preferences(const char* ini_path) {
  ini_file = ini_path ? ini_path : "";
  // Some two hundred keys, read from one reading of the file.
  const platform::ProfileReadRun run(ini_file);
  set_pref_int(pref_max_variables, 50);
  set_pref_int(pref_max_operands, 300);
  for (const pref_key& k : plain_keys) read_plain_key(k);
  read_composite_keys();
  ini_file.clear();
  for (int k = 0; k < 3; ++k) pending_max_counts[k] = pref_int(pref_max_surfaces + k);
  seed_output_items();
  note_values_as_read(ini_path ? ini_path : "");
}

void write_preferences(const char* ini_path) {
  if (!ini_path || !*ini_path) return;
  set_pref_int_plain(pref_startup_tip_number, start_tip_number);
  collect_entries();
  // Two programs may share one settings file: each writes back what it changed, and a value
  // it left as it was only while the file still holds what it held.
  for (platform::ProfileEntry& e : written_entries) {
    if (values_read_from != ini_path) break;
    const auto read = values_as_read.find(entry_id(e));
    if (read == values_as_read.end() || read->second.value != *e.value) continue;
    e.guarded = true;
    e.guard = read->second.in_file;
  }
  written_entries.push_back({P, "FixedFont", std::nullopt, false, false, std::nullopt});
  // The program goes on (or ends) all the same; the user learns that the settings were
  // not kept.
  if (!unkept_keys.empty()) sink::msg_box(msg_unkept_settings, {unkept_keys});
  if (platform::write_profile_strings(ini_path, written_entries)) {
    if (values_read_from != ini_path) values_as_read.clear();
    values_read_from = ini_path;
    for (const platform::ProfileEntry& e : written_entries)
      if (e.value) values_as_read[entry_id(e)] = {*e.value, e.value};
  } else {
    const int error = errno;
    sink::msg_box(msg_cannot_write_ini, {ini_path, write_failure_reason(ini_path, error)});
  }
  written_entries.clear();
}
