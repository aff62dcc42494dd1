// A small private-profile (INI) file reader and writer with the usual semantics: section
// and key names compare without regard to case, a missing key gives the default, and a
// write replaces the value in place (or appends it) keeping every other line. Nothing is
// cached: each call reads the file. Kept behind this interface so that the shared INI
// routines can take its place.
#pragma once

#include <optional>
#include <string>

// The value of key in section, or nothing when the file, the section or the key is missing.
std::optional<std::string> profile_read(const std::string& path, const std::string& section,
                                        const std::string& key);

// Writes key = value in section (creating the file and the section when needed); a null
// value removes the key. False when the file cannot be written.
bool profile_write(const std::string& path, const std::string& section, const std::string& key,
                   const char* value);
