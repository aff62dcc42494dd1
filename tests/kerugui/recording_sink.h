#pragma once
// A report sink that keeps what the code under test reports, for the test to read: text as
// printed, numbers in their shortest form, and each numbered message as "<message N>",
// "<formatted N>", "<box N>" or "<confirm N>"; every question is answered OK (a test answers
// them, or collects plain boxes, through sink_answers.h). Installed
// before each test of a program that includes this header; a fixture that wants the real
// text output installs text_output_sink() in its SetUp.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <string>

#include "base/report_sink.h"
#include "sink_answers.h"

inline std::string recorded_output;

namespace recording_sink_detail {

inline void text(const char* format, va_list args) {
  char buffer[1024];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  recorded_output += buffer;
}
inline void mark(const char* what, int number) {
  recorded_output += "<" + std::string(what) + " " + std::to_string(number) + ">";
}
inline void message(int number, message_args) { mark("message", number); }
inline int prepared(int number, message_args) {
  mark("formatted", number);
  return 0;
}
inline void box(int number, message_args) { mark("box", number); }
inline int confirm(int number, message_args) {
  mark("confirm", number);
  return 0;
}
inline const char* message_text(int number) {
  static std::string text;
  text = "message " + std::to_string(number);
  return text.c_str();
}
inline std::string shortest(double value, std::chars_format format = std::chars_format::general) {
  char buffer[64];
  auto [end, ec] = format == std::chars_format::general ? std::to_chars(buffer, buffer + sizeof buffer, value)
                                                        : std::to_chars(buffer, buffer + sizeof buffer, value, format);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}
inline void number(double value, int, int, int) { recorded_output += shortest(value); }
inline void recorded_number(double value, int kind) {
  recorded_output += kind == 1 ? shortest(value, std::chars_format::scientific) : shortest(value);
}
inline void number_field(double) {}
inline std::string number_text(double value, int, int) { return shortest(value); }
inline int text_box(const char*) { return sink::box_not_shown; }
inline bool question(const char*) { return true; }

}  // namespace recording_sink_detail

inline const report_sink recording_sink = {
    recording_sink_detail::text,        recording_sink_detail::message,         recording_sink_detail::prepared,
    recording_sink_detail::box,         recording_sink_detail::confirm,         recording_sink_detail::message_text,
    recording_sink_detail::number,      recording_sink_detail::recorded_number, recording_sink_detail::number_field,
    recording_sink_detail::number_text, recording_sink_detail::text_box,        recording_sink_detail::question,
    recording_sink_detail::question};

inline void install_recording_sink() {
  set_report_sink(recording_sink);
  keep_sink_answers();
  recorded_output.clear();
}

// Whether the output holds the mark of a numbered message ("message", "formatted", "box",
// "confirm").
inline bool recorded_message(const char* what, int number) {
  return recorded_output.find("<" + std::string(what) + " " + std::to_string(number) + ">") != std::string::npos;
}

namespace recording_sink_detail {
class listener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { install_recording_sink(); }
};
inline const bool listening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new listener);
  return true;
}();
}  // namespace recording_sink_detail
