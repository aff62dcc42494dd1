#include "lens/lens_services.h"

#include <bitset>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lens/surface_record.h"
#include "lens/test_glass_list.h"

#include <charconv>

std::string service_output;

namespace {

std::bitset<256> local_flags;
char short_name[32];
char message_text[32];

void append(const char* format, va_list args) {
  char buffer[1024];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  service_output += buffer;
}

void append_message(const char* what, int number) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "<%s %d>", what, number);
  service_output += buffer;
}

int stand_in_msg_print(int number, message_args) {
  append_message("message", number);
  return 0;
}
int stand_in_msg_format(int number, message_args) {
  append_message("formatted", number);
  return 0;
}
int stand_in_msg_box(int number, message_args) {
  append_message("box", number);
  return 0;
}
int stand_in_msg_confirm(int number, message_args) {
  append_message("confirm", number);
  return 0;
}
const char* stand_in_msg_text(int number) {
  std::snprintf(message_text, sizeof message_text, "message %d", number);
  return message_text;
}
void stand_in_print_formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  append(format, args);
  va_end(args);
}
void stand_in_print_newline() { service_output += '\n'; }
void stand_in_print_blanks(int n) { service_output.append(n > 0 ? n : 0, ' '); }
void stand_in_print_int3(int value) { stand_in_print_formatted("%3d", value); }
// to_chars never depends on the locale: numbers in text stay in the C form.
std::string shortest(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}
void stand_in_print_number(double value) { service_output += shortest(value); }
void stand_in_print_number_exp(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  service_output.append(buffer, ec == std::errc() ? end : buffer);
}
std::string stand_in_format_number(double value, int, int) { return shortest(value); }
void stand_in_print_number_styled(double value, int, int, int) { service_output += shortest(value); }
void stand_in_record_number_field(double) {}

int stand_in_flag_test(int flag) { return flag >= 0 && flag < 256 && local_flags[flag]; }
void stand_in_flag_set(int flag) {
  if (flag >= 0 && flag < 256) local_flags[flag] = true;
}
void stand_in_flag_clear(int flag) {
  if (flag >= 0 && flag < 256) local_flags[flag] = false;
}
char* stand_in_command_name(int command) {
  std::snprintf(short_name, sizeof short_name, "cmd%d", command);
  return short_name;
}
void stand_in_verbose(std::uint8_t) {}
std::int32_t stand_in_arg_int(int) { return 0; }
double stand_in_arg_real(int) { return 0; }
int stand_in_diameter_class(double diameter_mm) {
  if (diameter_mm <= 10) return 0;
  if (diameter_mm <= 30) return 1;
  return diameter_mm <= 100 ? 2 : 3;
}
// Only the tilt defaults (arc minutes by class) are known without the tolerancing code.
double stand_in_class_default(int kind, int cls) {
  constexpr double tilt_minutes[4] = {30, 20, 10, 10};
  if ((kind == tol_TLT || kind == tol_TBT) && cls >= 0 && cls < 4) return tilt_minutes[cls];
  return std::nan("");
}
double stand_in_element_default(int, int) { return std::nan(""); }
void stand_in_apply_switch(int, int, int) {}
void stand_in_titles(const char*, const char*) {}
void stand_in_recent(const char*, int) {}
char stand_in_separator() { return '.'; }
std::int32_t tip_counter_value = 0;
const char* stand_in_empty() { return ""; }
void stand_in_layout_set(const std::int32_t*) {}
void stand_in_layout_get(std::int32_t* values) { std::memset(values, 0, 6 * sizeof(std::int32_t)); }
void stand_in_colour_cycle(const std::int32_t*) {}
void stand_in_pen_width(std::int32_t) {}
int stand_in_resize_spot_store(std::int32_t) { return 0; }

constexpr lens_service_table stand_ins = {
    stand_in_msg_print, stand_in_msg_format, stand_in_msg_box, stand_in_msg_confirm, stand_in_msg_text,
    stand_in_print_formatted, stand_in_print_newline, stand_in_print_blanks,
    stand_in_print_int3, stand_in_print_number, stand_in_print_number_exp, stand_in_print_number_styled,
    stand_in_record_number_field,
    stand_in_format_number, stand_in_flag_test, stand_in_flag_set, stand_in_flag_clear,
    stand_in_command_name, stand_in_verbose, stand_in_arg_int, stand_in_arg_real,
    stand_in_apply_switch, stand_in_titles, stand_in_recent, stand_in_separator,
    &tip_counter_value, stand_in_empty, stand_in_empty, stand_in_empty, stand_in_layout_set, stand_in_layout_get,
    stand_in_colour_cycle, stand_in_pen_width, stand_in_diameter_class,
    stand_in_class_default, stand_in_element_default, stand_in_resize_spot_store,
    read_test_glass_file,
};

}  // namespace

lens_service_table lens_services = stand_ins;

void reset_lens_services() {
  lens_services = stand_ins;
  service_output.clear();
  local_flags.reset();
  tip_counter_value = 0;
}
