#pragma once
// Why a file could not be written, worded alike by every writer of every layer: the glass
// catalog below the text output as much as the lens files above it.

#include <string>

// Why the file at path cannot be written, for the system's error: its text, and where the
// name leads when it is a link. Every message of a write that failed gives it.
std::string write_failure_reason(const std::string& path, int error);
