#include "lens/entry_echo.h"

#include <cctype>

#include "base/base.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "ccl/ccl.h"

std::string entry_keyword(int command) {
  const char* name = command_name_short(command);
  std::string keyword = name ? name : "";
  for (char& c : keyword) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return keyword;
}

void print_entry_label(const char* format, int command) { sink::print_formatted(format, entry_keyword(command).c_str()); }

void echo_entry_real(const char* format, int command, double value) {
  if (ccl_flag_test(flag_lens_echo_off)) return;
  print_entry_label(format, command);
  print_real_line(value);
}

void echo_entry_int(const char* format, int command, int value) {
  if (ccl_flag_test(flag_lens_echo_off)) return;
  print_entry_label(format, command);
  sink::print_blanks(9);
  sink::print_int3(value);
  sink::print_newline();
}

void print_real_field(double value) {
  sink::print_blanks(1);
  sink::print_number(value);
}

void print_real_field_nl(double value, int end_line) {
  sink::print_blanks(1);
  sink::print_number_exp(value);
  if (end_line) sink::print_newline();
}

void print_real_line(double value) {
  print_real_field(value);
  sink::print_newline();
}

void print_config_note() {
  if (current_configuration > 1) sink::msg_print(msg_config_note, {current_configuration});
}

void print_int_note(int n) { sink::msg_print(msg_wavelength_note, {n}); }
