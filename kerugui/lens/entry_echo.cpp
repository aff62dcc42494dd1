#include "lens/entry_echo.h"

#include <cctype>

#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/lens_services.h"

void print_entry_label(const char* format, int command) {
  char* name = lens_services.command_name_short(command);
  for (char* p = name; p && *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  lens_services.print_formatted(format, name ? name : "");
}

void echo_entry_real(const char* format, int command, double value) {
  if (lens_services.ccl_flag_test(flag_entry_echo_off)) return;
  print_entry_label(format, command);
  print_real_line(value);
}

void echo_entry_int(const char* format, int command, int value) {
  if (lens_services.ccl_flag_test(flag_entry_echo_off)) return;
  print_entry_label(format, command);
  lens_services.print_blanks(9);
  lens_services.print_int3(value);
  lens_services.print_newline();
}

void print_real_field(double value) {
  lens_services.print_blanks(1);
  lens_services.print_number(value);
}

void print_real_field_nl(double value, int end_line) {
  lens_services.print_blanks(1);
  lens_services.print_number_exp(value);
  if (end_line) lens_services.print_newline();
}

void print_real_line(double value) {
  print_real_field(value);
  lens_services.print_newline();
}

void print_config_note() {
  if (current_configuration > 1) lens_services.msg_print(msg_config_note, {current_configuration});
}

void print_int_note(int n) { lens_services.msg_print(msg_wavelength_note, {n}); }
