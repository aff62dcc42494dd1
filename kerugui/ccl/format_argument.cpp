#include "ccl/format_argument.h"

#include <cstring>

#include "base/base.h"
#include "ccl/builtin_arguments.h"
#include "ccl/messages.h"
#include "ccl/number_text.h"

namespace {

constexpr int message_default = -9999;

}  // namespace

bool read_format_argument(int i, format_source& out) {
  ccl_value* v = builtin_argument_mut(i);
  if (!v) return false;
  if (v->type == ccl_type_char && v->dim1 > 0 && v->dim2 == 0 && v->value.p) {
    char* text = static_cast<char*>(v->value.p);
    const std::size_t capacity = static_cast<std::size_t>(v->dim1);
    const std::size_t length = strnlen(text, capacity);
    if (length == capacity) return false;
    out.text = decode_escapes(std::string(text, length));
    std::memcpy(text, out.text.c_str(), out.text.size() + 1);
    out.kind = 0;
    return true;
  }
  if (!is_scalar(v) || v->type != ccl_type_int) return false;
  const int number = v->value.i;
  if (number == status_prepared) {
    out.text = msg_buffer;
    out.kind = 2;
  } else {
    int level = 0;
    const int shown = number == message_default ? message_cancel : number;
    if (msg_count == 0) return false;
    const char* text = msg_text(shown, &level);
    if (!text || text == msg_fallback_text) return false;
    out.text = text;
    out.kind = level;
  }
  out.text = decode_escapes(out.text);
  return true;
}
