#include "numerics/numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// A row-pointer matrix filled from rows of values, freed with the fixture.
class Matrices : public ::testing::Test {
 protected:
  void SetUp() override { numerics_reset(); }
  void TearDown() override {
    for (double** m : made_) free_matrix(m);
    numerics_reset();
  }
  double** make(int rows, int cols, std::initializer_list<double> values = {}) {
    double** m = alloc_matrix<double>(rows, cols, sizeof(double));
    made_.push_back(m);
    int k = 0;
    for (const double v : values) m[0][k++] = v;
    return m;
  }

 private:
  std::vector<double**> made_;
};

using Products = Matrices;

TEST_F(Products, AgreeWithHandComputedResults) {
  double** A = make(2, 3, {1, 2, 3, 4, 5, 6});
  double** B = make(3, 2, {7, 8, 9, 10, 11, 12});
  double** C = make(2, 2);
  mat_mul(A, B, C, 2, 3, 2);
  EXPECT_DOUBLE_EQ(C[0][0], 58);
  EXPECT_DOUBLE_EQ(C[0][1], 64);
  EXPECT_DOUBLE_EQ(C[1][0], 139);
  EXPECT_DOUBLE_EQ(C[1][1], 154);

  const double x[3] = {1, 0, -1};
  double y[3] = {};
  mat_vec_mul(A, x, y, 2, 3);
  EXPECT_DOUBLE_EQ(y[0], -2);
  EXPECT_DOUBLE_EQ(y[1], -2);
  const double z[2] = {1, 1};
  mat_t_vec_mul(A, z, y, 2, 3);
  EXPECT_DOUBLE_EQ(y[0], 5);
  EXPECT_DOUBLE_EQ(y[1], 7);
  EXPECT_DOUBLE_EQ(y[2], 9);

  double** AtA = make(3, 3);
  mat_t_mat(A, AtA, 2, 3);
  EXPECT_DOUBLE_EQ(AtA[0][2], 1 * 3 + 4 * 6);
  EXPECT_DOUBLE_EQ(AtA[2][0], AtA[0][2]);
  double** AAt = make(2, 2);
  mat_mat_t(A, AAt, 2, 3);
  EXPECT_DOUBLE_EQ(AAt[0][1], 1 * 4 + 2 * 5 + 3 * 6);
  EXPECT_DOUBLE_EQ(AAt[1][0], AAt[0][1]);

  double** copy = make(2, 3);
  mat_copy(A, copy, 2, 3);
  EXPECT_DOUBLE_EQ(copy[1][2], 6);
  EXPECT_DOUBLE_EQ(vec_dot(x, x, 3), 2);
  EXPECT_DOUBLE_EQ(vec_dot(x, x, 0), 0);
}

using Lu = Matrices;

TEST_F(Lu, PermutationMatrixNeedsTheRowSwap) {
  double** A = make(2, 2, {0, 1, 1, 0});
  ASSERT_EQ(lu_decompose(A, 2, 1), 0);
  EXPECT_EQ(A[0][0], 0.0) << "keep = 1 leaves the caller's matrix alone";
  const double b[2] = {3, 5};
  double x[2];
  lu_solve(b, x);
  EXPECT_DOUBLE_EQ(x[0], 5);
  EXPECT_DOUBLE_EQ(x[1], 3);

  // In place the rows are exchanged by content: the row pointers stay where the
  // allocator put them, so the matrix can still be freed.
  double* const row0 = A[0];
  ASSERT_EQ(lu_decompose(A, 2, 0), 0);
  EXPECT_EQ(A[0], row0);
  EXPECT_EQ(A[0][0], 1.0);
  lu_solve(b, x);
  EXPECT_DOUBLE_EQ(x[0], 5);
  EXPECT_DOUBLE_EQ(x[1], 3);
}

struct SingularCase {
  const char* name;
  int n;
  std::vector<double> values;
};

TEST_F(Lu, SingularMatricesAreRefusedAndLeaveNoFactors) {
  const SingularCase cases[] = {
      {"zero row", 2, {1, 2, 0, 0}},
      {"dependent rows", 2, {1, 2, 2, 4}},
      {"zero column", 3, {1, 0, 2, 3, 0, 4, 5, 0, 6}},
  };
  for (const auto& c : cases) {
    double** A = make(c.n, c.n);
    std::copy(c.values.begin(), c.values.end(), A[0]);
    EXPECT_EQ(lu_decompose(A, c.n, 1), 1) << c.name;
    double x[3] = {7, 7, 7};
    const double b[3] = {1, 1, 1};
    lu_solve(b, x);
    EXPECT_EQ(x[0], 7) << c.name << ": no solve after a failed decomposition";
  }
  EXPECT_EQ(lu_decompose(make(1, 1), 0, 1), 1);
}

TEST_F(Lu, InPlaceFactorsSolveAndInvert) {
  // The inverse is checked through A A^-1 = I.
  double** A = make(3, 3, {4, -2, 1, -2, 4, -2, 1, -2, 4});
  double** original = make(3, 3);
  mat_copy(A, original, 3, 3);
  ASSERT_EQ(lu_decompose(A, 3, 0), 0);
  EXPECT_NE(A[1][0], original[1][0]) << "keep = 0 factors the caller's matrix";
  double** inverse = make(3, 3);
  lu_invert(inverse);
  double** product = make(3, 3);
  mat_mul(original, inverse, product, 3, 3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(product[i][j], i == j ? 1.0 : 0.0, 1e-14);
  // b and x may be one vector.
  double bx[3] = {3, 0, 3};
  lu_solve(bx, bx);
  EXPECT_NEAR(bx[0], 1, 1e-14);
  EXPECT_NEAR(bx[1], 1, 1e-14);
  EXPECT_NEAR(bx[2], 1, 1e-14);
}

using Svd = Matrices;

TEST_F(Svd, OverdeterminedSystemGivesTheNormalEquationSolution) {
  // Line fit through (0, 1), (1, 3), (2, 4): (A^T A) x = A^T b gives x = (7/6, 3/2).
  double** A = make(3, 2, {1, 0, 1, 1, 1, 2});
  ASSERT_EQ(svd_decompose(A, 3, 2, 1), 0);
  const double b[3] = {1, 3, 4};
  double x[2];
  svd_solve(0.0, b, x);
  EXPECT_NEAR(x[0], 7.0 / 6.0, 1e-13);
  EXPECT_NEAR(x[1], 1.5, 1e-13);
}

TEST_F(Svd, UnderdeterminedSystemGivesTheMinimumNormSolution) {
  // x = A^T (A A^T)^-1 b: A A^T = [[2, 1], [1, 2]], b = (1, 2) -> x = (0, 1, 1) / 1.
  double** A = make(2, 3, {1, 1, 0, 0, 1, 1});
  ASSERT_EQ(svd_decompose(A, 2, 3, 1), 0);
  const double b[2] = {1, 2};
  double x[3];
  svd_solve(0.0, b, x);
  EXPECT_NEAR(x[0], 0.0, 1e-13);
  EXPECT_NEAR(x[1], 1.0, 1e-13);
  EXPECT_NEAR(x[2], 1.0, 1e-13);
}

TEST_F(Svd, DefaultThresholdDropsValuesBelowAMillionthOfTheLargest) {
  double** A = make(2, 2, {10, 0, 0, 1e-8});
  ASSERT_EQ(svd_decompose(A, 2, 2, 1), 0);
  const double b[2] = {10, 1};
  double x[2];
  EXPECT_EQ(svd_solve(0.0, b, x), 10.0);
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  EXPECT_EQ(x[1], 0.0);
  // An explicit threshold below both lets the small value take part and be returned.
  EXPECT_EQ(svd_solve(1e-9, b, x), 1e-8);
  EXPECT_NEAR(x[1], 1e8, 1e-6);
}

TEST_F(Svd, DefaultThresholdLiesAtAMillionthOfTheLargest) {
  // Values just either side of 1e-6 x 10 = 1e-5 pin the factor of the default.
  const struct {
    double small;
    double smallest_used;
  } cases[] = {{2e-5, 2e-5}, {5e-6, 10.0}};
  for (const auto& c : cases) {
    double** A = make(2, 2, {10, 0, 0, c.small});
    ASSERT_EQ(svd_decompose(A, 2, 2, 1), 0);
    const double b[2] = {10, c.small};
    double x[2];
    EXPECT_EQ(svd_solve(0.0, b, x), c.smallest_used) << c.small;
    EXPECT_DOUBLE_EQ(x[0], 1.0) << c.small;
    EXPECT_DOUBLE_EQ(x[1], c.smallest_used == c.small ? 1.0 : 0.0) << c.small;
  }
}

TEST_F(Svd, ReconstructsARandomMatrixWithOrthogonalFactors) {
  const int m = 7, n = 5;
  double** A = make(m, n);
  rand_next(12345);
  for (int k = 0; k < m * n; ++k) A[0][k] = rand_uniform(0) - 0.5;
  double** U = make(m, n);
  mat_copy(A, U, m, n);
  ASSERT_EQ(svd_decompose(U, m, n, 0), 0);
  // U diag(w) V^T = A is checked through solves of A x = A e_j, which must give e_j.
  for (int j = 0; j < n; ++j) {
    double b[m];
    for (int i = 0; i < m; ++i) b[i] = A[i][j];
    double x[n];
    svd_solve(0.0, b, x);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], i == j ? 1.0 : 0.0, 1e-12);
  }
  double** UtU = make(n, n);
  mat_t_mat(U, UtU, m, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) EXPECT_NEAR(UtU[i][j], i == j ? 1.0 : 0.0, 1e-13);
}

TEST_F(Svd, LaterLuDecompositionRetiresIt) {
  double** A = make(2, 2, {2, 0, 0, 3});
  ASSERT_EQ(svd_decompose(A, 2, 2, 1), 0);
  ASSERT_EQ(lu_decompose(A, 2, 1), 0);
  const double b[2] = {1, 1};
  double x[2] = {-5, -5};
  EXPECT_EQ(svd_solve(0.0, b, x), 0.0);
  EXPECT_EQ(x[0], -5);
  solver_free();
  lu_solve(b, x);
  EXPECT_EQ(x[0], -5) << "nothing is current after solver_free";
  EXPECT_EQ(svd_decompose(A, 0, 2, 1), 1);
}

TEST_F(Matrices, CholeskySolvesASymmetricPositiveDefiniteSystem) {
  double** A = make(3, 3, {4, 12, -16, 12, 37, -43, -16, -43, 98});
  ASSERT_EQ(cholesky_decompose(A, 3, 1), 0);
  // A (1, 2, 3) = (-20, -43, 192).
  const double b[3] = {-20, -43, 192};
  double x[3];
  cholesky_solve(b, x);
  EXPECT_NEAR(x[0], 1, 1e-12);
  EXPECT_NEAR(x[1], 2, 1e-12);
  EXPECT_NEAR(x[2], 3, 1e-12);
  double** indefinite = make(2, 2, {1, 2, 2, 1});
  EXPECT_EQ(cholesky_decompose(indefinite, 2, 1), 1);
}

}  // namespace
