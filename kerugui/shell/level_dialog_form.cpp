#include "shell/level_dialog_form.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "ccl/ccl.h"
#include "shell/main_loop.h"
#include "textout/textout.h"

namespace {

constexpr int round_trip_numbers = 4;

}  // namespace

int store_saved_argument(const cell_event_record& event) {
  const int a = event.argument;
  if (a < 0 || a >= level_saved_args.count) return 0;
  const auto k = static_cast<std::size_t>(a);
  ccl_dialog_field field;
  field.command = ccl_command;
  field.argument = a;
  field.kind = event.value_type;
  field.value = event.value;
  // Converted into a buffer of its own: a refused text leaves the saved one untouched.
  std::array<char, ccl_string_buffer_size> text{};
  ccl_value v = level_saved_args.records[k];
  if (const int status = ccl_get_string_argument(field, v, text.data()); status != 0) return status;
  if (v.type == ccl_type_char && v.dim1 > 0) {
    auto& saved = level_saved_args.texts[k];
    std::snprintf(saved.data(), saved.size(), "%s", static_cast<const char*>(v.value.p));
    v.value.p = saved.data();
    v.dim1 = static_cast<int16_t>(std::strlen(saved.data()) + 1);
  }
  level_saved_args.records[k] = v;
  return 0;
}

void run_dialog_form_command() {
  const std::string line = compose_command_text_for(0, round_trip_numbers);
  submit_command_line(line.c_str());
  pending_command = line;
  clear_command_line();
}
