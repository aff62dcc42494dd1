// Sorting by key: the keys stay where they are and an index array receives the order, by
// the numerical kit's heap sort of item indices.

#include <cstdint>
#include <cstring>
#include <vector>

#include "ccl/builtin_arguments.h"
#include "ccl/call_machinery.h"
#include "ccl/general_builtins.h"
#include "numerics/numerics.h"

namespace {

constexpr int status_sort = -184;
constexpr int slot_sort = 38;

// The keys of the running sort, for the kit's comparison of two item indices.
const ccl_value* sort_keys = nullptr;

template <typename T>
int compare_values(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int compare_keys(std::int16_t a, std::int16_t b) {
  const ccl_value& k = *sort_keys;
  switch (k.type) {
    case ccl_type_double: {
      const double* d = static_cast<const double*>(k.value.p);
      return compare_values(d[a], d[b]);
    }
    case ccl_type_int: {
      const std::int32_t* n = static_cast<const std::int32_t*>(k.value.p);
      return compare_values(n[a], n[b]);
    }
    default: {
      const char* c = static_cast<const char*>(k.value.p);
      if (k.dim2 == 0) return compare_values(static_cast<signed char>(c[a]), static_cast<signed char>(c[b]));
      const std::size_t width = static_cast<std::size_t>(k.dim2);
      return std::strncmp(c + a * width, c + b * width, width);
    }
  }
}

int sort_builtin() {
  const ccl_value* index = builtin_argument(0);
  const ccl_value* keys = builtin_argument(1);
  const ccl_value* count = builtin_argument(2);
  if (!keys || keys->dim1 <= 0 || !keys->value.p || keys->type == ccl_type_none) return status_sort;
  const int total = keys->dim1;
  if (total < 2 || (keys->dim2 > 0 && keys->type != ccl_type_char)) return status_sort;
  int n = total;
  if (count && typed_in_call(count) && argument_int(2) != 0) {
    n = argument_int(2);
    if (n < 2 || n > total) return status_sort;
  }
  if (!index || index->type != ccl_type_int || index->dim1 <= 0 || !index->value.p ||
      element_count(index) < static_cast<std::size_t>(n)) {
    return status_sort;
  }
  std::vector<std::int16_t> items(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) items[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k);
  sort_keys = keys;
  heap_sort_indices(&compare_keys, items.data(), n);
  sort_keys = nullptr;
  std::int32_t* out = static_cast<std::int32_t*>(index->value.p);
  for (int k = 0; k < n; ++k) out[k] = items[static_cast<std::size_t>(k)];
  return 0;
}

}  // namespace

void register_sort_builtins() { ccl_builtin_table[slot_sort] = &sort_builtin; }
