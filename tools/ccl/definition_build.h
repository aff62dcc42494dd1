#pragma once
// The command-code build: definitions (commands, descriptors, constants, permanent
// variables, procedures) read from the sources, procedure bodies compiled with the same
// compiler as typed lines, and the definition, code and command-table files written.

#include <optional>
#include <string>
#include <vector>

#include "ccl/amo_writers.h"
#include "source_lines.h"

struct built_definitions {
  amo_definition_content content;
  std::vector<amo_code_procedure> procedures;  // by function row
  std::vector<std::optional<amo_ctable_record>> table;
};

// Reads the sources into one set of definitions and compiles every procedure; errors name
// the file and line. The procedures of the private sources live in the private code file.
bool build_definitions(const std::vector<std::string>& public_paths, const std::vector<std::string>& private_paths,
                       long code_buffer, long local_stack, built_definitions& out, tool_errors& errors);

// Installs the definitions (without code) as the run time's tables, so that the compiler
// resolves names and variables as it will at run time.
void install_definitions(const amo_definition_content& content);

// The whole run of the ccl tool; returns the exit code (0, or 8 on errors).
int run_ccl_tool(int argc, const char* const* argv);
