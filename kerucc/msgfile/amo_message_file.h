#pragma once
// The "amms_03" message file: a header, an index of 4-byte entries and a pool of texts.
// Every program that writes or reads message files goes through these functions, so
// the byte layout lives in one place.
//
//   offset 0   8 bytes   tag "amms_03" and a NUL
//   offset 8   4 bytes   version stamp, signed 32-bit little-endian
//   offset 12  2 bytes   N, the last index entry, unsigned 16-bit big-endian
//   offset 14  4(N+1)    index entries 0..N
//   then                 the text pool, texts back to back without terminators
//
// Index entry: byte 0 = offset bits 8-15, byte 1 = offset bits 0-7, byte 2 = length,
// byte 3 = level * 4 + offset bits 16-17. Offsets are absolute file positions.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace amo_messages {

inline constexpr char file_tag[8] = "amms_03";
inline constexpr std::size_t header_size = 14;
// Offsets have 18 bits: no text may start at byte 262144 or later.
inline constexpr uint32_t offset_limit = 1u << 18;
inline constexpr int max_level = 63;
// Run-time message number n is entry n + 4000; compiler error code c is entry c + 100.
inline constexpr int runtime_entry_base = 4000;
inline constexpr int compiler_entry_base = 100;

struct index_entry {
  uint32_t offset = 0;  // absolute in a file, relative to the pool inside the compiler
  uint8_t length = 0;
  uint8_t level = 0;
};

std::array<uint8_t, 4> pack_entry(const index_entry& entry);
index_entry unpack_entry(const uint8_t* bytes);

void put_u16_be(std::vector<uint8_t>& out, uint16_t value);
void put_u32_le(std::vector<uint8_t>& out, uint32_t value);
uint16_t get_u16_be(const uint8_t* bytes);
int32_t get_i32_le(const uint8_t* bytes);

inline std::size_t pool_start(int last_entry) { return header_size + 4 * (std::size_t(last_entry) + 1); }

// A whole file from an index with pool-relative offsets and its pool. Fails (empty
// result, reason in error) when an offset would not fit 18 bits, N does not fit 16 or
// N is 0 (no reader accepts such a file).
std::vector<uint8_t> encode_file(int32_t stamp, const std::vector<index_entry>& relative_index,
                                 const std::vector<uint8_t>& pool, std::string& error);

struct message_text {
  int level = 2;
  std::string text;
};

// A file holding the given entries, entry 0 first in the pool; entries without a text
// read as entry 0 with level 2, as a reader expects of undefined numbers. Texts longer
// than 255 bytes, levels above 63 and entries outside 0..65535 fail like encode_file.
std::vector<uint8_t> build_file(int32_t stamp, const std::map<int, message_text>& by_entry, std::string& error);

// A message file read whole and checked: tag, stamp, N >= 1, index within the file and
// every text inside the pool and the file.
struct message_file {
  int32_t stamp = 0;
  std::vector<index_entry> index;  // absolute offsets
  std::vector<uint8_t> bytes;

  int last_entry() const { return int(index.size()) - 1; }
  // Entries below 0 or above N read entry 0, as every reader of the format does.
  const index_entry& entry(int e) const;
  std::string text(int e) const;
  int level(int e) const { return entry(e).level; }
  std::string runtime_message(int number) const { return text(number + runtime_entry_base); }
};

enum class read_status { ok, cannot_open, damaged, wrong_tag_or_stamp };

read_status read_file(const std::string& path, int32_t expected_stamp, message_file& out, std::string& detail);
read_status parse_file(std::vector<uint8_t> bytes, int32_t expected_stamp, message_file& out, std::string& detail);

enum class write_status { ok, cannot_create, cannot_write, cannot_replace };

// Saves bytes as the file at path through the one save routine: readers see the old file
// or the new one, never a part, and a failed save leaves no temporary file behind.
write_status write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace amo_messages
