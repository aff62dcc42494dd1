#include "msgfile/amo_message_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "Platform/RegularFile.h"
#include "Platform/SaveFile.h"

namespace amo_messages {

std::array<uint8_t, 4> pack_entry(const index_entry& entry) {
  return {uint8_t(entry.offset >> 8), uint8_t(entry.offset), entry.length,
          uint8_t((entry.level << 2) | ((entry.offset >> 16) & 3))};
}

index_entry unpack_entry(const uint8_t* bytes) {
  return {uint32_t(bytes[0]) << 8 | bytes[1] | uint32_t(bytes[3] & 3) << 16, bytes[2], uint8_t(bytes[3] >> 2)};
}

void put_u16_be(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

void put_u32_le(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

uint16_t get_u16_be(const uint8_t* bytes) { return uint16_t(bytes[0] << 8 | bytes[1]); }

int32_t get_i32_le(const uint8_t* bytes) {
  return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

std::vector<uint8_t> encode_file(int32_t stamp, const std::vector<index_entry>& relative_index,
                                 const std::vector<uint8_t>& pool, std::string& error) {
  // A reader refuses a file whose last entry is 0, so none is written.
  if (relative_index.size() < 2) {
    error = "no message is defined besides entry 0";
    return {};
  }
  if (relative_index.size() > 65536) {
    error = "the index must hold at most 65536 entries";
    return {};
  }
  const int last = int(relative_index.size()) - 1;
  const std::size_t start = pool_start(last);
  std::vector<uint8_t> out(std::begin(file_tag), std::end(file_tag));
  out.reserve(start + pool.size());
  put_u32_le(out, uint32_t(stamp));
  put_u16_be(out, uint16_t(last));
  for (const index_entry& rel : relative_index) {
    const std::size_t absolute = start + rel.offset;
    if (absolute >= offset_limit) {
      error =
          "a text would start at byte " + std::to_string(absolute) + ", beyond the 18-bit offset limit of the index";
      return {};
    }
    if (rel.level > max_level) {
      error = "a level is above 63";
      return {};
    }
    const auto packed = pack_entry({uint32_t(absolute), rel.length, rel.level});
    out.insert(out.end(), packed.begin(), packed.end());
  }
  out.insert(out.end(), pool.begin(), pool.end());
  return out;
}

std::vector<uint8_t> build_file(int32_t stamp, const std::map<int, message_text>& by_entry, std::string& error) {
  const int last = by_entry.empty() ? 0 : by_entry.rbegin()->first;
  if (!by_entry.empty() && by_entry.begin()->first < 0) {
    error = "entry numbers must not be negative";
    return {};
  }
  if (last > 65535) {
    error = "entry numbers must be below 65536";
    return {};
  }
  std::vector<uint8_t> pool;
  std::vector<index_entry> index(std::size_t(last) + 1);
  auto store = [&](const message_text& message, index_entry& entry) {
    // An empty text is one NUL byte, so a reader appending a terminator sees "".
    const std::string text = message.text.empty() ? std::string(1, '\0') : message.text;
    if (text.size() > 255) {
      error = "a text is longer than 255 bytes";
      return false;
    }
    if (message.level < 0 || message.level > max_level) {
      error = "a level is outside 0 to 63";
      return false;
    }
    entry = {uint32_t(pool.size()), uint8_t(text.size()), uint8_t(message.level)};
    pool.insert(pool.end(), text.begin(), text.end());
    return true;
  };
  const auto zero = by_entry.find(0);
  if (!store(zero != by_entry.end() ? zero->second : message_text{2, ""}, index[0])) return {};
  for (int e = 1; e <= last; ++e) {
    const auto found = by_entry.find(e);
    if (found == by_entry.end()) index[e] = {0, index[0].length, 2};
    else if (!store(found->second, index[e])) return {};
  }
  return encode_file(stamp, index, pool, error);
}

const index_entry& message_file::entry(int e) const { return index[e < 0 || e > last_entry() ? 0 : e]; }

std::string message_file::text(int e) const {
  const index_entry& found = entry(e);
  std::string text(reinterpret_cast<const char*>(bytes.data()) + found.offset, found.length);
  // An empty text is stored as one NUL byte; a C reader stops there.
  return text.substr(0, text.find('\0'));
}

read_status parse_file(std::vector<uint8_t> bytes, int32_t expected_stamp, message_file& out, std::string& detail) {
  if (bytes.size() < 8) {
    detail = "shorter than its tag";
    return read_status::damaged;
  }
  if (std::strncmp(reinterpret_cast<const char*>(bytes.data()), file_tag, sizeof file_tag) != 0) {
    detail = "not tagged amms_03";
    return read_status::wrong_tag_or_stamp;
  }
  if (bytes.size() < header_size) {
    detail = "shorter than its header";
    return read_status::damaged;
  }
  const int32_t stamp = get_i32_le(bytes.data() + 8);
  if (stamp != expected_stamp) {
    detail = "version stamp " + std::to_string(stamp) + " instead of " + std::to_string(expected_stamp);
    return read_status::wrong_tag_or_stamp;
  }
  const int last = get_u16_be(bytes.data() + 12);
  if (last == 0) {
    detail = "announces no entries";
    return read_status::damaged;
  }
  const std::size_t start = pool_start(last);
  if (bytes.size() < start) {
    detail = "index of " + std::to_string(last + 1) + " entries runs past the end of the file";
    return read_status::damaged;
  }
  std::vector<index_entry> index(std::size_t(last) + 1);
  for (int e = 0; e <= last; ++e) {
    index[e] = unpack_entry(bytes.data() + header_size + 4 * std::size_t(e));
    if (index[e].offset < start || index[e].offset + std::size_t(index[e].length) > bytes.size()) {
      detail = "entry " + std::to_string(e) + " points outside the text pool";
      return read_status::damaged;
    }
  }
  out.stamp = stamp;
  out.index = std::move(index);
  out.bytes = std::move(bytes);
  return read_status::ok;
}

read_status read_file(const std::string& path, int32_t expected_stamp, message_file& out, std::string& detail) {
  platform::ReadRefusal refusal = platform::ReadRefusal::none;
  std::FILE* file = platform::open_regular_file(path, &refusal);
  if (!file) {
    detail = refusal == platform::ReadRefusal::not_regular ? "not a regular file" : std::strerror(errno);
    return read_status::cannot_open;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    detail = "read error";
    return read_status::damaged;
  }
  return parse_file(std::move(bytes), expected_stamp, out, detail);
}

write_status write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  platform::FileSave save(path);
  if (!save.stream()) {
    error = path + ": " + std::strerror(save.error());
    return write_status::cannot_create;
  }
  errno = 0;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), save.stream()) != bytes.size()) {
    error = path + ": " + std::strerror(errno ? errno : EIO);
    return write_status::cannot_write;
  }
  if (!save.commit()) {
    error = path + ": " + std::strerror(save.error());
    return write_status::cannot_replace;
  }
  return write_status::ok;
}

}  // namespace amo_messages
