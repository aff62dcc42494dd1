#include "ccl/app_variables.h"

ccl_app_variable ccl_app_variables[ccl_app_variable_count] = {};
ccl_app_data_reader ccl_app_data;

ccl_app_element ccl_app_element_at(int code, int a, int b) {
  if (ccl_app_data.element_at) return ccl_app_data.element_at(code, a, b);
  if (code < 0 || code >= ccl_app_variable_count) return nullptr;
  return {ccl_app_variables[code].address, ccl_app_variables[code].element_size};
}

void* ccl_app_address(int code, int a, int b) { return ccl_app_element_at(code, a, b).address; }

ccl_app_element ccl_computed_element(int n) { return ccl_app_data.computed ? ccl_app_data.computed(n) : nullptr; }

void* ccl_computed_variable(int n) { return ccl_computed_element(n).address; }

void* ccl_preference_address(int code, std::int32_t* kind) {
  return ccl_app_data.preference ? ccl_app_data.preference(code, kind) : nullptr;
}
