#include "base/base.h"
#include "ccl/amo_access.h"
#include "ccl/app_variables.h"
#include "ccl/argument_values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include "ccl/argument_choices.h"
#include "ccl/call_machinery.h"
#include "ccl/ccl_compiler.h"
#include "ccl/choice_lists.h"
#include "ccl/messages.h"
#include "ccl/pcode_eval.h"
#include "ccl/text_arguments.h"

namespace {

constexpr int status_char_argument = -22;
constexpr int status_double_low = -31;
constexpr int status_double_high = -32;

// A whole number beyond the int range is read as a real: what is wrong with it is its size,
// which the argument's own limit names when it has one, else the int range.
int refuse_real_for_int(const ccl_arg_descriptor* d, int type, double value) {
  const bool above = value > std::numeric_limits<std::int32_t>::max();
  if (!std::isfinite(value) || value != std::trunc(value) ||
      (!above && value >= std::numeric_limits<std::int32_t>::min()))
    return status_int_as_double;
  double limit = above ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
  const int own = d ? (above ? d->upper_limit : d->lower_limit) : 0;
  double given = 0.0;
  if (own != 0 && ccl_source_value(own, type, given)) limit = above ? std::min(limit, given) : std::max(limit, given);
  return ccl_refuse_with_limit(above ? status_above_limit : status_below_limit, std::trunc(limit));
}

}  // namespace

int ccl_store_argument(const ccl_arg_descriptor* d, const ccl_operand& x, ccl_value& v) {
  v.dim1 = 0;
  const ccl_number number = x.number();
  // A procedure that gives no value stands where a value is wanted: there is none to store.
  const std::optional<double> real = ccl_real_of(number);
  if (!real) return status_no_result;
  const int32_t* whole = std::get_if<int32_t>(&number);
  int type = d ? d->value_type & 3 : (whole ? ccl_type_int : ccl_type_double);
  v.type = static_cast<int16_t>(type);
  const double as_double = *real;
  double limit = 0.0;
  if (type == ccl_type_double) {
    v.value.d = as_double;
    if (!d) return 0;
    if (d->upper_limit != 0) {
      if (!ccl_source_value(d->upper_limit, ccl_type_double, limit)) return status_preference_text;
      if (as_double > limit) return ccl_refuse_with_limit(status_double_high, limit);
    }
    if (d->lower_limit != 0) {
      if (!ccl_source_value(d->lower_limit, ccl_type_double, limit)) return status_preference_text;
      if (as_double < limit) return ccl_refuse_with_limit(status_double_low, limit);
    }
    return 0;
  }
  if (type == ccl_type_char) {
    if (!whole || *whole < 0 || *whole > 255) return status_char_argument;
    v.value = {};
    v.value.c = static_cast<unsigned char>(*whole);
  } else {
    if (!whole) return refuse_real_for_int(d, type, as_double);
    v.value = {};
    v.value.i = *whole;
  }
  if (!d) return 0;
  const double value = type == ccl_type_char ? v.value.c : v.value.i;
  if (d->upper_limit != 0) {
    if (!ccl_source_value(d->upper_limit, type, limit)) return status_preference_text;
    if (value > std::trunc(limit)) return ccl_refuse_with_limit(status_above_limit, std::trunc(limit));
  }
  if (d->lower_limit != 0) {
    if (!ccl_source_value(d->lower_limit, type, limit)) return status_preference_text;
    if (value < std::trunc(limit)) return ccl_refuse_with_limit(status_below_limit, std::trunc(limit));
  }
  return 0;
}

namespace {

// The first element of an application variable, when the type the code gives it has the
// element's size: a wider type would read or write past the value.
unsigned char* app_storage(int index, int type) {
  ccl_app_element element;
  if (index >= computed_variable_base) {
    element = ccl_computed_element(index - computed_variable_base);
  } else if (index < ccl_app_variable_count) {
    const ccl_app_variable& row = ccl_app_variables[index];
    element = row.address ? ccl_app_element(row.address, row.element_size) : ccl_app_element_at(index, 0, 0);
  }
  return element.size == ccl_element_size(type) ? static_cast<unsigned char*>(element.address) : nullptr;
}

}  // namespace

unsigned char* ccl_reference_storage(int& kind, int& app_index, const unsigned char** end) {
  kind = *ccl_pc++;
  app_index = -1;
  if (end) *end = nullptr;
  if (kind & ccl_var_application) {
    const int index = amo_get_u16be(ccl_pc);
    ccl_pc += 2;
    app_index = index;
    return app_storage(index, kind & 3);
  }
  if (kind & ccl_var_permanent) {
    const int index = amo_get_u16be(ccl_pc);
    ccl_pc += 2;
    if (index >= static_cast<int>(ccl_variables.size())) return nullptr;
    if (end) *end = ccl_variable_end(index);
    return ccl_variables[index];
  }
  const int index = ccl_frame_base + *ccl_pc++;
  if (index >= ccl_local_slot_count) return nullptr;
  if (end) *end = ccl_local_end(index);
  return ccl_locals[index];
}

int ccl_read_reference_argument(const ccl_arg_descriptor* d, char* buffer, ccl_value& v, unsigned char*& scalar,
                                bool& text_in_buffer) {
  ++ccl_pc;
  scalar = nullptr;
  text_in_buffer = false;
  const char* text = nullptr;
  if (*ccl_pc == ccl_pc_text_kind) {
    ++ccl_pc;
    const int length = amo_get_u16be(ccl_pc);
    const int preference = amo_get_u16be(ccl_pc + 2);
    ccl_pc += 4;
    v.type = ccl_type_char;
    v.dim2 = 0;
    if (length > 0) {
      if (!ccl_inline_text_fits(ccl_pc, length)) return ccl_status_bad_code;
      v.value.p = const_cast<unsigned char*>(ccl_pc);
      v.dim1 = static_cast<int16_t>(length);
      text = reinterpret_cast<const char*>(ccl_pc);
      ccl_pc += length;
    } else {
      int32_t kind = 0;
      const char* value = static_cast<const char*>(ccl_preference_address(preference, &kind));
      if (!value || kind != pref_kind_text) return status_preference_text;
      std::snprintf(buffer, ccl_string_buffer_size, "%s", value);
      v.value.p = buffer;
      v.dim1 = static_cast<int16_t>(std::strlen(buffer) + 1);
      text = buffer;
      text_in_buffer = true;
    }
  } else {
    int kind = 0;
    int app_index = -1;
    const unsigned char* end = nullptr;
    unsigned char* storage = ccl_reference_storage(kind, app_index, &end);
    if (!storage) return -4;
    v.type = static_cast<int16_t>(kind & 3);
    if (!(kind & ccl_var_subscripted)) {
      if (!ccl_fits(storage, ccl_element_size(v.type), end)) return -4;
      if (v.type == ccl_type_double) std::memcpy(&v.value.d, storage, 8);
      else if (v.type == ccl_type_char) v.value.i = *storage;
      else std::memcpy(&v.value.i, storage, 4);
      scalar = storage;
      return 0;
    }
    if (app_index >= 0 && app_index < ccl_app_variable_count) {
      v.value.p = storage;
      v.dim1 = ccl_app_variables[app_index].dim1;
      v.dim2 = ccl_app_variables[app_index].dim2;
    } else {
      if (!ccl_fits(storage, 4, end)) return -4;
      const int dim1 = amo_get_u16be(storage);
      const int dim2 = amo_get_u16be(storage + 2);
      if (dim1 == ccl_alias_header && dim2 < ccl_app_variable_count) {
        v.value.p = app_storage(dim2, v.type);
        if (!v.value.p) return -4;
        v.dim1 = ccl_app_variables[dim2].dim1;
        v.dim2 = ccl_app_variables[dim2].dim2;
      } else {
        // The header may claim more than the variable holds; a text must end inside it.
        const long elements = long{dim1} * (dim2 > 0 ? dim2 : 1);
        if (!ccl_fits(storage + 4, elements * ccl_element_size(v.type), end)) return -4;
        if (v.type == ccl_type_char && end && !std::memchr(storage + 4, 0, end - (storage + 4))) return -4;
        v.value.p = storage + 4;
        v.dim1 = static_cast<int16_t>(dim1);
        v.dim2 = static_cast<int16_t>(dim2);
      }
    }
    if (v.type != ccl_type_char) return 0;
    text = static_cast<const char*>(v.value.p);
  }
  if (d && (d->choice_source & 0xE000) == 0x2000) {
    const std::string copy = text;
    text_in_buffer = true;
    return ccl_match_text_argument(d, copy.c_str(), buffer, v);
  }
  return ccl_text_limits(d, text);
}

int ccl_match_text_argument(const ccl_arg_descriptor* d, const char* text, char* buffer, ccl_value& v) {
  std::snprintf(ccl_field_buffer.data(), ccl_field_buffer.size(), "%s", text);
  const int status = ccl_load_descriptor_list(d);
  if (status != 0) return status;
  return ccl_convert_text_argument(d, buffer, v);
}
