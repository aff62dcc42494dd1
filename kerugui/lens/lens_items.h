// Application variables of the command language: one row per item code, with the
// address of the value (or none, when lens_item_address resolves it) and its dimensions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr int lens_item_count = 368;
constexpr int computed_variable_base = 4096;

struct ccl_app_variable {
  void* address;               // null: resolved by lens_item_address
  std::int16_t dim1;           // 0 scalar; element count or text capacity
  std::int16_t dim2;           // 0 one-dimensional
  std::int16_t dim1_kind;      // how update_item_dimensions sets dim1
  std::int16_t dim2_kind;      // how update_item_dimensions sets dim2
  std::int16_t element_size;   // bytes of one element at address (0 without one)
};

extern ccl_app_variable ccl_app_variables[lens_item_count];

// Holders of computed values; valid until the next call.
extern std::int32_t item_int_holder;
extern double item_double_holder;
extern char item_text_holder[260];

// One element of an application variable: where it lies and its size in bytes, so that the
// command language reads and writes it only with a type of that size.
struct lens_item_element {
  void* address = nullptr;
  int size = 0;
  lens_item_element() = default;
  lens_item_element(std::nullptr_t) {}
  lens_item_element(void* p, int bytes) : address(p), size(p ? bytes : 0) {}
  template <class T>
    requires(!std::is_void_v<T>)
  lens_item_element(T* p) : lens_item_element(p, static_cast<int>(sizeof(T))) {}
};

// Points a row at a value of its owner, with the value's size.
template <class T>
void bind_app_variable(int code, T* address) {
  ccl_app_variables[code].address = address;
  ccl_app_variables[code].element_size = static_cast<std::int16_t>(sizeof(T));
}

lens_item_element lens_item_element_at(int code, int a, int b);
lens_item_element ccl_computed_element(int n);
// The addresses alone, for callers that know the item's type.
void* lens_item_address(int code, int a, int b);
void* ccl_computed_variable(int n);
void update_item_dimensions();
int update_variable_item_dimensions();

// Lays out the fixed rows (storage, dimensions and dimension kinds); run once at start-up
// before register_lens_globals, and by tests.
void init_item_table();
