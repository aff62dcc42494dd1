#include "lens/glass_output.h"

#include "lens/c_locale_scope.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>
#include "base/base.h"

namespace {
std::vector<glass_output_line> output_log;
std::string catalog_being_read;
constexpr std::string_view error_mark = "ERROR: ";
}  // namespace

glass_catalog_reading::glass_catalog_reading(const std::string& file) { catalog_being_read = file; }
glass_catalog_reading::~glass_catalog_reading() { catalog_being_read.clear(); }

void glass_log(glass_output_kind kind, int message, std::string text) {
  output_log.push_back({kind, message, std::move(text)});
}

void glass_print(const std::string& text) {
  const bool named = !catalog_being_read.empty() && text.starts_with(error_mark);
  const std::string shown = named ? std::string(error_mark) + "glass catalog " + catalog_being_read + ": " +
                                        text.substr(error_mark.size())
                                  : text;
  glass_log(glass_output_kind::printed, 0, shown);
  sink::print_formatted("%s", shown.c_str());
}

void glass_show_box(const std::string& text) { glass_log(glass_output_kind::box, 0, text); }

void glass_beep() { glass_log(glass_output_kind::printed, 0, "\a"); }

const std::vector<glass_output_line>& glass_output_log() { return output_log; }

bool glass_output_has(int message) {
  for (const auto& line : output_log)
    if (line.message == message) return true;
  return false;
}

std::string glass_output_text() {
  std::string all;
  for (const auto& line : output_log)
    if (line.message == 0) all += line.text;
  return all;
}

void reset_glass_output() { output_log.clear(); }

std::string c_format(const char* format, ...) {
  c_locale_scope c_locale;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}
