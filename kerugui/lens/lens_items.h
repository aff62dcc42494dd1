// Application variables of the command language: one row per item code, with the
// address of the value (or none, when lens_item_address resolves it) and its dimensions.
#pragma once

#include <cstdint>

constexpr int lens_item_count = 368;
constexpr int computed_variable_base = 4096;

struct ccl_app_variable {
  void* address;               // null: resolved by lens_item_address
  std::int16_t dim1;           // 0 scalar; element count or text capacity
  std::int16_t dim2;           // 0 one-dimensional
  std::int16_t dim1_kind;      // how update_item_dimensions sets dim1
  std::int16_t dim2_kind;      // how update_item_dimensions sets dim2
};

extern ccl_app_variable ccl_app_variables[lens_item_count];

// Holders of computed values; valid until the next call.
extern std::int32_t item_int_holder;
extern double item_double_holder;
extern char item_text_holder[260];

void* lens_item_address(int code, int a, int b);
void* ccl_computed_variable(int n);
void update_item_dimensions();
int update_variable_item_dimensions();

// Lays out the fixed rows (storage, dimensions and dimension kinds); run once at start-up
// before register_lens_globals, and by tests.
void init_item_table();
