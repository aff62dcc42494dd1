// Fields of the command-argument dialog: width and advance in average character widths,
// and the text a value starts with.

#include <gtest/gtest.h>

#include "ccl/command_dialog.h"

namespace {

ccl_value integer(int n) {
  ccl_value v;
  v.type = ccl_type_int;
  v.value.i = n;
  return v;
}

ccl_value real(double x) {
  ccl_value v;
  v.type = ccl_type_double;
  v.value.d = x;
  return v;
}

ccl_value text(const char* t) {
  ccl_value v;
  v.type = ccl_type_char;
  v.dim1 = 256;
  v.value.p = const_cast<char*>(t);
  return v;
}

TEST(command_dialog_field, SizesAndTextsByKind) {
  struct row {
    ccl_value value;
    int upper_limit;
    int width;
    int advance;
    const char* shown;
  };
  const row rows[] = {
      {integer(42), 0, 7, 8, "   42"},
      {integer(9999), 0, 7, 8, " 9999"},
      {integer(12345), 0, 12, 13, "   12345"},
      {integer(-12345), 0, 12, 13, "  -12345"},
      {real(0.1 + 0.2), 0, 14, 15, "0.30000000000000004"},
      {real(2.5), 0, 14, 15, "2.5"},
      {text("area"), 0, 14, 15, "area"},
      {text("area"), 30, 30, 31, "area"},
      {text("area"), 255, 60, 61, "area"},  // never wider than the screen can hold
  };
  for (const row& r : rows) {
    const dialog_field f = dialog_field_layout(r.value, r.upper_limit);
    EXPECT_EQ(f.width, r.width) << r.shown;
    EXPECT_EQ(f.advance, r.advance) << r.shown;
    EXPECT_EQ(f.text, r.shown);
  }
  ccl_value c;
  c.type = ccl_type_char;
  c.value.c = 'A';
  const dialog_field f = dialog_field_layout(c, 0);
  EXPECT_EQ(f.text, "   65");
  EXPECT_EQ(f.width, 7);
}

}  // namespace
