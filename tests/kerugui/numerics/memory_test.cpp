#include "numerics/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>

namespace {

TEST(Memory, NullReleasesAreIgnoredAndReturnNull) {
  double* p = nullptr;
  EXPECT_EQ(mem_free(p), nullptr);
  double** m = nullptr;
  EXPECT_EQ(free_matrix(m), nullptr);
}

TEST(Memory, ReallocOfNullAllocatesAndResizeKeepsContents) {
  auto* p = static_cast<char*>(mem_realloc(nullptr, 4, 1));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "abcd", 4);
  p = static_cast<char*>(mem_realloc(p, 1000, 2));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
  p = mem_free(p);
  EXPECT_EQ(p, nullptr);
}

TEST(Memory, ZeroSizedRequestsStillGiveABlock) {
  void* a = mem_alloc(0, 8);
  EXPECT_NE(a, nullptr);
  a = mem_realloc(a, 0, 8);
  EXPECT_NE(a, nullptr);
  mem_free(a);
}

// Requests whose byte count does not fit the 32-bit block limit, or that are negative,
// are refused instead of wrapping around to a small block.
struct RefusedRequest {
  std::int32_t count;
  std::int32_t size;
};

void PrintTo(const RefusedRequest& r, std::ostream* os) { *os << r.count << "x" << r.size; }

class RefusedAllocation : public ::testing::TestWithParam<RefusedRequest> {};

TEST_P(RefusedAllocation, GivesNull) {
  const auto [count, size] = GetParam();
  EXPECT_EQ(mem_alloc(count, size), nullptr);
  char keep[] = "kept";
  auto* block = static_cast<char*>(mem_alloc(5, 1));
  std::memcpy(block, keep, 5);
  EXPECT_EQ(mem_realloc(block, count, size), nullptr);
  EXPECT_STREQ(block, "kept");
  mem_free(block);
}

INSTANTIATE_TEST_SUITE_P(Memory, RefusedAllocation,
                         ::testing::Values(RefusedRequest{65536, 65536},  // wraps to 0 in 32 bits
                                           RefusedRequest{1 << 30, 4}, RefusedRequest{-1, 8}, RefusedRequest{8, -1}));

TEST(Memory, MatrixWithOverflowingOrEmptyShapeIsRefused) {
  EXPECT_EQ(alloc_matrix<double>(65536, 65536, 8), nullptr);
  EXPECT_EQ(alloc_matrix<double>(0, 4), nullptr);
  EXPECT_EQ(alloc_matrix<double>(4, 0), nullptr);
  EXPECT_EQ((alloc_array3d<double>(1 << 16, 1 << 16, 4)), nullptr);
}

TEST(Memory, MatrixRowsAreContiguousInRowMajorOrder) {
  for (const std::int32_t rows : {1, 2, 7}) {
    double** m = alloc_matrix<double>(rows, 5, sizeof(double));
    ASSERT_NE(m, nullptr);
    for (std::int32_t i = 0; i < rows; ++i)
      for (std::int32_t j = 0; j < 5; ++j) m[i][j] = 10.0 * i + j;
    for (std::int32_t k = 0; k < rows * 5; ++k)
      EXPECT_EQ(m[0][k], 10.0 * (k / 5) + k % 5) << "rows " << rows << " element " << k;
    free_matrix(m);
  }
}

TEST(Memory, ByteMatrixRowsAreOneRowLengthApart) {
  char** names = alloc_matrix<char>(3, 256, 1);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names[2] - names[1], 256);
  EXPECT_EQ(names[1] - names[0], 256);
  free_matrix(names);
}

TEST(Memory, RowsOverCallerBlockPointIntoIt) {
  double block[12] = {};
  double** m = matrix_rows_over(block, 3, 4, sizeof(double));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m[0], block);
  EXPECT_EQ(m[2], block + 8);
  m[1][3] = 7.0;
  EXPECT_EQ(block[7], 7.0);
  mem_free(m);
}

TEST(Memory, Array3dCellsLieInOneDataBlock) {
  const std::int32_t planes = 5;
  double*** a = alloc_array3d<double>(planes, 3, 4, 8);
  ASSERT_NE(a, nullptr);
  double* data = a[0][0];
  for (std::int32_t i = 0; i < planes; ++i)
    for (std::int32_t j = 0; j < 3; ++j) EXPECT_EQ(a[i][j], data + (i * 3 + j) * 4);
  a[planes - 1][2][3] = 1.5;
  EXPECT_EQ(data[planes * 12 - 1], 1.5);
  mem_free(a[0][0]);
  mem_free(a[0]);
  mem_free(a);
}

}  // namespace
