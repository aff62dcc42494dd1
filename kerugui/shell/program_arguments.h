#pragma once
// The workbench's command line: -P ini file, -S start-up command, and a lens.

#include <string>

struct program_options {
  std::wstring ini_file;
  std::string startup_command;
  std::string lens;
};

// Declares the options and parses argv; a bad command line raises the parser's usage
// message. Option letters count in either case, and of two start-up commands the first
// runs. The values are the parser's own, so a quoted option's value cannot be misread as an
// option or a lens by a second scan.
program_options declare_program_options(int argc, char** argv);

// Whether a command-line argument names a lens file: at least 5 characters ending in
// ".len" or ".ker", of either case.
bool is_lens_file_argument(const std::string& argument);

// What start-up found on the command line: the lens (when it names a lens file) and the
// start-up command. Kept for the start-up lens command.
extern program_options command_line_options;
std::string lens_file_argument();
