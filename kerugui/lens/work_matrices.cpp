#include <cstdint>

#include "base/base.h"
#include "lens/lens_constants.h"
#include "lens/lens_items.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "numerics/memory.h"

double** work_matrices[work_matrix_count] = {};
std::int32_t work_matrix_sizes[work_matrix_count] = {};

namespace {

// Keeps the item's dimensions equal to what the matrix really holds.
void record_matrix(int k, double** m, int size) {
  work_matrices[k] = m;
  work_matrix_sizes[k] = m ? size : 0;
  ccl_app_variable& row = ccl_app_variables[item_work_matrix_0 + k];
  row.dim1 = row.dim2 = static_cast<std::int16_t>(work_matrix_sizes[k]);
}

// Sizes outside 1 .. largest_work_matrix cannot be allocated (or addressed by the
// command language's 16-bit dimensions).
double** new_matrix(int m) {
  if (m < 1 || m > largest_work_matrix) return nullptr;
  return alloc_matrix<double>(m, m);
}

}  // namespace

int alloc_work_matrices() {
  for (int k = 0; k < work_matrix_count; ++k) {
    free_matrix(work_matrices[k]);
    record_matrix(k, nullptr, 0);
    const int m = pref_int(pref_matrix_sizes, k);
    double** made = new_matrix(m);
    if (!made) {
      set_pref_int_plain(pref_matrix_sizes, m / 2, k);
      write_preferences(ini_file_path.c_str());
      return status_prepared;
    }
    record_matrix(k, made, m);
  }
  return 0;
}

int resize_work_matrix(int k, int m) {
  if (k < 0 || k >= work_matrix_count) return status_prepared;
  if (work_matrices[k] && m == work_matrix_sizes[k]) return 0;
  double** made = new_matrix(m);
  if (!made) {
    // The old matrix stays in place with the dimensions it really has.
    sink::msg_format(msg_work_matrix_failed, {m, m});
    return status_prepared;
  }
  free_matrix(work_matrices[k]);
  record_matrix(k, made, m);
  return 0;
}
