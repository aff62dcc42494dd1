// What the lens database uses of the subsystems built after it: text output, program-state
// flags, the shell, graphics and the spot store. Each entry starts as a small stand-in
// (text goes to service_output, flags to a local table) and the owning subsystem replaces
// it at start-up by assigning its own function; callers never change.
#pragma once

#include <concepts>
#include <cstdint>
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

// A numbered-message entry of the services table: called with the message number and its
// arguments as they are (or as one braced list); every argument becomes a message_arg.
struct message_entry {
  int (*function)(int number, message_args args);
  constexpr message_entry(int (*f)(int, message_args)) : function(f) {}
  int operator()(int number, message_args args) const { return function(number, args); }
  template <class... A>
  int operator()(int number, const A&... args) const {
    return function(number, {message_arg(args)...});
  }
};

struct lens_service_table {
  // Text output and messages.
  message_entry msg_print;
  message_entry msg_format;
  message_entry msg_box;
  // An OK/Cancel question: 0 to go on, else the user cancelled.
  message_entry msg_confirm;
  const char* (*msg_text)(int number);
  void (*print_formatted)(const char* format, ...);
  void (*print_newline)();
  void (*print_blanks)(int n);
  void (*print_int3)(int value);
  void (*print_number)(double value);
  void (*print_number_exp)(double value);
  // A number in a style and kind of format_number; record 1 keeps it in the text window's
  // value table.
  void (*print_number_styled)(double value, int style, int kind, int record);
  // Keeps a number in the value table and opens its field without printing it: the caller
  // prints the number in a format of its own.
  void (*record_number_field)(double value);
  // Text of a number in the program's number styles (style 2: the standard style).
  std::string (*format_number)(double value, int style, int kind);

  // Command-language run time.
  int (*ccl_flag_test)(int flag);
  void (*ccl_flag_set)(int flag);
  void (*ccl_flag_clear)(int flag);
  char* (*command_name_short)(int command);
  void (*set_compiler_verbose)(std::uint8_t on);
  // Argument i of the current built-in as an integer (0 when absent).
  std::int32_t (*ccl_arg_int)(int i);
  double (*ccl_arg_real)(int i);

  // Shell.
  void (*apply_switch_preference)(int index, int switch_number, int value);
  void (*queue_window_titles)(const char* main_title, const char* second_title);
  void (*update_recent_file_menu)(const char* name, int slot);
  char (*locale_decimal_separator)();
  std::int32_t* tip_counter;
  // The INI file of this session (used when a halved capacity is saved).
  const char* (*ini_path)();
  const char* (*public_directory)();
  const char* (*private_directory)();

  // Graphics output.
  void (*gfx_layout_set)(const std::int32_t values[6]);
  void (*gfx_layout_get)(std::int32_t values[6]);
  void (*gfx_set_colour_cycle)(const std::int32_t pens[256]);
  void (*gfx_set_pen_width)(std::int32_t width);

  // Tolerancing: the default of a tolerance kind (tolerance_kind) for a diameter class, and
  // the centring and tilt defaults of an element's first surface; NaN when there is none.
  int (*diameter_class)(double diameter_mm);
  double (*tolerance_class_default)(int kind, int diameter_class);
  double (*element_tolerance_default)(int kind, int surface);

  // Spot diagrams: reallocates the spot-ray store; 0 or -10.
  int (*resize_spot_store)(std::int32_t capacity);
  // Test-glass list: reads the named file; 0 or the reader's message number.
  int (*load_test_glass_list)(const char* file_name);
};

extern lens_service_table lens_services;

// Everything the stand-ins printed, and the message numbers they were asked for, so that
// tests can see the output; cleared by reset_lens_services.
extern std::string service_output;

// Restores every stand-in and clears the recorded output and the local flags.
void reset_lens_services();
