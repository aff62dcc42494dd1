#include "lensfiles/lens_reader.h"

#include <array>
#include <charconv>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensentry/lensentry.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_file_blocks.h"
#include "lensfiles/lens_writer.h"

std::string lens_file_version = "3.00";
int old_lens_syntax = 0;
int lens_read_failed_lines = 0;

namespace {

constexpr int msg_lens_row_failed = -3763;
constexpr int msg_ends_in_block = -3764;
constexpr int msg_no_lens = -3765;
constexpr int msg_surfaces_missing = -3766;
constexpr int msg_sums_differ = -3767;

bool begins(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

void print_with_echo(const char* format, int number, const char* text) {
  set_pref_bool(pref_output_enabled, ccl_on);
  sink::print_formatted(format, number, text);
  set_pref_bool(pref_output_enabled, ccl_off);
}

// A header line: whether the line was one; its version text and, when it gives them, its
// three sums.
bool parse_header(const std::string& line, std::optional<std::array<int, 3>>& header_sums) {
  char version[64] = "";
  std::array<int, 3> sums{};
  int fields = 0;
  if (begins(line, "KERU")) {
    fields = std::sscanf(line.c_str(), "KERU %63s %d %d %d", version, &sums[0], &sums[1], &sums[2]);
    if (fields < 1) return false;
  } else if (begins(line, "// KERU")) {
    fields = std::sscanf(line.c_str(), "// KERU %63s %d %d %d", version, &sums[0], &sums[1], &sums[2]);
    if (fields < 1) return false;
    lens_file_version = version;
  } else {
    return false;
  }
  if (fields == 4) header_sums = sums;
  if (pref_bool(pref_diagnostic_switch)) {
    set_pref_bool(pref_output_enabled, ccl_on);
    sink::print_formatted("\nVersion: %s\n", version);
    sink::print_formatted("Checksums: LEN=%d, OPE=%d, OPC=%d\n", sums[0], sums[1], sums[2]);
    set_pref_bool(pref_output_enabled, ccl_off);
  }
  double number = 0;
  const char* v = lens_file_version.c_str();
  std::from_chars(v, v + lens_file_version.size(), number);
  old_lens_syntax = number <= 5.2 ? 1 : 0;
  return true;
}

// The surface count at the end of a LEN NEW row, none when the row has none.
std::optional<long> announced_surfaces(const std::string& line) {
  const auto blank = line.find_last_of(' ');
  if (blank == std::string::npos) return std::nullopt;
  const char* p = line.c_str() + blank + 1;
  long count = 0;
  const auto r = std::from_chars(p, line.c_str() + line.size(), count);
  if (r.ec != std::errc() || r.ptr != line.c_str() + line.size()) return std::nullopt;
  return count;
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

// Where a file is on its way from the header to its last block, and the sums of its rows as
// the writer made them: rows from LEN NEW to the lens's END and the variables in the LEN
// sum, the operands in the OPE sum, the conditions after the lens in the OPC sum.
struct file_progress {
  bool lens_started = false;
  bool lens_ended = false;
  std::optional<long> announced;
  int surfaces = 0;
  int block = sum_none;  // the sum of the open VAR or OPE block, else none
  std::array<std::uint16_t, 3> sums{};

  int channel() const {
    if (!lens_started) return sum_none;
    if (!lens_ended) return sum_len;
    return block != sum_none ? block : sum_opc;
  }
  void add_row(const std::string& line) {
    const int c = channel();
    if (c == sum_none) return;
    std::uint16_t& sum = sums[std::size_t(c - 1)];
    for (const char ch : line) sum = crc16_step(sum, static_cast<unsigned char>(ch));
    sum = crc16_step(sum, '\r');
  }
};

// The file is refused: the message prepared with its name and the line, status_prepared.
int refuse(int message, int number) {
  sink::msg_format(message, lens_input_path(), number);
  return status_prepared;
}

// The line loop over the open input: 0, or status_prepared when the file is refused.
int run_lines(std::string* comment) {
  std::string line;
  bool too_long = false;
  bool header_seen = false, in_block = false, comment_taken = false;
  std::optional<std::array<int, 3>> header_sums;
  file_progress file;
  int number = 0;
  while (read_lens_line(line, too_long)) {
    ++number;
    if (!header_seen && !too_long && parse_header(line, header_sums)) {
      header_seen = true;
      continue;
    }
    if (number == 1 && !header_seen) {
      if (line.find("KERU") != std::string::npos || line.find("keru") != std::string::npos ||
          line.find("Keru") != std::string::npos)
        continue;
      sink::msg_format(msg_not_lens_file, {});
      return status_prepared;
    }
    if (too_long) return refuse(msg_lens_line_too_long, number);
    // A file runs nothing but its rows: one other command (a ';' and more, a call in an
    // argument) refuses it before anything of it runs.
    if (!lens_file_line_allowed(line)) return refuse(msg_lens_row_not_allowed, number);
    if (comment && !comment_taken && begins(line, "// ")) {
      *comment = line.substr(3);
      comment_taken = true;
    }
    const bool lens_row = begins(line, "LEN NEW");
    if (lens_row) {
      if (announced_surfaces(line).value_or(0) > pref_int(pref_max_surfaces)) {
        sink::msg_format(msg_surface_capacity, pref_int(pref_max_surfaces));
        return status_prepared;
      }
      file = {.lens_started = true, .announced = announced_surfaces(line), .sums = file.sums};
    }
    if (begins(line, "VAR NEW")) file.block = sum_len;
    if (begins(line, "OPE NEW")) file.block = sum_ope;
    if (begins(line, "RST NEW") || begins(line, "SDS NEW") || begins(line, "OPE NEW") || begins(line, "VAR NEW"))
      in_block = true;
    file.add_row(line);
    // An empty line holds no row: run, it would be the command line's empty command.
    if (line.empty()) continue;
    const bool ran = ccl_execute_string(entry_text(line).c_str(), 0) == 0;
    if (ran) {
      if (begins(line, "END")) {
        if (!in_block && file.lens_started && !file.lens_ended) {
          file.lens_ended = true;
          file.surfaces = image_surface;
        }
        in_block = false;
        file.block = sum_none;
      }
      continue;
    }
    // Rows run into whatever lens came before a LEN NEW that failed: nothing of it is read.
    if (lens_row) return refuse(msg_lens_row_failed, number);
    ++lens_read_failed_lines;
    print_with_echo("Error at line %d:\n  %s\n\n", number, line.c_str());
    if (in_block) {
      while (read_lens_line(line, too_long)) {
        ++number;
        file.add_row(line);
        if (begins(line, "END")) break;
      }
      if (!begins(line, "END")) return refuse(msg_ends_in_block, number);
      ccl_execute_string("END", 0);
      in_block = false;
      file.block = sum_none;
    }
  }
  if (lens_input_failed()) {
    sink::msg_format(msg_cannot_open_lens_file, lens_input_path());
    return status_prepared;
  }
  // A file cut short by a full disk or a bad copy ends early: its last rows are missing.
  if (!file.lens_started) {
    sink::msg_format(msg_no_lens, lens_input_path());
    return status_prepared;
  }
  if (in_block || !file.lens_ended) return refuse(msg_ends_in_block, number);
  // A count below 0 is no count a writer gives: the row is damaged.
  if (file.announced && file.surfaces != *file.announced) {
    sink::msg_format(msg_surfaces_missing, lens_input_path(), file.surfaces, *file.announced);
    return status_prepared;
  }
  // Hand-edited files are legitimate: other sums only get a word. Sums of zero are none (a
  // file written by hand or by a program that does not sum).
  const std::array<int, 3> written = {file.sums[0], file.sums[1], file.sums[2]};
  if (header_sums && *header_sums != std::array<int, 3>{} && *header_sums != written)
    sink::msg_box(msg_sums_differ, lens_input_path());
  return 0;
}

// Runs the lines of a lens text held in memory.
void run_text(const std::string& text) {
  std::FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (!stream) return;
  attach_lens_input(stream, "");
  run_lines(nullptr);
  close_lens_input();
  std::fclose(stream);
}

}  // namespace

int read_lens_file(std::string* comment) {
  // The lens as it is, to put back whole when the file turns out to be no lens.
  const std::string lens_file = pref_string(pref_lens_file);
  const std::string previous = lens_file_text(nullptr);
  const int kind = group_entry_kind, start = group_entry_start;
  group_entry_kind = group_entry_start = group_entry_pending = 0;
  set_pref_bool(pref_output_enabled, ccl_off);
  reading_lens_file = 1;
  ccl_flag_set(flag_setup_suspended);
  old_lens_syntax = 0;
  lens_file_version = "3.00";
  lens_read_failed_lines = 0;

  // A row that lacks an argument fails; it never asks the user for one.
  const auto prompt = ccl_prompt_function;
  ccl_prompt_function = [](const char*, const char*, std::string&, int) { return status_cancelled; };
  int status = run_lines(comment);
  close_lens_input();
  if (status != 0) {
    const int failed = lens_read_failed_lines;
    run_text(previous);
    lens_read_failed_lines = failed;
    set_pref_string(pref_lens_file, lens_file.c_str());
  }
  // A file that ends inside its lens block leaves no entry open behind it.
  if (ccl_flag_test(flag_lens_entry_open)) {
    ccl_execute_string("END", 0);
    if (status == 0) ++lens_read_failed_lines;
  }

  ccl_prompt_function = prompt;
  set_pref_bool(pref_output_enabled, ccl_on);
  reading_lens_file = 0;
  ccl_flag_clear(flag_setup_suspended);
  group_entry_start = start;
  group_entry_kind = kind;
  lens_setup();
  if (const auto settle = registered_lens_file_blocks().after_read) settle();
  if (old_lens_syntax) convert_old_ray_sets();
  element_drawing_prune(0);
  return status;
}
