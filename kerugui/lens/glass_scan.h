#pragma once
// Reading one value from a catalog line, with the reader's message when it fails; the
// result tells whether the value was read.

#include "lens/glass_output.h"

#include <cstdio>
#include <cstring>
#include <string>

template <class... A>
std::string format_glass_message(const char* format, A... arguments) {
  char text[4096];
  if constexpr (sizeof...(A) == 0) std::snprintf(text, sizeof text, "%s", format);
  else std::snprintf(text, sizeof text, format, arguments...);
  return text;
}

template <class T, class... A>
bool QevFScanOne(FILE* file, const char* format, T* destination, const char* error_format, A... arguments) {
  const char* first = std::strchr(format, '%');
  if (first == nullptr) glass_print("ERROR: QevFScanOne: no % in format string.\n");
  else if (std::strchr(first + 1, '%') != nullptr) glass_print("ERROR: QevFScanOne: too many % in format string.\n");
  if (std::fscanf(file, format, destination) == 1) return true;
  if (error_format != nullptr) glass_print(format_glass_message(error_format, arguments...));
  else glass_print("ERROR: a value cannot be read.\n");
  return false;
}
