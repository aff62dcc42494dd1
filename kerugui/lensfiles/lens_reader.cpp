#include "lensfiles/lens_reader.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ccl/call_machinery.h"
#include "ccl/ccl_flags.h"
#include "ccl/ccl_values.h"
#include "ccl/definitions.h"
#include "ccl/execute_string.h"
#include "ccl/name_lookup.h"
#include "drawing/element_record.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/lens_services.h"
#include "lens/lens_setup.h"
#include "lens/preferences.h"
#include "lensentry/lens_entry.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_writer.h"
#include "optimize/opt_internal.h"

std::string lens_file_version = "3.00";
int old_lens_syntax = 0;
int lens_read_failed_lines = 0;

namespace {

constexpr int msg_not_lens_file = -1579;
constexpr int msg_too_many_surfaces = -474;
constexpr int msg_cannot_open = -1477;
constexpr int msg_unmet_constraints = -1497;
constexpr int flag_entry_open = 30;
constexpr int flag_setup_suppressed = 59;

bool begins(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// A file's rows may change the lens after its variables were entered: each variable takes its
// value from the lens as read, and the operands their order of evaluation. Constraints that
// come with values of their own are pointed out.
void settle_variables_and_operands() {
  for (int v = 0; v <= last_variable_index; ++v) {
    variable_record& r = variables[v];
    r.value = read_variable_value(r.type, r.surface, r.sub_index);
  }
  bool unmet = false;
  for (int k = 0; k < operand_count; ++k) {
    const operand_record& o = operands[static_cast<std::size_t>(k)];
    if (o.kind == 1 && o.value != 0) unmet = true;
  }
  order_operand_evaluation();
  if (unmet) lens_services.msg_box(msg_unmet_constraints, {});
}

// Built-in slots of the commands a lens file may hold: lens entry and its conditions
// (134-177 less the sheets and catalogs), operands and variables (186-195).
bool lens_row_slot(int slot) {
  if (slot >= 134 && slot <= 177) return slot != 146 && slot != 152 && (slot < 153 || slot > 157) && slot != 165 && slot != 167;
  return slot == 186 || slot == 187 || slot == 188 || slot == 191 || slot == 192 || slot == 195;
}

void print_with_echo(const char* format, int number, const char* text) {
  set_pref_bool(pref_output_enabled, ccl_on);
  lens_services.print_formatted(format, number, text);
  set_pref_bool(pref_output_enabled, ccl_off);
}

// A header line: the version text and whether the line was one.
bool parse_header(const std::string& line) {
  char version[64] = "";
  int sums[3];
  if (begins(line, "KERU")) {
    if (std::sscanf(line.c_str(), "KERU %63s %d %d %d", version, &sums[0], &sums[1], &sums[2]) < 1) return false;
  } else if (begins(line, "// KERU")) {
    if (std::sscanf(line.c_str(), "// KERU %63s %d %d %d", version, &sums[0], &sums[1], &sums[2]) < 1) return false;
    lens_file_version = version;
  } else {
    return false;
  }
  if (pref_bool(pref_diagnostic_switch)) {
    set_pref_bool(pref_output_enabled, ccl_on);
    lens_services.print_formatted("\nVersion: %s\n", version);
    lens_services.print_formatted("Checksums: LEN=%d, OPE=%d, OPC=%d\n", sums[0], sums[1], sums[2]);
    set_pref_bool(pref_output_enabled, ccl_off);
  }
  double number = 0;
  const char* v = lens_file_version.c_str();
  std::from_chars(v, v + lens_file_version.size(), number);
  old_lens_syntax = number <= 5.2 ? 1 : 0;
  return true;
}

// The surface count at the end of a LEN NEW row is within the surface array.
bool surface_count_fits(const std::string& line) {
  const auto blank = line.find_last_of(' ');
  const long count = blank == std::string::npos ? 0 : std::strtol(line.c_str() + blank + 1, nullptr, 10);
  return count <= pref_int(pref_max_surfaces);
}

// What runs of a row: the LEN NEW row's focal length and surface count after the quoted
// title are for readers of the file; lens entry takes the title alone.
std::string entry_text(const std::string& line) {
  if (!begins(line, "LEN NEW")) return line;
  const auto quote = line.rfind('"');
  if (quote == std::string::npos || quote < 8) return line;
  // " <number> <integer>" and nothing more, read without regard to the locale.
  const char* p = line.c_str() + quote + 1;
  const char* end = line.c_str() + line.size();
  double efl = 0;
  int surfaces = 0;
  if (*p++ != ' ') return line;
  auto r = std::from_chars(p, end, efl);
  if (r.ec != std::errc() || r.ptr == end || *r.ptr != ' ') return line;
  r = std::from_chars(r.ptr + 1, end, surfaces);
  if (r.ec != std::errc() || r.ptr != end) return line;
  return line.substr(0, quote + 1);
}

// The line loop over the open input: 0, or -9998 when the read stopped.
int run_lines(std::string* comment) {
  std::string line;
  bool too_long = false;
  bool header_seen = false, in_block = false, comment_taken = false;
  int number = 0;
  while (read_lens_line(line, too_long)) {
    ++number;
    if (!header_seen && !too_long && parse_header(line)) {
      header_seen = true;
      continue;
    }
    if (number == 1 && !header_seen) {
      if (line.find("KERU") != std::string::npos || line.find("keru") != std::string::npos ||
          line.find("Keru") != std::string::npos)
        continue;
      close_lens_input();
      lens_services.msg_format(msg_not_lens_file, {});
      return -9998;
    }
    if (comment && !comment_taken && begins(line, "// ")) {
      *comment = line.substr(3);
      comment_taken = true;
    }
    if (begins(line, "LEN NEW") && !surface_count_fits(line)) {
      close_lens_input();
      lens_services.msg_format(msg_too_many_surfaces, pref_int(pref_max_surfaces));
      return -9998;
    }
    if (begins(line, "RST NEW") || begins(line, "SDS NEW") || begins(line, "OPE NEW") || begins(line, "VAR NEW"))
      in_block = true;
    const bool ran = !too_long && lens_file_line_allowed(line) && ccl_execute_string(entry_text(line).c_str(), 0) == 0;
    if (ran) {
      if (begins(line, "END")) in_block = false;
      continue;
    }
    ++lens_read_failed_lines;
    print_with_echo("Error at line %d:\n  %s\n\n", number, line.substr(0, lens_line_limit).c_str());
    if (in_block) {
      while (read_lens_line(line, too_long)) {
        ++number;
        if (begins(line, "END")) break;
      }
      ccl_execute_string("END", 0);
      in_block = false;
    }
  }
  if (lens_input_failed()) {
    lens_services.msg_format(msg_cannot_open, "");
    return -9998;
  }
  return 0;
}

// Runs the lines of a lens text held in memory.
void run_text(const std::string& text) {
  std::FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (!stream) return;
  attach_lens_input(stream);
  run_lines(nullptr);
  close_lens_input();
  std::fclose(stream);
}

// The command of a row. A keyword with a running index in its name (GNZ3, AVX1) is the
// command named with "_" in place of its one to four digits.
int row_command(const char* text) {
  const int id = ccl_find_command(text);
  if (id >= 0) return id;
  std::size_t end = 0;
  while (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_') ++end;
  std::size_t digits = end;
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
  if (digits == 0 || digits == end || end - digits > 4) return -1;
  return ccl_find_command((std::string(text, digits) + "_").c_str());
}

}  // namespace

bool lens_file_line_allowed(const std::string& line) {
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line.compare(first, 2, "//") == 0) return true;
  const int id = row_command(line.c_str() + first);
  if (id < 0 || id >= int(ccl_command_rows.size())) return false;
  return lens_row_slot(ccl_command_rows[id].builtin_slot);
}

int read_lens_file(std::string* comment) {
  // The lens as it is, to put back whole when the file turns out to be no lens.
  const std::string lens_file = pref_string(pref_lens_file);
  const std::string previous = exact_lens_file_text();
  const int kind = group_entry_kind, start = group_entry_start;
  group_entry_kind = group_entry_start = group_entry_pending = 0;
  set_pref_bool(pref_output_enabled, ccl_off);
  reading_lens_file = 1;
  ccl_flag_set(flag_setup_suppressed);
  old_lens_syntax = 0;
  lens_file_version = "3.00";
  lens_read_failed_lines = 0;

  // A row that lacks an argument fails; it never asks the user for one.
  const auto prompt = ccl_prompt_function;
  ccl_prompt_function = [](const char*, const char*, std::string&, int) { return ccl_status_cancel; };
  int status = run_lines(comment);
  close_lens_input();
  if (status != 0) {
    const int failed = lens_read_failed_lines;
    run_text(previous);
    lens_read_failed_lines = failed;
    set_pref_string(pref_lens_file, lens_file.c_str());
  }
  // A file that ends inside its lens block leaves no entry open behind it.
  if (ccl_flag_test(flag_entry_open)) {
    ccl_execute_string("END", 0);
    if (status == 0) ++lens_read_failed_lines;
  }

  ccl_prompt_function = prompt;
  set_pref_bool(pref_output_enabled, ccl_on);
  reading_lens_file = 0;
  ccl_flag_clear(flag_setup_suppressed);
  group_entry_start = start;
  group_entry_kind = kind;
  lens_setup();
  settle_variables_and_operands();
  if (old_lens_syntax) convert_old_ray_sets();
  element_drawing_prune(0);
  return status;
}
