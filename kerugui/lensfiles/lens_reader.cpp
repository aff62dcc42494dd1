#include "lensfiles/lens_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "lensentry/lensentry.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_file_blocks.h"
#include "lensfiles/lens_snapshot.h"
#include "lensfiles/lens_writer.h"

std::string lens_file_version = "3.00";
int old_lens_syntax = 0;

namespace {

constexpr int msg_lens_row_failed = -3763;
constexpr int msg_ends_in_block = -3764;
constexpr int msg_no_lens = -3765;
constexpr int msg_surfaces_missing = -3766;
constexpr int msg_sums_differ = -3767;
constexpr int msg_no_header = -3780;
constexpr int msg_row_after_end = -3781;
constexpr int msg_blocks_missing = -3782;
constexpr int msg_cut_in_row = -3783;
constexpr int msg_focal_length_differs = -3784;
constexpr int msg_row_failed = -3786;
constexpr int msg_row_unreadable = -3768;
constexpr int msg_row_lacks_value = -3769;
constexpr int msg_second_lens = -3770;

bool begins(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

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

// What the LEN NEW row adds after its title for readers of the file: the focal length and the
// surface count, as the compiler read them; none when the row leaves them out.
std::optional<double> len_new_argument(const ccl_constant_call& call, std::size_t k) {
  if (call.arguments.size() <= k || call.arguments[k].kind != ccl_constant_argument::number) return std::nullopt;
  return call.arguments[k].value;
}

// After the lens's END row a file holds its conditions and its VAR and OPE blocks (a file
// written by hand may give its wavelengths or other data of the whole lens there too); a
// row of a surface, a new surface above all, would change the lens its LEN NEW row counts.
bool row_after_end(const ccl_constant_call& call) { return lens_wide_row(call) || block_start_row(call); }

// Why a row that ran failed: it asked for a value it lacks, or what its failure reported,
// kept back to be said with the file and the line once the lens is back.
struct row_failure {
  bool asked = false;
  std::string report;
};
bool row_asked = false;

int run_row(const lens_row_target& target, const ccl_constant_call& call, lens_refusal& why, row_failure& failure) {
  const quiet_reports quiet;
  msg_buffer.resize(std::size_t(msg_prefix_length));
  const auto prompt = ccl_prompt_function;
  row_asked = false;
  // A row that lacks an argument fails; it never asks the user for one.
  ccl_prompt_function = [](const char*, const char*, std::string&, int) {
    row_asked = true;
    return status_cancelled;
  };
  const int status = target.run(call, why);
  ccl_prompt_function = prompt;
  failure.asked = row_asked;
  if (msg_buffer.size() > std::size_t(msg_prefix_length)) failure.report = msg_buffer.substr(std::size_t(msg_prefix_length));
  return status;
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
  std::array<bool, 3> summed{};  // a row went into the sum

  int channel() const {
    if (!lens_started) return sum_none;
    if (!lens_ended) return sum_len;
    return block != sum_none ? block : sum_opc;
  }
  void add_row(const std::string& line) {
    const int c = channel();
    if (c == sum_none) return;
    std::uint16_t& sum = sums[std::size_t(c - 1)];
    sum = crc16_step(crc16_update(sum, line), '\r');
    summed[std::size_t(c - 1)] = true;
  }
};

// Rows repeat in a lens file (NXT, AIR, a glass, an aperture, a conic): a row the compiler
// reads in the same context reads the same, so it is compiled once per file and its reading
// kept for the rows that repeat it. Only rows that read as lens rows are kept, and only so
// many: a file of endless different rows costs no more memory than the rows themselves.
class row_readings {
 public:
  const lens_row_reading& read(const std::string& line) {
    key_.assign(1, char('0' + ccl_context_depth));
    key_ += ccl_context_stack[std::size_t(ccl_context_depth)].data();
    key_ += '\n';
    key_ += line;
    if (const auto found = kept_.find(key_); found != kept_.end()) return found->second;
    read_lens_row(line, scratch_);
    if (scratch_.status != 0 || scratch_.lacks_value || kept_.size() >= kept_limit) return scratch_;
    return kept_.emplace(key_, scratch_).first->second;
  }

 private:
  static constexpr std::size_t kept_limit = 4096;
  std::string key_;
  lens_row_reading scratch_;
  std::unordered_map<std::string, lens_row_reading> kept_;
};

// The file is refused: why, with its name and the line; status_prepared.
template <class... A>
int refuse(lens_refusal& why, int message, const A&... args) {
  const std::string path = lens_input_path();
  why = [=] { sink::msg_format(message, path, args...); };
  return status_prepared;
}

// A row's reason is a message of its own, ended by its full stop (or by a colon before a
// subject it does not have); in the refusal it is a clause before "the file is not read".
int refuse_row(lens_refusal& why, int number, std::string reason) {
  while (!reason.empty() && std::strchr(".: \n", reason.back())) reason.pop_back();
  return refuse(why, msg_row_unreadable, number, reason);
}

// The end of a file whose header carries sums (a file the program wrote): sums of zero are
// none (a file written by hand or by a program that does not sum). A block the header counts
// that the file lacks, or a last row without its line end, is a file cut short. Other sums
// that differ are an edit, which is legitimate: it gets a word.
int check_sums(const std::optional<std::array<int, 3>>& header, const file_progress& file, lens_refusal& why) {
  if (!header || *header == std::array<int, 3>{}) return 0;
  const std::array<int, 3> written = {file.sums[0], file.sums[1], file.sums[2]};
  if (*header == written) return 0;
  for (const int c : {sum_ope, sum_opc}) {
    const std::size_t k = std::size_t(c - 1);
    if ((*header)[k] != 0 && !file.summed[k]) return refuse(why, msg_blocks_missing);
  }
  if (!lens_line_ended()) return refuse(why, msg_cut_in_row);
  sink::msg_box(msg_sums_differ, lens_input_path());
  return 0;
}

}  // namespace

int refuse_surface_capacity(lens_refusal& why) {
  why = [] { sink::msg_format(msg_surface_capacity, pref_int(pref_max_surfaces)); };
  return status_prepared;
}

int read_lens_lines(const lens_row_target& target, std::string* comment, double& announced_efl, lens_refusal& why) {
  std::string line;
  bool too_long = false;
  bool header_seen = false, in_block = false, comment_taken = false;
  std::optional<std::array<int, 3>> header_sums;
  file_progress file;
  row_readings readings;
  int number = 0;
  announced_efl = 0;
  while (read_lens_line(line, too_long)) {
    ++number;
    // A byte-order mark that an editor put before the header is no part of it.
    if (number == 1 && begins(line, "\xEF\xBB\xBF")) line.erase(0, 3);
    if (!header_seen && !too_long && parse_header(line, header_sums)) {
      header_seen = true;
      continue;
    }
    if (number == 1 && !header_seen) {
      if (line.find("KERU") != std::string::npos || line.find("keru") != std::string::npos ||
          line.find("Keru") != std::string::npos)
        continue;
      return refuse(why, msg_no_header);
    }
    if (too_long) return refuse(why, msg_lens_line_too_long, number);
    // A file runs nothing but its rows, each read as the compiler reads it: a row that
    // compiles to anything but lens-row calls (a call in an argument, a command of another
    // kind), or to nothing the compiler can read, refuses the file before any of it runs.
    const lens_row_reading& row = readings.read(line);
    if (row.refused()) return refuse(why, msg_lens_row_not_allowed, number);
    if (row.status != 0) return refuse_row(why, number, row.reason);
    if (comment && !comment_taken && begins(line, "// ")) {
      *comment = line.substr(3);
      comment_taken = true;
    }
    bool summed = false;
    for (const ccl_constant_call& call : row.calls) {
      if (lens_start_row(call)) {
        // A second lens in the file (two files joined, a row pasted in): reading on would
        // replace the first lens with the second one.
        if (file.lens_started) return refuse(why, msg_second_lens, number);
        const std::optional<double> count = len_new_argument(call, 3);
        if (count.value_or(0) > pref_int(pref_max_surfaces)) return refuse_surface_capacity(why);
        file = {.lens_started = true,
                .announced = count ? std::optional<long>(long(*count)) : std::nullopt,
                .sums = file.sums,
                .summed = file.summed};
        announced_efl = len_new_argument(call, 2).value_or(0);
      } else if (file.lens_ended && !in_block && !row_after_end(call)) {
        return refuse(why, msg_row_after_end, number);
      }
      if (block_start_row(call)) {
        in_block = true;
        file.block = ccl_command_rows[std::size_t(call.command)].builtin_slot == 191 ? sum_len : sum_ope;
      }
      // A row that would ask for a value is refused before any of its calls runs.
      if (!summed && row.lacks_value) return refuse(why, msg_row_lacks_value, number);
      if (!summed) file.add_row(line);
      summed = true;
      row_failure failure;
      const int status = run_row(target, call, why, failure);
      if (status == status_prepared) return status;
      // Rows run into whatever lens came before a LEN NEW that failed: nothing of it is read.
      if (status != 0 && lens_start_row(call)) return refuse(why, msg_lens_row_failed, number);
      if (status != 0 && failure.asked) return refuse(why, msg_row_lacks_value, number);
      if (status != 0 && failure.report.empty()) return refuse(why, msg_row_failed, number);
      if (status != 0) return refuse_row(why, number, failure.report);
      if (lens_end_row(call) && !in_block && file.lens_started && !file.lens_ended) {
        file.lens_ended = true;
        file.surfaces = target.surfaces();
      }
      if (block_end_row(call)) {
        in_block = false;
        file.block = sum_none;
      }
    }
    if (!summed) file.add_row(line);
  }
  if (lens_input_failed()) return refuse(why, msg_cannot_open_lens_file);
  // A file cut short by a full disk or a bad copy ends early: its last rows are missing.
  if (!file.lens_started) return refuse(why, msg_no_lens);
  if (in_block || !file.lens_ended) return refuse(why, msg_ends_in_block, number);
  // A count below 0 is no count a writer gives: the row is damaged.
  if (file.announced && file.surfaces != *file.announced) {
    return refuse(why, msg_surfaces_missing, file.surfaces, static_cast<long long>(*file.announced));
  }
  return check_sums(header_sums, file, why);
}

namespace {

// Rows of a file opened run into a new lens. A NXT row past the last surface of a full lens
// refuses the file, as a LEN NEW row with too many surfaces does: cut to what the lens
// holds, it would be another lens.
int open_row(const ccl_constant_call& call, lens_refusal& why) {
  if (next_surface_row(call) && current_surface >= image_surface && image_surface >= pref_int(pref_max_surfaces))
    return refuse_surface_capacity(why);
  return run_lens_call(call);
}

const lens_row_target open_target{.run = open_row, .surfaces = [] { return image_surface; }};

// What a read sets around its rows (no echo, no set-up per row, no group being entered, no
// question for a missing argument) and what it does after them: the lens set up, and either
// the lens as read settled (its variables and operands, old files' ray sets converted) or,
// for a file refused, the lens as it was before put back.
class lens_reading {
 public:
  lens_reading() {
    group_entry_kind = group_entry_start = group_entry_pending = 0;
    set_pref_bool(pref_output_enabled, ccl_off);
    reading_lens_file = 1;
    ccl_flag_set(flag_setup_suspended);
    old_lens_syntax = 0;
    lens_file_version = "3.00";
  }
  ~lens_reading() {
    set_pref_bool(pref_output_enabled, ccl_on);
    reading_lens_file = 0;
    ccl_flag_clear(flag_setup_suspended);
    group_entry_start = start_;
    group_entry_kind = kind_;
    if (before_) {
      before_->put_back();
      // The lens put back is set up as the entry it was in has it (a stop on its last surface
      // so far waits for that entry's END).
      if (entry_) restore_entry_state(*entry_);
      lens_setup();
      return;
    }
    lens_setup();
    if (const auto settle = registered_lens_file_blocks().after_read) settle();
    if (old_lens_syntax) convert_old_ray_sets();
    element_drawing_prune(0);
  }
  lens_reading(const lens_reading&) = delete;
  lens_reading& operator=(const lens_reading&) = delete;

  // The file is refused: the lens goes back to the copy when the reading ends, and the lens
  // entry typed before it, when given, to its state.
  void refuse(lens_snapshot& before, const lens_entry_state* entry = nullptr) {
    before_ = &before;
    entry_ = entry;
  }

 private:
  const int kind_ = group_entry_kind, start_ = group_entry_start;
  lens_snapshot* before_ = nullptr;
  const lens_entry_state* entry_ = nullptr;
};

// A focal length on the LEN NEW row that the lens as read does not have: a row lost or
// changed on the way (a line end fallen into a comment), in a file whose sums cannot tell.
// The row gives five digits.
void check_focal_length(const std::string& path, double announced) {
  if (announced == 0) return;
  const double efl = lens_focal_length();
  if (std::isfinite(efl) && std::fabs(efl - announced) <= 1e-4 * std::fabs(announced)) return;
  sink::msg_box(msg_focal_length_differs, path, efl, announced);
}

}  // namespace

void put_lens_back(lens_snapshot& before) {
  lens_reading reading;
  reading.refuse(before);
}

int read_lens_file(std::string* comment) {
  // The lens as it is, to put back whole when the file turns out to be no lens.
  lens_snapshot before;
  if (!before.taken()) {
    close_lens_input();
    return status_no_room;
  }
  const std::string path = lens_input_path();
  // A refused file leaves the user's lens entry, typed before it, as it was.
  const lens_entry_state entry = current_entry_state();
  double announced_efl = 0;
  lens_refusal why;
  int status = 0;
  {
    lens_reading reading;
    status = read_lens_lines(open_target, comment, announced_efl, why);
    close_lens_input();
    // A text that ends inside its lens block leaves no entry open behind it.
    if (ccl_flag_test(flag_lens_entry_open)) ccl_execute_string("END", 0);
    if (status != 0) reading.refuse(before, &entry);
  }
  end_of_read_surface_references(status == 0);
  if (status != 0) why();
  else check_focal_length(path, announced_efl);
  return status;
}
