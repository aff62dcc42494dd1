#pragma once
// A locale with a decimal comma for the tests that prove numbers stay in the C form.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Switches the process to a locale whose numbers are written as German ones are (decimal
// comma, point between thousands), compiled for the test; false when it cannot be had. Only
// the numbers differ from the POSIX locale, in ASCII: a full German UTF-8 locale takes
// seconds to compile in every test program that asks, this one a tenth of one.
inline bool use_comma_locale() {
  static const bool available = [] {
    static const auto folder = std::filesystem::temp_directory_path() / ("comma_locale_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::atexit([] { std::filesystem::remove_all(folder); });
    std::ofstream source(folder / "comma.src");
    source << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
    for (const char* category : {"LC_CTYPE", "LC_COLLATE", "LC_MONETARY", "LC_TIME", "LC_MESSAGES"})
      source << category << "\ncopy \"POSIX\"\nEND " << category << '\n';
    source.close();
    // localedef exits 1 over the categories POSIX leaves undefined (paper, address ...)
    // while it writes the locale; whether the locale loads is what counts.
    const std::string command = "localedef -i " + (folder / "comma.src").string() + " -f ANSI_X3.4-1968 " +
                                (folder / "comma").string() + " >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_ALL, "comma") != nullptr;
  }();
  return available && std::setlocale(LC_ALL, "comma") != nullptr;
}
