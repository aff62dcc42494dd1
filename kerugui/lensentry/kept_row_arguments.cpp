// The values of a lens-row call checked against what its row in a lens file can hold. A
// typed or read row cannot hold such values (the scanner refuses the bytes, and no number
// written out is infinite), but a procedure builds them at run time: 1e300*1e300, or a text
// sprintf made with "\n". Taken, they would be written into a row the reader refuses, and
// the whole file with it.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "SysUtilities/TextBytes.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/row_check.h"

namespace {

constexpr int msg_unkept_row_text = -3822, msg_unkept_row_integer = -3823;
// A row is read by the compiler, to which -2147483648 is 2147483648 negated: a constant
// beyond the int. The least whole number a row holds is one above it.
constexpr int least_row_integer = std::numeric_limits<int>::min() + 1;

bool unkept_text(const std::string& text) {
  return !std::all_of(text.begin(), text.end(), [](char c) { return TextByteKept(static_cast<unsigned char>(c)); });
}

}  // namespace

int refuse_unkept_row_arguments(int id) {
  if (!lens_row_command(id)) return 0;
  for (int i = 0; i < ccl_nargs; ++i) {
    const ccl_value* v = builtin_argument(i);
    if (!v) continue;
    if (is_scalar(v) && v->type == ccl_type_double && value_not_finite_refused(entry_keyword(id), v->value.d))
      return status_prepared;
    if (is_scalar(v) && v->type == ccl_type_int && v->value.i < least_row_integer) {
      sink::msg_format(msg_unkept_row_integer, {entry_keyword(id), least_row_integer, v->value.i});
      return status_prepared;
    }
    if (is_text(v)) {
      const std::string text = text_of(v);
      if (!unkept_text(text)) continue;
      sink::msg_format(msg_unkept_row_text, {entry_keyword(id), shown_text(text)});
      return status_prepared;
    }
  }
  return 0;
}
