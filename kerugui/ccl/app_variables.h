// Application variables of the command language: one row per item code, with the address of
// the value (or none, when the owner of the values resolves it) and its dimensions. The
// language owns the table and the reader; the subsystem that owns the values (the lens
// database) lays out the rows and installs the reader at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr int ccl_app_variable_count = 368;
constexpr int computed_variable_base = 4096;

// The rows the language itself reads and writes.
constexpr int item_ccl_compile_options = 14;
constexpr int item_ccl_hook_procedure = 15;
constexpr int item_script_value_first = 60;
constexpr int item_script_value_last = 65;
constexpr int item_script_text_first = 66;
constexpr int item_script_text_last = 68;
constexpr int item_input_answer_length = 69;
constexpr int item_ccl_hook_status = 70;
constexpr int item_input_prompt = 71;
constexpr int item_ccl_dialog_once = 73;

// Kinds of a preference value, as argument defaults name them.
enum pref_kind : std::uint8_t { pref_kind_int = 1, pref_kind_real = 2, pref_kind_byte = 3, pref_kind_text = 4 };

struct ccl_app_variable {
  void* address;              // null: resolved by the reader
  std::int16_t dim1;          // 0 scalar; element count or text capacity
  std::int16_t dim2;          // 0 one-dimensional
  std::int16_t dim1_kind;     // how the owner sets dim1
  std::int16_t dim2_kind;     // how the owner sets dim2
  std::int16_t element_size;  // bytes of one element at address (0 without one)
};

extern ccl_app_variable ccl_app_variables[ccl_app_variable_count];

// One element of an application variable: where it lies and its size in bytes, so that the
// command language reads and writes it only with a type of that size.
struct ccl_app_element {
  void* address = nullptr;
  int size = 0;
  ccl_app_element() = default;
  ccl_app_element(std::nullptr_t) {}
  ccl_app_element(void* p, int bytes) : address(p), size(p ? bytes : 0) {}
  template <class T>
  requires(!std::is_void_v<T>) ccl_app_element(T* p) : ccl_app_element(p, static_cast<int>(sizeof(T))) {}
};

// Points a row at a value of its owner, with the value's size.
template <class T>
void bind_app_variable(int code, T* address) {
  ccl_app_variables[code].address = address;
  ccl_app_variables[code].element_size = static_cast<std::int16_t>(sizeof(T));
}

// What the owner of the values answers: the elements of rows without a fixed address (and
// subscripted ones), the computed variables, the preferences with their kind, and the
// text-output switch that some printing commands override while they run.
struct ccl_app_data_reader {
  ccl_app_element (*element_at)(int code, int a, int b) = nullptr;
  ccl_app_element (*computed)(int n) = nullptr;
  void* (*preference)(int code, std::int32_t* kind) = nullptr;
  bool (*output_text_on)() = nullptr;
  void (*set_output_text)(bool on) = nullptr;
};
extern ccl_app_data_reader ccl_app_data;

// Without a reader, a row is its fixed address and there are no computed variables or
// preferences.
ccl_app_element ccl_app_element_at(int code, int a, int b);
void* ccl_app_address(int code, int a, int b);
ccl_app_element ccl_computed_element(int n);
void* ccl_computed_variable(int n);
void* ccl_preference_address(int code, std::int32_t* kind);
