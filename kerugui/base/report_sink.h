#pragma once
// The one way output and questions reach the user. The text output implements the sink and
// the shell installs it once at start-up; every subsystem reports through it, so code below
// the text output never calls up into it. Until a sink is installed reports are dropped and
// every question is answered OK (build tools, tests that do not record).

#include <concepts>
#include <cstdarg>
#include <initializer_list>
#include <string>

// One argument of a numbered message. Message texts come from files (users compile their
// own), so they are never used as C formats: the text's conversions are matched against
// these typed arguments one by one, and a conversion without a fitting argument is printed
// as it stands.
struct message_arg {
  enum kind_t : unsigned char { integer, real, text };
  kind_t kind;
  long long i = 0;
  double d = 0;
  const char* s = "";
  template <std::integral T>
  constexpr message_arg(T v) : kind(integer), i(static_cast<long long>(v)) {}
  template <std::floating_point T>
  constexpr message_arg(T v) : kind(real), d(static_cast<double>(v)) {}
  constexpr message_arg(const char* v) : kind(text), s(v ? v : "") {}
  message_arg(const std::string& v) : kind(text), s(v.c_str()) {}
};
using message_args = std::initializer_list<message_arg>;

struct report_sink {
  // Text in a C format, its print escapes interpreted (numbers in the C locale).
  void (*text)(const char* format, va_list args);
  // Message n printed in the output, kept as the report of status_prepared, shown in a
  // warning box.
  void (*message)(int number, message_args args);
  int (*prepared_message)(int number, message_args args);
  void (*box)(int number, message_args args);
  // An OK/Cancel question: 0 to go on, else the user cancelled.
  int (*confirm)(int number, message_args args);
  // The text of message n as the message file holds it.
  const char* (*message_text)(int number);
  // A number in the program's styles and kinds (style 2: full precision); record 1 keeps it
  // in the text window's value table.
  void (*number)(double value, int style, int kind, int record);
  // A number in the standard style kept in the value table (kind 0 automatic, 1
  // exponential).
  void (*recorded_number)(double value, int kind);
  // Keeps a number in the value table and opens its field without printing it: the caller
  // prints the number in a format of its own.
  void (*number_field)(double value);
  std::string (*number_text)(double value, int style, int kind);
  // A plain box showing a text as it stands under the program's title (the run time's
  // reports before the main loop runs): the button pressed, or sink::box_not_shown when
  // there is no one to show it to, and the caller writes the text to the error stream.
  int (*text_box)(const char* text);
  // An OK/Cancel question with its text as it stands; true for OK.
  bool (*question)(const char* text);
  // The same for a question whose OK loses data (a delete, an overwrite, a discard): asked
  // with no one to answer it, it takes the safe answer, Cancel.
  bool (*loss_question)(const char* text);
};

// Installs the sink every report goes to; the quiet one when none is given (tests).
void set_report_sink(const report_sink& sink);
void reset_report_sink();
// The installed sink drops plain boxes unseen (build tools, fuzz targets, benchmarks).
void drop_text_boxes();
const report_sink& current_report_sink();

// The calls every subsystem makes, named as the text output names its own.
namespace sink {

void print_formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print_newline();
void print_blanks(int n);
void print_int3(int value);
// Message n as a label of a value: blanks after it up to width characters, and at least one,
// so that what follows never runs into it.
void print_label(int number, int width);
void print_number(double value);
void print_number_exp(double value);
void print_number_styled(double value, int style, int kind, int record);
void record_number_field(double value);
std::string format_number(double value, int style, int kind);
const char* msg_text(int number);

constexpr int box_not_shown = -1;
int text_box(const char* text);
bool question(const char* text);
bool loss_question(const char* text);

int msg_print(int number, message_args args);
int msg_format(int number, message_args args);
int msg_box(int number, message_args args);
int msg_confirm(int number, message_args args);
// The same with the message's arguments as they are.
template <class... A>
int msg_print(int number, const A&... args) {
  return msg_print(number, {message_arg(args)...});
}
template <class... A>
int msg_format(int number, const A&... args) {
  return msg_format(number, {message_arg(args)...});
}
template <class... A>
int msg_box(int number, const A&... args) {
  return msg_box(number, {message_arg(args)...});
}
template <class... A>
int msg_confirm(int number, const A&... args) {
  return msg_confirm(number, {message_arg(args)...});
}

}  // namespace sink
