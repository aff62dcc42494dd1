#include "ccl/amo_access.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "base/base.h"
#include "ccl/messages.h"
#include "ccl/runtime_host.h"

amo_handle amo_file = nullptr;
std::string amo_path;
int amo_definitions_source = -1;
bool ccl_recompile_flag = false;

const std::string& amo_build_path(bool is_public, const char* name) {
  const std::string& folder = is_public ? public_directory : private_directory;
  amo_path = folder + "/bin/amo/" + ccl_host.app_prefix + name;
  return amo_path;
}

amo_handle amo_open_file(bool is_public, const char* name) {
  int refused = 0;
  return open_user_file(amo_build_path(is_public, name), refused);
}

void close_file(amo_handle* slot) {
  if (*slot) std::fclose(*slot);
  *slot = nullptr;
}

int amo_check_header(amo_handle file, const char* tag) {
  unsigned char header[amo_header_size];
  if (std::fread(header, 1, 8, file) != 8) return msg_cannot_read_file;
  const std::string found(reinterpret_cast<const char*>(header), strnlen(reinterpret_cast<const char*>(header), 8));
  if (found != tag) return amo_status_wrong_file;
  if (std::fread(header + 8, 1, 4, file) != 4) return msg_cannot_read_file;
  if (amo_get_i32le(header + 8) != ccl_host.build_number) return amo_status_wrong_file;
  return 0;
}

int amo_open(bool is_public, const char* name, const char* tag) {
  close_file(&amo_file);
  amo_file = amo_open_file(is_public, name);
  if (!amo_file) return msg_cannot_open_file;
  if (!tag) return 0;
  const int status = amo_check_header(amo_file, tag);
  if (status != 0) close_file(&amo_file);
  return status;
}

namespace {

// The version text follows the header of the definition file: one length byte, the text.
bool version_text_matches() {
  unsigned char length = 0;
  if (std::fread(&length, 1, 1, amo_file) != 1) length = 0;
  std::string text(length, '\0');
  if (length != 0 && std::fread(text.data(), 1, length, amo_file) != length) return false;
  return text == ccl_host.version_text;
}

int fail_definitions(int code) {
  close_file(&amo_file);
  amo_definitions_source = -1;
  ccl_error_subject = amo_path;
  amo_report_error(code);
  return -1;
}

}  // namespace

int amo_open_versioned(const char* name, const char* tag) {
  bool opened = false;
  if (!ccl_recompile_flag) {
    amo_definitions_source = 0;
    amo_file = amo_open_file(false, name);
    // A private copy from another build gives way to the public one, and so does any
    // private copy when there is no tag to prove it belongs to this build.
    opened = amo_file && tag && amo_check_header(amo_file, tag) == 0;
    if (!opened) close_file(&amo_file);
  }
  if (!opened) {
    amo_definitions_source = 1;
    amo_file = amo_open_file(true, name);
    if (!amo_file) return fail_definitions(msg_cannot_open_file);
    if (tag) {
      const int status = amo_check_header(amo_file, tag);
      if (status != 0) return fail_definitions(status);
    }
  }
  // A copy with the right stamp but another version text is refused; the public copy is
  // not tried in its place.
  if (!version_text_matches()) return fail_definitions(amo_status_wrong_file);
  return 0;
}

namespace {

// A block announced longer than the rest of the file is refused before memory is taken.
// The length comes from the file system: seeking to the end and back would drop what the
// stream holds and read it again, block after block.
bool block_fits_in_file(std::size_t n) {
  const long here = std::ftell(amo_file);
  struct stat about {};
  const long end = fstat(fileno(amo_file), &about) == 0 ? static_cast<long>(about.st_size) : -1;
  if (here >= 0 && end - here >= static_cast<long>(n)) return true;
  amo_close_report(msg_cannot_read_file, &amo_file, nullptr);
  return false;
}

// Makes room for a block of n bytes that the file holds; else reports why not.
template <class Block>
bool make_room_for_block(Block& block, std::size_t n) {
  block.clear();
  if (n == 0 || !block_fits_in_file(n)) return false;
  try {
    block.resize(n);
  } catch (const std::bad_alloc&) {
    amo_close_report(status_no_room, &amo_file, nullptr);
    return false;
  }
  return true;
}

}  // namespace

bool amo_read_block(std::vector<unsigned char>& block, std::size_t n) {
  if (!make_room_for_block(block, n)) return false;
  if (std::fread(block.data(), 1, n, amo_file) != n) {
    block.clear();
    amo_close_report(msg_cannot_read_file, &amo_file, nullptr);
    return false;
  }
  return true;
}

bool amo_read_block(amo_zeroed_block& block, std::size_t n) {
  if (!make_room_for_block(block, n)) return false;
  // Read through a buffer of sixteen pages, a read call each; of each page only one with
  // other than zeros is written.
  constexpr std::size_t page_bytes = 4096;
  static const unsigned char zeros[page_bytes] = {};
  const std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[16 * page_bytes]);
  if (!buffer) {
    block.clear();
    amo_close_report(status_no_room, &amo_file, nullptr);
    return false;
  }
  for (std::size_t at = 0; at < n;) {
    const std::size_t count = std::min(16 * page_bytes, n - at);
    if (std::fread(buffer.get(), 1, count, amo_file) != count) {
      block.clear();
      amo_close_report(msg_cannot_read_file, &amo_file, nullptr);
      return false;
    }
    for (std::size_t page = 0; page < count; page += page_bytes) {
      const std::size_t bytes = std::min(page_bytes, count - page);
      if (std::memcmp(buffer.get() + page, zeros, bytes) != 0)
        std::memcpy(block.data() + at + page, buffer.get() + page, bytes);
    }
    at += count;
  }
  return true;
}

int amo_close_report(int code, amo_handle* slot, const char* subject) {
  close_file(slot);
  if (code == 0) return 0;
  ccl_error_subject = subject ? subject : amo_path;
  if (code == status_cancelled) {
    ccl_error_subject.clear();
    return -1;
  }
  amo_report_error(code);
  return -1;
}

std::size_t amo_read(amo_handle* slot, void* buffer, std::size_t n) {
  if (n == 0) return 0;
  if (!*slot) return 0;
  const std::size_t got = std::fread(buffer, 1, n, *slot);
  if (got < n) close_file(slot);
  return got;
}

int amo_read_exact(amo_handle* slot, void* buffer, std::size_t n) { return amo_read(slot, buffer, n) == n ? 1 : 0; }

int amo_read_i16(amo_handle* slot) {
  unsigned char b[2];
  return amo_read(slot, b, 2) == 2 ? amo_get_i16le(b) : 0;
}

int32_t amo_read_i32(amo_handle* slot) {
  unsigned char b[4];
  return amo_read(slot, b, 4) == 4 ? amo_get_i32le(b) : 0;
}

int32_t amo_read_stamp(amo_handle* slot) { return amo_read_i32(slot); }

int amo_read_u16be(amo_handle* slot) {
  unsigned char b[2];
  return amo_read(slot, b, 2) == 2 ? amo_get_u16be(b) : 0;
}

bool read_bytes(amo_handle handle, void* buffer, std::size_t n) {
  return handle && std::fread(buffer, 1, n, handle) == n;
}

long seek_file(amo_handle handle, long position) {
  if (!handle || std::fseek(handle, position, SEEK_SET) != 0) return -1;
  return position;
}
