// The lens database's side of the command language's application variables: the rows'
// storage and layout, and the elements of rows without a fixed address.
#pragma once

#include <cstdint>

#include "ccl/ccl.h"

// Holders of computed values; valid until the next call.
extern std::int32_t item_int_holder;
extern double item_double_holder;
extern char item_text_holder[260];

ccl_app_element lens_item_element_at(int code, int a, int b);
ccl_app_element lens_computed_element(int n);
// The address alone, for callers that know the item's type.
void* lens_item_address(int code, int a, int b);
void update_item_dimensions();
int update_variable_item_dimensions();

// Lays out the fixed rows (storage, dimensions and dimension kinds) and installs the lens
// database as the command language's reader of them; run once at start-up before
// register_lens_globals, and by tests.
void init_item_table();
