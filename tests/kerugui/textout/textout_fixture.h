#pragma once
// A fresh print layer for each test: preferences laid out with the print switches on, the
// main loop running, text windows 1 and 2 and the spreadsheet as areas without windows,
// and the headless console copy captured.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ccl/ccl_runtime.h"
#include "../recording_sink.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "textout/text_area.h"
#include "textout/textout.h"

inline std::vector<std::string>& console_lines() {
  static std::vector<std::string> lines;
  return lines;
}
inline bool& main_loop_flag() {
  static bool running = true;
  return running;
}

// Everything of the print layer a test starts from; the run time is reset by the caller.
inline void start_print_layer() {
  install_recording_sink();
  reset_text_output();
  ASSERT_EQ(pref_store_layout(), 0);
  set_pref_bool(pref_output_text, 1);
  set_pref_bool(pref_output_enabled, 1);
  main_loop_flag() = true;
  ccl_host.main_loop_running = [] { return main_loop_flag(); };
  console_lines().clear();
  textout_hooks.console_output = [](const char* line) { console_lines().emplace_back(line); };
  for (int n = 1; n <= 3; ++n) ASSERT_EQ(create_text_area(platform::no_window, n, text_window_capacity, 0, 0), 0);
}

// Over a lens brought up by another fixture: the print layer connected to the lens
// services with the print and revert switches on, and the three text areas a sheet prints
// into.
inline void start_sheet_output() {
  reset_text_output();
  set_report_sink(text_output_sink());
  keep_sink_answers();
  connect_text_output();
  set_pref_bool(pref_output_text, 1);
  set_pref_bool(pref_output_enabled, 1);
  set_pref_bool(pref_revert_enable, 1);
  ccl_host.main_loop_running = [] { return true; };
  for (int n = 1; n <= 3; ++n) ASSERT_EQ(create_text_area(platform::no_window, n, text_window_capacity, 0, 0), 0);
}

inline void stop_print_layer() {
  reset_text_output();
  free_pref_store();
  install_recording_sink();
}

// The lines of area n, oldest first.
inline std::vector<std::string> area_lines(int n) {
  text_area& a = *area_record(n);
  std::vector<std::string> out;
  for (int k = 0; k < a.line_count; ++k) out.emplace_back(a.line((a.first_line + k) % a.capacity));
  return out;
}

// One field descriptor of a stored line.
struct area_field {
  int code, id, start, end;
  bool operator==(const area_field&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const area_field& f) {
  return os << "{" << std::hex << f.code << ", " << f.id << std::dec << ", " << f.start << ", " << f.end << "}";
}

// The fields of line k (oldest first) of area n.
inline std::vector<area_field> area_fields(int n, int k) {
  text_area& a = *area_record(n);
  const unsigned char* map = a.field_map((a.first_line + k) % a.capacity);
  std::vector<area_field> out;
  for (int b = 0; b + 6 <= map[0]; b += 6) {
    const unsigned char* d = map + 1 + b;
    out.push_back({d[0] << 8 | d[1], d[2] << 8 | d[3], d[4], d[5]});
  }
  return out;
}

class textout_fixture : public ::testing::Test {
 protected:
  using field = area_field;
  void SetUp() override {
    ccl_reset_subsystem();
    start_print_layer();
  }
  void TearDown() override {
    stop_print_layer();
    ccl_reset_subsystem();
  }
  static bool& main_loop() { return main_loop_flag(); }
  static std::vector<std::string>& console() { return console_lines(); }
  static std::vector<std::string> lines(int n) { return area_lines(n); }
  static std::vector<field> fields(int n, int k) { return area_fields(n, k); }
};
