// The linear solvers at the sizes of the optimizer's damped least-squares problems: tens to
// a few hundred operands (rows) over up to about a hundred variables (columns).
#include "numerics/numerics.h"

#include <benchmark/benchmark.h>

namespace {

double** random_matrix(int rows, int cols) {
  double** m = alloc_matrix<double>(rows, cols, sizeof(double));
  rand_next(99);
  for (int k = 0; k < rows * cols; ++k) m[0][k] = rand_uniform(0) - 0.5;
  // A strong diagonal keeps the square systems far from singular.
  for (int i = 0; i < rows && i < cols; ++i) m[i][i] += cols;
  return m;
}

void BM_lu_decompose_solve(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double** a = random_matrix(n, n);
  double* b = static_cast<double*>(mem_alloc(n, sizeof(double)));
  double* x = static_cast<double*>(mem_alloc(n, sizeof(double)));
  for (int i = 0; i < n; ++i) b[i] = 1.0;
  for (auto _ : state) {
    lu_decompose(a, n, 1);
    lu_solve(b, x);
    benchmark::DoNotOptimize(x);
  }
  mem_free(b);
  mem_free(x);
  free_matrix(a);
  solver_free();
}

void BM_svd_decompose_solve(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  double** a = random_matrix(m, n);
  double* b = static_cast<double*>(mem_alloc(m, sizeof(double)));
  double* x = static_cast<double*>(mem_alloc(n, sizeof(double)));
  for (int i = 0; i < m; ++i) b[i] = 1.0;
  for (auto _ : state) {
    svd_decompose(a, m, n, 1);
    benchmark::DoNotOptimize(svd_solve(0.0, b, x));
  }
  mem_free(b);
  mem_free(x);
  free_matrix(a);
  solver_free();
}

BENCHMARK(BM_lu_decompose_solve)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_svd_decompose_solve)
    ->Args({40, 20})
    ->Args({100, 50})
    ->Args({300, 50})
    ->Args({300, 100})
    ->Args({400, 200})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
