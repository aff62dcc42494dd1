#pragma once
// Where the glass code's output goes: the program's text output and message routines
// (through the report sink), and a log of the same, so a caller (and the tests) can
// see what a run reported. Numbered messages log their arguments joined by tabs.

#include "base/base.h"

#include <string>
#include <type_traits>
#include <vector>

enum class glass_output_kind { printed, box, prepared };

struct glass_output_line {
  glass_output_kind kind;
  int message;       // 0 for plain text
  std::string text;  // the text, or the message's arguments joined by tabs
};

void glass_log(glass_output_kind kind, int message, std::string text);
void glass_print(const std::string& text);
// While a glass's record is read from a catalog file, an error printed names that file, so
// the reader knows which catalog to mend.
class glass_catalog_reading {
 public:
  explicit glass_catalog_reading(const std::string& file);
  ~glass_catalog_reading();
  glass_catalog_reading(const glass_catalog_reading&) = delete;
  glass_catalog_reading& operator=(const glass_catalog_reading&) = delete;
};
// A text shown in a box of its own.
void glass_show_box(const std::string& text);
void glass_beep();

const std::vector<glass_output_line>& glass_output_log();
bool glass_output_has(int message);
std::string glass_output_text();
void reset_glass_output();

// printf-style formatting in the C locale, whatever the process locale is.
std::string c_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace glass_output_detail {
inline const char* c_argument(const std::string& s) { return s.c_str(); }
inline int c_argument(int i) { return i; }
inline std::string logged(const std::string& s) { return s; }
inline std::string logged(int i) { return std::to_string(i); }
template <class... A>
std::string joined(const A&... arguments) {
  std::string text;
  ((text += (text.empty() ? "" : "\t") + logged(arguments)), ...);
  return text;
}
}  // namespace glass_output_detail

template <class... A>
void glass_msg_print(int message, const A&... arguments) {
  glass_log(glass_output_kind::printed, message, glass_output_detail::joined(arguments...));
  sink::msg_print(message, {glass_output_detail::c_argument(arguments)...});
}

template <class... A>
void glass_msg_box(int message, const A&... arguments) {
  glass_log(glass_output_kind::box, message, glass_output_detail::joined(arguments...));
  sink::msg_box(message, {glass_output_detail::c_argument(arguments)...});
}

template <class... A>
void glass_msg_prepare(int message, const A&... arguments) {
  glass_log(glass_output_kind::prepared, message, glass_output_detail::joined(arguments...));
  sink::msg_format(message, {glass_output_detail::c_argument(arguments)...});
}
