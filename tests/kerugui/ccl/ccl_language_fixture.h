#pragma once
// A small command language for the compiler and call tests: permanent variables a, b
// (integers), x (double), v (five integers) and t (a text of 20 characters); commands bound
// to recording built-ins (note takes a text, tag a text and an integer); procedures in the
// public code file.

#include <string>
#include <vector>

#include "ccl_test_support.h"

// What the recording built-ins saw.
struct seen_call {
  int command;
  int nargs;
  std::vector<double> numbers;     // numeric arguments
  std::vector<std::string> texts;  // text arguments (empty for numbers)
  std::vector<int> origins;
};

class ccl_language : public ccl_fixture {
 public:
  static std::vector<seen_call>& calls();
  static int& fail_status();

  // A procedure of the code file: name, result type, argument descriptor words, code.
  struct procedure {
    std::string name;
    int type;
    std::vector<uint16_t> args;
    code body;
  };

 protected:
  enum command_number {
    cmd_empty = 0,
    cmd_xeq = 1,
    cmd_s = 2,
    cmd_show = 3,
    cmd_getval = 4,
    cmd_badtype = 5,
    cmd_noresult = 6,
    cmd_fail = 7,
    cmd_setref = 8,
    cmd_colour = 9,
    cmd_na = 10,
    cmd_fixit = 11,
    cmd_limited = 12,
    cmd_paint = 13,
    cmd_size = 14,
    cmd_cached = 15,
    cmd_note = 16,
    cmd_tag = 17,
    cmd_count
  };
  enum descriptor_number {
    d_int = 2,
    d_int_default = 3,
    d_colour = 4,
    d_limited = 5,
    d_colour_carry = 6,
    d_shade = 7,
    d_size = 8,
    d_text = 9
  };
  enum variable_number { var_a = 0, var_b = 1, var_x = 2, var_v = 3, var_t = 4 };
  enum slot_number {
    slot_record = 10,
    slot_getval = 13,
    slot_badtype = 14,
    slot_noresult = 15,
    slot_fail = 16,
    slot_setref = 17,
    slot_colour_list = 19,
    slot_fixit = 20,
    slot_shade_list = 21,
    slot_cached = 22
  };

  void SetUp() override;
  void load_language(const std::vector<procedure>& procedures = {}, int code_size = 0x10000);

  // Compiles a line without running it; the p-code, or the compile error in status.
  code compile_only(const std::string& line, int& status);

  int32_t int_var(int n) const;
  double double_var(int n) const;
  void set_int_var(int n, int32_t value);
};
