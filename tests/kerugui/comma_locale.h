#pragma once
// A locale with a decimal comma for the tests that prove numbers stay in the C form.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Switches the process to a German locale (decimal comma), compiled for the test when
// the system has none; false when no such locale can be had.
inline bool use_comma_locale() {
  static const bool available = [] {
    static const auto folder = std::filesystem::temp_directory_path() / ("comma_locale_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::atexit([] { std::filesystem::remove_all(folder); });
    const std::string command = "localedef -i de_DE -f UTF-8 " + (folder / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    setenv("LOCPATH", folder.c_str(), 1);
    return true;
  }();
  return available && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}
