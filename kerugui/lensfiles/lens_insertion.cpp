// A lens file inserted into the lens behind a surface: its surfaces become new surfaces
// of the lens, its system data, conditions and wavelengths are left out.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/lensentry.h"
#include "lensfiles/file_commands.h"
#include "lensfiles/file_dialogs.h"
#include "lensfiles/file_paths.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_insertion.h"
#include "textout/textout.h"

namespace {

constexpr int msg_inserted = -1491;
constexpr int msg_title_insert = -1547;

bool inserting_surfaces = false;

bool begins_nocase(const std::string& line, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  if (line.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(line[i])) != prefix[i]) return false;
  return true;
}

// Rows of system data and conditions, which stay those of the lens inserted into.
bool condition_line(const std::string& line) {
  static const char* const prefixes[] = {
      "AFO",  "AMO",  "NAO",  "EBR",  "PUK",  "NAP",  "FNO",  "ANG",   "OBH",   "GIH",     "DES",  "IDN",
      "AST",  "RFS",  "CBK",  "TWL",  "UNI",  "GCS",  "TEM",  "PRE",   "SNO",   "WIRS",    "OPDW", "APCK",
      "EPXY", "CSLV", "NOLC", "GPRT", "FANR", "WRSP", "GRCK", "WARM",  "SASD",  "TELE",    "HTNU", "XARM",
      "XABA", "RAIM", "ZRXR", "TXYC", "TTUN", "SYMS", "EVZA", "ILLUM", "ELMDF", "CALLBACK"};
  for (const char* p : prefixes)
    if (begins_nocase(line, p)) return true;
  return false;
}

int too_many_surfaces() {
  sink::msg_format(msg_surface_capacity, pref_int(pref_max_surfaces));
  return status_prepared;
}

}  // namespace

int filter_inserted_lens_line(const std::string& line, int first_surface) {
  int status = 0;
  if (begins_nocase(line, "LEN NEW")) {
    inserting_surfaces = false;
    const auto blank = line.find_last_of(' ');
    const long count = blank == std::string::npos ? 0 : std::strtol(line.c_str() + blank + 1, nullptr, 10);
    if (count < 1) return msg_not_lens_file;
    if (image_surface + count > pref_int(pref_max_surfaces)) return too_many_surfaces();
    if (save_restore_wavelengths(0) != 0) return status_no_room;
  }
  if (!inserting_surfaces) {
    if (!begins_nocase(line, "GTO  1") && !begins_nocase(line, "NXT")) return status;
    current_surface = first_surface - 1;
    inserting_surfaces = true;
  }
  if (begins_nocase(line, "GTO") || begins_nocase(line, "NXT")) {
    if (image_surface >= pref_int(pref_max_surfaces)) return too_many_surfaces();
    insert_surface(++current_surface);
    if (group_entry_kind != 0 && group_entry_pending) {
      surface_at(current_surface).group_kind = static_cast<byte_t>(group_entry_kind);
      surface_at(current_surface).group_role = 2;
      if (group_entry_kind == 1) ccl_flag_set(flag_inside_nonsequential_group);
    }
    indices_changed = 1;
    return 0;
  }
  if (begins_nocase(line, "END")) {
    delete_surface(current_surface);
    inserting_surfaces = false;
    save_restore_wavelengths(1);
    return 0;
  }
  if (condition_line(line)) return 0;
  return ccl_execute_string(line.c_str(), 0);
}

namespace {

// Every line of the open lens input through the filter, as surfaces numbered from first. The
// file is checked whole first, as the reader checks it: a line no lens file may hold inserts
// nothing. A refused line ends the insertion: its message is shown, the surfaces inserted
// so far are closed off as the file's end would, and status_prepared is returned.
int filter_open_lens(const std::string& path, int first) {
  std::vector<std::string> lines;
  std::string line;
  bool too_long = false;
  while (read_lens_line(line, too_long)) {
    const int number = int(lines.size()) + 1;
    const int refusal = too_long ? msg_lens_line_too_long : lens_file_line_allowed(line) ? 0 : msg_lens_row_not_allowed;
    if (refusal != 0) {
      close_lens_input();
      sink::msg_format(refusal, path, number);
      return status_prepared;
    }
    lines.push_back(line);
  }
  close_lens_input();
  inserting_surfaces = false;
  for (const std::string& row : lines) {
    const int result = filter_inserted_lens_line(row, first);
    if (result == 0) continue;
    if (result != status_prepared) sink::msg_format(result, {});
    if (inserting_surfaces) filter_inserted_lens_line("END", first);
    return status_prepared;
  }
  return 0;
}

}  // namespace

int insert_file_command() {
  const classified_file file =
      classify_file(argument_int(0), argument_int(1), text_of(builtin_argument(2)), text_of(builtin_argument(3)));
  if (const int status = open_lens_input(file.path)) return status;
  if (file.kind != kind_lens) {
    output_to_editor(1);
    std::string line;
    bool too_long = false;
    while (read_lens_line(line, too_long)) print_text_line(line.c_str());
    close_lens_input();
    return refresh_output_window() == 0 ? 0 : -62;
  }
  const int first = argument_int(4);
  const byte_t echo = pref_bool(pref_output_enabled);
  ccl_flag_set(flag_lens_entry_open);
  ccl_flag_set(flag_setup_suspended);
  insertion_base_surface = first - 1;
  set_pref_bool(pref_output_enabled, ccl_off);
  // The rows are lens rows (GLA N-BK7 is a glass, not an expression) whatever was typed last.
  const bool pushed = ccl_push_context('L') == 0;
  const int status = filter_open_lens(file.path, first);
  insertion_base_surface = 0;
  ccl_flag_clear(flag_setup_suspended);
  const int end = ccl_execute_string("END", 0);
  ccl_flag_clear(flag_lens_entry_open);
  if (pushed) ccl_pop_context();
  set_pref_bool(pref_output_enabled, echo);
  if (status == 0 && end == 0) sink::msg_box(msg_inserted, file.path.c_str());
  return status != 0 ? status : end;
}

int insert_lens_file() {
  std::string path;
  if (const int status = choose_lens_file(file_dialog_open, msg_title_insert, path)) return file_command_status(status);
  if (const int status = open_lens_input(path)) return status;
  const int first = current_surface;
  const int surfaces_before = image_surface;
  const byte_t echo = pref_bool(pref_output_enabled);
  ccl_flag_set(flag_lens_entry_open);
  ccl_flag_set(flag_setup_suspended);
  insertion_base_surface = first - 1;
  set_pref_bool(pref_output_enabled, ccl_off);
  const bool pushed = ccl_push_context('L') == 0;
  int status = filter_open_lens(path, first);
  ccl_flag_clear(flag_lens_entry_open);
  ccl_flag_clear(flag_setup_suspended);
  insertion_base_surface = 0;
  if (pushed) ccl_pop_context();
  // A file without surface lines inserts nothing: saying it was inserted would report a
  // failure as success.
  if (status == 0 && image_surface == surfaces_before) {
    sink::msg_format(msg_no_catalog_lens, {});
    status = status_prepared;
  }
  if (status == 0) status = move_group_thickness_to_decenter();
  if (status == 0) status = run_setup();
  if (status == 0) sink::msg_box(msg_inserted, path.c_str());
  set_pref_bool(pref_output_enabled, echo);
  return status;
}
