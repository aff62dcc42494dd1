// Writing the lens as a lens file: the rows of the lens block and the whole write
// sequence with its sums, for files, slot files and the checksum-only pass.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The effective focal length of the paraxial constants, as the LEN NEW row gives it (0 for
// an afocal lens).
double lens_focal_length();
// Rows of the lens block (LEN NEW to END and the blocks after it), through the output
// channel; sums follow the channel set on entry.
void write_lens_file();
// The rows a save writes for the lens block, the spot settings and the drawing conditions,
// each part apart; none while a writer has the output.
std::optional<std::array<std::string, 3>> lens_picture_rows();
// Header, optional comment, lens block, operands, header with the sums, into the output
// the caller opened.
void save_lens_copy(const char* comment);
// The sums a save of the lens in memory would write (LEN, OPE, OPC).
std::array<std::uint16_t, 3> lens_checksum_pass();
// Writes the lens, brought up to date first, to path atomically: 0, or status_prepared with
// the message prepared.
int write_lens_to_path(const std::string& path, const char* comment);
// The lens as file text, header included. Every number is written so that reading the text
// back gives the lens exactly as it is (the in-memory copy a failed read is undone from).
std::string lens_file_text(const char* comment);
// The same text, or none while a writer has the output: what the beam's footprints are
// kept for (a read of them must not disturb a write under way).
std::string lens_text_unless_writing();
