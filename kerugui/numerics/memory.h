// Memory blocks and row-pointer arrays shared by every subsystem.
//
// Counts and element sizes are 32-bit signed, as callers pass them; the byte count is
// formed in 64 bits and a request above 2^31 - 1 bytes, or with a negative count or
// size, is refused with null, which callers report as the out-of-memory message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

// Plain allocation of a byte count; the block or null. Released with mem_free.
void* rt_malloc(std::size_t bytes);

// A block of count x size bytes, not cleared; null when it cannot be had.
void* mem_alloc(std::int32_t count, std::int32_t size);
// The same, all zeros: the pages of a large block stay the system's until first written,
// where clearing them would take every one at once.
void* mem_alloc_cleared(std::int32_t count, std::int32_t size);

// Storage the system hands out already zeroed, for large tables that are made at start and
// mostly never written (a text area's line store and field maps, the definition file's
// permanent variables): clearing them by hand touched every one of their pages. A vector of
// it made at a size from empty holds zeros without writing them.
template <typename T>
struct zeroed_allocator {
  using value_type = T;
  zeroed_allocator() = default;
  template <typename U>
  explicit zeroed_allocator(const zeroed_allocator<U>&) {}
  T* allocate(std::size_t n) {
    if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  template <typename U>
  void construct(U*) {}  // value-initialized: zero already
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
  }
  bool operator==(const zeroed_allocator&) const = default;
};

// p resized to count x size bytes with its contents kept up to the smaller size; a null
// p allocates. On failure null is returned and p is untouched and still the caller's.
void* mem_realloc(void* p, std::int32_t count, std::int32_t size);

// Releases p (null is ignored) and returns null, so callers may write p = mem_free(p).
template <typename T>
T* mem_free(T* p) {
  std::free(const_cast<void*>(static_cast<const void*>(p)));
  return nullptr;
}

namespace numerics_detail {

// Byte count of count x size, or -1 when either is negative or the product exceeds the
// 32-bit block limit.
std::int64_t block_bytes(std::int64_t count, std::int64_t size);

// The pointer vector and the data block of a row-pointer matrix, taken in that order;
// false (and nothing kept) when either cannot be had or the sizes are refused.
bool take_matrix(std::int32_t rows, std::int32_t columns, std::int32_t element_size, void** vector, char** block);

// The three pieces of a three-dimensional array, taken in the order plane vector, cell
// vector, data block; false (and nothing kept) when one cannot be had.
bool take_array3d(std::int32_t planes, std::int32_t rows, std::int32_t columns, std::int32_t element_size,
                  void** plane_vector, void** cell_vector, char** block);

}  // namespace numerics_detail

// A rows x columns matrix: a vector of row pointers over one contiguous block, row i at
// i x columns x element_size bytes, so row 0 is also the whole matrix in row-major order.
// Rows and columns must be at least 1. Not cleared; null when memory cannot be had.
template <typename T>
T** alloc_matrix(std::int32_t rows, std::int32_t columns, std::int32_t element_size = sizeof(T)) {
  void* vector = nullptr;
  char* block = nullptr;
  if (!numerics_detail::take_matrix(rows, columns, element_size, &vector, &block)) return nullptr;
  T** m = static_cast<T**>(vector);
  const std::size_t stride = static_cast<std::size_t>(columns) * element_size;
  for (std::int32_t i = 0; i < rows; ++i) m[i] = reinterpret_cast<T*>(block + i * stride);
  return m;
}

// Releases a matrix made by alloc_matrix, block first; null is ignored. Returns null.
template <typename T>
T** free_matrix(T** m) {
  if (m) {
    mem_free(m[0]);
    mem_free(m);
  }
  return nullptr;
}

// Owns a matrix made by alloc_matrix and frees it on every way out of the scope; m is
// null when memory could not be had.
template <typename T>
struct owned_matrix {
  T** m;
  explicit owned_matrix(T** matrix) : m(matrix) {}
  ~owned_matrix() { free_matrix(m); }
  owned_matrix(const owned_matrix&) = delete;
  owned_matrix& operator=(const owned_matrix&) = delete;
};

// A vector of row pointers over the caller's contiguous block; released with mem_free,
// the block staying the caller's. Null when the vector cannot be had.
template <typename T>
T** matrix_rows_over(T* block, std::int32_t rows, std::int32_t columns, std::int32_t element_size = sizeof(T)) {
  if (numerics_detail::block_bytes(columns, element_size) < 0) return nullptr;
  T** m = static_cast<T**>(mem_alloc(rows, static_cast<std::int32_t>(sizeof(T*))));
  if (!m) return nullptr;
  const std::size_t stride = static_cast<std::size_t>(columns) * element_size;
  char* base = reinterpret_cast<char*>(block);
  for (std::int32_t i = 0; i < rows; ++i) m[i] = reinterpret_cast<T*>(base + i * stride);
  return m;
}

// planes x rows cells of columns elements each: a[i][j] is cell (i, j), beginning
// (i x rows + j) x columns x element_size bytes into one data block. Kept for the whole
// run by its user; null when memory cannot be had.
template <typename T>
T*** alloc_array3d(std::int32_t planes, std::int32_t rows, std::int32_t columns,
                   std::int32_t element_size = sizeof(T)) {
  void* plane_vector = nullptr;
  void* cell_vector = nullptr;
  char* block = nullptr;
  if (!numerics_detail::take_array3d(planes, rows, columns, element_size, &plane_vector, &cell_vector, &block))
    return nullptr;
  T*** a = static_cast<T***>(plane_vector);
  T** cells = static_cast<T**>(cell_vector);
  const std::size_t stride = static_cast<std::size_t>(columns) * element_size;
  for (std::int32_t i = 0; i < planes; ++i) {
    a[i] = cells + static_cast<std::size_t>(i) * rows;
    for (std::int32_t j = 0; j < rows; ++j)
      a[i][j] = reinterpret_cast<T*>(block + (static_cast<std::size_t>(i) * rows + j) * stride);
  }
  return a;
}
