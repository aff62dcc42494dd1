#include "solver_workspace.h"

#include "numerics/numerics.h"

namespace solver {

Workspace ws;

void forget_factors() {
  ws.factor = Factor::none;
  ws.factor_n = 0;
  ws.svd_n = 0;
}

bool grow_vectors(int n) {
  if (n <= ws.vector_capacity) return true;
  ws.scale = mem_free(ws.scale);
  ws.pivot = mem_free(ws.pivot);
  ws.vector_capacity = 0;
  ws.scale = static_cast<double*>(mem_alloc(n, sizeof(double)));
  ws.pivot = static_cast<std::int32_t*>(mem_alloc(n, sizeof(std::int32_t)));
  if (!ws.scale || !ws.pivot) {
    ws.scale = mem_free(ws.scale);
    ws.pivot = mem_free(ws.pivot);
    return false;
  }
  ws.vector_capacity = n;
  return true;
}

bool grow_copy(int rows, int cols) {
  if (rows <= ws.copy_rows && cols <= ws.copy_cols) return true;
  const int r = rows > ws.copy_rows ? rows : ws.copy_rows;
  const int c = cols > ws.copy_cols ? cols : ws.copy_cols;
  ws.copy = free_matrix(ws.copy);
  ws.copy_rows = ws.copy_cols = 0;
  ws.copy = alloc_matrix<double>(r, c, sizeof(double));
  if (!ws.copy) return false;
  ws.copy_rows = r;
  ws.copy_cols = c;
  return true;
}

bool grow_svd(int n) {
  if (n <= ws.svd_capacity) return true;
  ws.w = mem_free(ws.w);
  ws.work = mem_free(ws.work);
  ws.v = free_matrix(ws.v);
  ws.svd_capacity = 0;
  ws.w = static_cast<double*>(mem_alloc(n, sizeof(double)));
  ws.work = static_cast<double*>(mem_alloc(n, sizeof(double)));
  ws.v = alloc_matrix<double>(n, n, sizeof(double));
  if (!ws.w || !ws.work || !ws.v) {
    ws.w = mem_free(ws.w);
    ws.work = mem_free(ws.work);
    ws.v = free_matrix(ws.v);
    return false;
  }
  ws.svd_capacity = n;
  return true;
}

}  // namespace solver

void solver_free() {
  using solver::ws;
  ws.scale = mem_free(ws.scale);
  ws.pivot = mem_free(ws.pivot);
  ws.copy = free_matrix(ws.copy);
  ws.w = mem_free(ws.w);
  ws.work = mem_free(ws.work);
  ws.v = free_matrix(ws.v);
  ws = solver::Workspace{};
}
