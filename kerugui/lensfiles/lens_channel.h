// The one output channel of every lens-file writer (files, slot files, checksum-only
// passes, clipboard text) with its three CRC-16 sums, and the line input of the readers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Which sum the characters update: none, LEN, OPE, OPC.
enum checksum_channel_code : int { sum_none = 0, sum_len = 1, sum_ope = 2, sum_opc = 3 };

extern std::uint16_t lens_checksums[3];
extern int checksum_channel;
extern int checksum_only;
// Rows go whole into lens_text_buffer (the lens's), each followed by ';' (the surface clipboard).
extern int lens_text_to_buffer;

// The longest line a reader takes; longer ones fail unrun.
constexpr std::size_t lens_line_limit = 254;

// CRC-16/XMODEM of one byte, and of a text.
std::uint16_t crc16_step(std::uint16_t sum, unsigned char ch);
std::uint16_t crc16_update(std::uint16_t sum, std::string_view text);

// Opens the output for a file at path. The rows collect in memory and reach the disk only
// at close_lens_output, through a temporary file beside the target renamed over it, so a
// failed save leaves the old file as it was. 0, or status_prepared with -1502 prepared.
int open_lens_output(const std::string& path);
// Writes header and rows and renames: 0, or status_prepared with -1502 prepared (nothing replaced).
// Nothing open: 0.
int close_lens_output();
bool lens_output_open();
// Drops what the output holds without writing it.
void discard_lens_output();
// The text the output holds so far (header line first); empty when none is open.
std::string lens_output_text();

void put_lens_char(char ch);
// One row: its characters and a carriage return. Rows are written whole up to the longest
// line a reader takes; a cut would change what the row means when read back.
void emit_lens_row(std::string_view row);
// (Re)writes the first line "// KERU version.release.build LEN OPE OPC" of the open output.
void write_lens_header();
std::string lens_header_line();
// Sums to zero and the channel closed.
void reset_lens_channel();

// Line input. open: 0, or status_prepared with -1477 prepared (-3760 for anything but a regular file).
int open_lens_input(const std::string& path);
void close_lens_input();
// Next line without its line end ("\n" or "\r\n"): false at end of file or on a read
// error (the input is then closed). A line longer than lens_line_limit comes whole with
// too_long set.
bool read_lens_line(std::string& line, bool& too_long);
// A read error stopped the last read_lens_line (as opposed to the end of the file).
bool lens_input_failed();
// The last line read ended with a line end (a file cut inside a row ends without one).
bool lens_line_ended();
// Reads from an open stream instead of a file (in-memory lens text, fuzzing), named as
// messages name it.
void attach_lens_input(std::FILE* stream, const std::string& name);
// The file the input reads, as messages name it.
const std::string& lens_input_path();
