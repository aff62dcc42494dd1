#include "lensfiles/lens_channel.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/SaveFile.h"
#include "base/base.h"
#include "lens/lens.h"

std::uint16_t lens_checksums[3];
int checksum_channel = sum_none;
int checksum_only = 0;
int lens_text_to_buffer = 0;

namespace {

struct output_state {
  bool open = false;
  std::string path;
  std::string header;  // the first line, rewritten in place by write_lens_header
  std::string body;
  std::string line;
};
output_state output;

std::FILE* input = nullptr;
// What was read from input and not yet taken as lines: the file comes in blocks, not a
// character at a time.
std::vector<char> input_block;
std::size_t input_at = 0;
bool input_owned = false;
bool input_error = false;
bool input_line_ended = false;
std::string input_path;

int prepared(int message, const std::string& path) {
  sink::msg_format(message, path.c_str());
  return status_prepared;
}

void add_to_sum(std::string_view text) {
  if (checksum_channel < sum_len || checksum_channel > sum_opc) return;
  std::uint16_t& sum = lens_checksums[checksum_channel - 1];
  sum = crc16_update(sum, text);
}

}  // namespace

// Every character of every row a file holds or a writer makes passes here: a byte at a
// time from a table, not a bit at a time.
constexpr std::array<std::uint16_t, 256> crc16_table = [] {
  std::array<std::uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned s = byte << 8;
    for (int i = 0; i < 8; ++i) s = (s & 0x8000) ? (s << 1) ^ 0x1021 : s << 1;
    table[byte] = static_cast<std::uint16_t>(s);
  }
  return table;
}();

std::uint16_t crc16_step(std::uint16_t sum, unsigned char ch) {
  return static_cast<std::uint16_t>((sum << 8) ^ crc16_table[((sum >> 8) ^ ch) & 0xFF]);
}

// Two bytes a step: the sum's high byte meets the first byte, its low byte the second, and
// the two lookups no longer wait on each other (the table is linear in its index).
constexpr std::array<std::uint16_t, 256> crc16_pair_table = [] {
  std::array<std::uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned t = crc16_table[byte];
    table[byte] = static_cast<std::uint16_t>(((t & 0xFF) << 8) ^ crc16_table[t >> 8]);
  }
  return table;
}();

std::uint16_t crc16_update(std::uint16_t sum, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = p + text.size();
  for (; end - p >= 2; p += 2)
    sum = static_cast<std::uint16_t>(crc16_pair_table[(sum >> 8) ^ p[0]] ^ crc16_table[(sum & 0xFF) ^ p[1]]);
  if (p != end) sum = crc16_step(sum, *p);
  return sum;
}

void reset_lens_channel() {
  output = {};
  lens_checksums[0] = lens_checksums[1] = lens_checksums[2] = 0;
  checksum_channel = sum_none;
  checksum_only = 0;
  lens_text_to_buffer = 0;
  lens_text_buffer.clear();
  close_lens_input();
}

int open_lens_output(const std::string& path) {
  output = {};
  if (path.empty() || path.back() == '/') return prepared(msg_cannot_write_lens_file, path);
  output.open = true;
  output.path = path;
  return 0;
}

bool lens_output_open() { return output.open; }

void discard_lens_output() { output = {}; }

std::string lens_output_text() { return output.open ? output.header + output.body : std::string(); }

int close_lens_output() {
  if (!output.open) return 0;
  const std::string path = output.path;
  const bool ok = platform::save_file(path, output.header + output.body);
  output = {};
  return ok ? 0 : prepared(msg_cannot_write_lens_file, path);
}

void put_lens_char(char ch) {
  add_to_sum({&ch, 1});
  if (checksum_only || !output.open) return;
  if (ch == '\r') {
    output.body += output.line;
    output.body += '\n';
    output.line.clear();
    return;
  }
  output.line += ch;
}

void emit_lens_row(std::string_view row) {
  if (lens_text_to_buffer) {
    lens_text_buffer.append(row);
    lens_text_buffer += ';';
    return;
  }
  const std::string_view kept = row.substr(0, lens_line_limit);
  // A row goes out whole; only a carriage return inside it (a line end of its own) takes
  // the way of single characters.
  if (kept.find('\r') != std::string_view::npos) {
    for (char ch : kept) put_lens_char(ch);
  } else {
    add_to_sum(kept);
    if (!checksum_only && output.open) output.line.append(kept);
  }
  put_lens_char('\r');
}

std::string lens_header_line() {
  char text[160];
  // The version text is the program's major.minor, as the version preferences hold it.
  char version[32];
  std::snprintf(version, sizeof version, "%d.%d", pref_int(pref_version_major), pref_int(pref_version_minor));
  std::snprintf(text, sizeof text, "// KERU %s.%d.%d %5u %5u %5u\n", version, pref_int(pref_version_build),
                pref_int(pref_version_release), unsigned(lens_checksums[0]), unsigned(lens_checksums[1]),
                unsigned(lens_checksums[2]));
  return text;
}

void write_lens_header() {
  if (output.open) output.header = lens_header_line();
}

int open_lens_input(const std::string& path) {
  close_lens_input();
  int refusal = 0;
  input = open_user_file(path, refusal, msg_cannot_open_lens_file);
  if (!input) return prepared(refusal, path);
  input_owned = true;
  input_error = false;
  input_path = path;
  return 0;
}

void attach_lens_input(std::FILE* stream, const std::string& name) {
  close_lens_input();
  input = stream;
  input_path = name;
  input_owned = false;
  input_error = false;
}

void close_lens_input() {
  if (input && input_owned) std::fclose(input);
  input = nullptr;
  input_owned = false;
  input_block.clear();
  input_at = 0;
}

bool lens_input_failed() { return input_error; }

bool lens_line_ended() { return input_line_ended; }

const std::string& lens_input_path() { return input_path; }

namespace {

// The next block of the input: false at its end or on a read error (input_error set).
bool refill_input() {
  constexpr std::size_t block_size = 1 << 16;
  input_block.resize(block_size);
  input_at = 0;
  const std::size_t got = std::fread(input_block.data(), 1, block_size, input);
  input_block.resize(got);
  if (got == 0) input_error = std::ferror(input) != 0;
  return got != 0;
}

}  // namespace

bool read_lens_line(std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  if (!input) return false;
  bool any = false;
  bool ended = false;
  // A line is kept up to one character past the limit (and a carriage return), so that a
  // file of one endless line costs no memory; the rest of it is read past.
  constexpr std::size_t kept = lens_line_limit + 2;
  while (!ended && (input_at < input_block.size() || refill_input())) {
    any = true;
    const char* const from = input_block.data() + input_at;
    const std::size_t left = input_block.size() - input_at;
    const auto* end = static_cast<const char*>(std::memchr(from, '\n', left));
    const std::size_t length = end ? std::size_t(end - from) : left;
    ended = end != nullptr;
    input_at += length + (ended ? 1 : 0);
    const std::size_t taken = std::min(length, kept - line.size());
    line.append(from, taken);
    if (taken < length) too_long = true;
  }
  if (!ended && (!any || input_error)) {
    line.clear();
    close_lens_input();
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  too_long = too_long || line.size() > lens_line_limit;
  input_line_ended = ended;
  return true;
}
