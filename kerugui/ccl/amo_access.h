#pragma once
// Access to the compiled .amo files: paths, the common header (8-byte tag, little-endian
// build stamp), opening, and the record readers through which every loader reads.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "numerics/memory.h"

// A block the system hands out zeroed (zeroed_allocator).
using amo_zeroed_block = std::vector<unsigned char, zeroed_allocator<unsigned char>>;

using amo_handle = std::FILE*;  // null is the invalid handle

constexpr int amo_status_wrong_file = -6;
constexpr int amo_header_size = 12;

extern amo_handle amo_file;
extern std::string amo_path;
// Which copy of the definition file was opened: 0 private, 1 public, -1 none.
extern int amo_definitions_source;
// While set, the private definition and message files are ignored (a recompile failed).
extern bool ccl_recompile_flag;

// Builds the path of an .amo file in the public root or the private folder into amo_path.
const std::string& amo_build_path(bool is_public, const char* name);
// Opens that file for reading; null when it cannot be opened or is no regular file (a FIFO
// left in the private folder never holds the start).
amo_handle amo_open_file(bool is_public, const char* name);

// Reads and tests the 12-byte header of an open file: 0, -8 (short) or -6 (tag or stamp).
int amo_check_header(amo_handle file, const char* tag);

int amo_open(bool is_public, const char* name, const char* tag);
int amo_open_versioned(const char* name, const char* tag);

// Reads n bytes from amo_file into block. False when n is 0 (nothing reported) or on a
// short read (the file is closed and -8 reported with amo_path).
bool amo_read_block(std::vector<unsigned char>& block, std::size_t n);
// The same into a block of zeros, written only where the file holds other than zeros.
bool amo_read_block(amo_zeroed_block& block, std::size_t n);
int amo_close_report(int code, amo_handle* slot, const char* subject);

std::size_t amo_read(amo_handle* slot, void* buffer, std::size_t n);
int amo_read_exact(amo_handle* slot, void* buffer, std::size_t n);
int amo_read_i16(amo_handle* slot);
int32_t amo_read_i32(amo_handle* slot);
int32_t amo_read_stamp(amo_handle* slot);
int amo_read_u16be(amo_handle* slot);
bool read_bytes(amo_handle handle, void* buffer, std::size_t n);
long seek_file(amo_handle handle, long position);
void close_file(amo_handle* slot);

// Byte-order helpers shared by the readers and the writers.
inline int amo_get_u16be(const unsigned char* p) { return (p[0] << 8) | p[1]; }
inline int amo_get_u16le(const unsigned char* p) { return p[0] | (p[1] << 8); }
inline int amo_get_i16le(const unsigned char* p) { return static_cast<int16_t>(amo_get_u16le(p)); }
inline int32_t amo_get_i32le(const unsigned char* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}
inline long amo_get_u24be(const unsigned char* p) { return long{p[0]} << 16 | long{p[1]} << 8 | p[2]; }
