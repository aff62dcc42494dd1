#include "base/report_sink.h"

#include <algorithm>
#include <string>

namespace {

void quiet_text(const char*, va_list) {}
void quiet_message(int, message_args) {}
int quiet_status(int, message_args) { return 0; }
const char* quiet_message_text(int) { return ""; }
void quiet_number(double, int, int, int) {}
void quiet_recorded(double, int) {}
void quiet_field(double) {}
std::string quiet_number_text(double, int, int) { return {}; }
int quiet_box(const char*) { return sink::box_not_shown; }
bool quiet_question(const char*) { return true; }

constexpr report_sink quiet_sink = {
    quiet_text,     quiet_message, quiet_status,      quiet_message, quiet_status,   quiet_message_text, quiet_number,
    quiet_recorded, quiet_field,   quiet_number_text, quiet_box,     quiet_question, quiet_question};

report_sink installed = quiet_sink;

}  // namespace

void set_report_sink(const report_sink& s) { installed = s; }
void reset_report_sink() { installed = quiet_sink; }
void drop_text_boxes() {
  installed.text_box = [](const char*) { return 0; };
}
const report_sink& current_report_sink() { return installed; }

namespace sink {

void print_formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  installed.text(format, args);
  va_end(args);
}
void print_newline() { print_formatted("\n"); }
void print_blanks(int n) {
  if (n > 0) print_formatted("%*s", n, "");
}
void print_int3(int value) { print_formatted("%3d", value); }
void print_label(int number, int width) {
  const char* text = msg_text(number);
  const std::string label = text ? text : "";
  print_formatted("%s", label.c_str());
  print_blanks(std::max(1, width - static_cast<int>(label.size())));
}
void print_number(double value) { installed.recorded_number(value, 0); }
void print_number_exp(double value) { installed.recorded_number(value, 1); }
void print_number_styled(double value, int style, int kind, int record) {
  installed.number(value, style, kind, record);
}
void record_number_field(double value) { installed.number_field(value); }
std::string format_number(double value, int style, int kind) { return installed.number_text(value, style, kind); }
const char* msg_text(int number) { return installed.message_text(number); }
int text_box(const char* text) { return installed.text_box(text); }
bool question(const char* text) { return installed.question(text); }
bool loss_question(const char* text) { return installed.loss_question(text); }

int msg_print(int number, message_args args) {
  installed.message(number, args);
  return 0;
}
int msg_format(int number, message_args args) { return installed.prepared_message(number, args); }
int msg_box(int number, message_args args) {
  installed.box(number, args);
  return 0;
}
int msg_confirm(int number, message_args args) { return installed.confirm(number, args); }

}  // namespace sink
