#pragma once
// What the fuzz targets share: a scratch folder of the process's own, where each input is
// written as the file its reader opens; removed when the process ends.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline const std::string& fuzz_folder() {
  // Never destroyed: the removal at exit runs after the destructors of statics.
  static const std::string& folder = *[] {
    const auto path = std::filesystem::temp_directory_path() / ("keru_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::atexit([] { std::filesystem::remove_all(fuzz_folder()); });
    return new std::string(path.string());
  }();
  return folder;
}

// Writes the bytes as the file at relative (folders created) and returns its full path.
inline std::string fuzz_write(const std::string& relative, const uint8_t* data, std::size_t size) {
  const std::filesystem::path path = std::filesystem::path(fuzz_folder()) / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path.string();
}

inline std::string fuzz_write(const std::string& relative, const std::string& text) {
  return fuzz_write(relative, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
