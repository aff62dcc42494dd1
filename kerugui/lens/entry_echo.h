// Echo of lens-entry commands and the number fields of the lens listings.
#pragma once

#include <string>

void echo_entry_real(const char* format, int command, double value);
void echo_entry_int(const char* format, int command, int value);
void print_entry_label(const char* format, int command);
// The command's keyword as its echo shows it (upper case).
std::string entry_keyword(int command);
void print_real_field(double value);
void print_real_field_nl(double value, int end_line);
void print_real_line(double value);
void print_config_note();
void print_int_note(int n);
