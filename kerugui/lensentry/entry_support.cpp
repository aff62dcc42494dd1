/*
 * Supplies the helpers that lens-entry commands share: tests on arguments and flags, stop
 * placement, output control, message text, text fields and the lens set-up. The set-up variants
 * meet in setup_or_wait, which either runs the set-up at once or defers it and reports 0. Failures
 * are formatted first and then answered with status_prepared, so a caller only has to pass that
 * status on.
 */
#include "lensentry/entry_support.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

bool arg_present(int i) { return builtin_argument(i) != nullptr; }
bool arg_supplied(int i) { return builtin_argument(i) && builtin_argument(i)->origin == 0; }
bool arg_is_real(int i) {
  return builtin_argument(i) && builtin_argument(i)->type == ccl_type_double && builtin_argument(i)->dim1 == 0;
}
bool arg_is_int(int i) {
  return builtin_argument(i) && builtin_argument(i)->type == ccl_type_int && builtin_argument(i)->dim1 == 0;
}
bool arg_is_text(int i) {
  return builtin_argument(i) && builtin_argument(i)->type == ccl_type_char && builtin_argument(i)->dim1 > 0;
}

bool flag(int n) { return ccl_flag_test(n) != 0; }

bool typed_entry_open() { return flag(flag_lens_entry_open) && !flag(flag_lens_echo_off); }

bool rows_read_as_data() { return reading_lens_file || flag(flag_setup_suspended); }

int surface_limit() { return surface_capacity - 1; }

surface_record& surface_at(int s) { return surface_array[s]; }

int refuse_stop_surface(int n) {
  return refuse_outside(n, 0, flag(flag_lens_entry_open) ? image_surface : image_surface - 1);
}

void place_stop(int n) {
  // Compared before stop_surface is overwritten: with stop and reference both at 3, a move to 5
  // takes both; with the reference at 1, only the stop moves.
  if (stop_surface == reference_surface) reference_surface = n;
  stop_surface = n;
  stop_surface_deleted = 0;
}

// The flag is read once and kept, so the destructor switches output back on even if the flag
// changed in between.
quiet_when_generated::quiet_when_generated() : switched_(flag(flag_lens_echo_off)) {
  if (switched_) set_pref_bool(pref_output_enabled, ccl_off);
}

quiet_when_generated::~quiet_when_generated() {
  if (switched_) set_pref_bool(pref_output_enabled, ccl_on);
}

void show_entry_prompt(int message, message_args args) {
  const std::string prepared = msg_buffer;
  msg_prompt(message, args);
  msg_buffer = prepared;
}

void print_message_line(int message, message_args args) {
  sink::msg_print(message, args);
  sink::print_newline();
}

void say_lens_grown(int image_before) {
  constexpr int msg_lens_grown = -3996;
  if (image_surface > image_before && !flag(flag_lens_echo_off))
    print_message_line(msg_lens_grown, {image_surface, image_before});
}

int refuse(int message, int surface) {
  sink::msg_format(message, {surface});
  return status_prepared;
}

int run_setup() {
  const int status = lens_setup();
  if (status == 0) return 0;
  // The non-zero set-up status doubles as the number of the message to format.
  sink::msg_format(status, {setup_surface});
  return status_prepared;
}

int setup_or_wait(bool wait) {
  if (!wait) return run_setup();
  defer_lens_setup();
  return 0;
}

int setup_unless_typed() { return setup_or_wait(typed_entry_open()); }

int setup_unless_command_typed() { return setup_or_wait(!flag(flag_lens_echo_off)); }

void copy_field(char* field, int size, const std::string& text) {
  // One byte is kept for the terminator: size 11 takes at most 10 bytes. The size must be at least
  // 1.
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  if (n < text.size()) n = whole_characters(text, n);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

std::string glass_field(const std::string& name) {
  std::string g = name.substr(0, name.find('\0'));
  // The field holds whole characters: half of one would be a byte of no text in the lens
  // file and in every message that names the glass.
  if (g.size() > 10) g.resize(whole_characters(g, 10));
  // toupper is undefined for negative values other than EOF, so bytes above 127 need the cast
  // where char is signed.
  for (char& c : g) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Padding comes after the cut, so a name shortened to 9 bytes by a split character still fills
  // 10.
  g.resize(10, ' ');
  return g;
}
