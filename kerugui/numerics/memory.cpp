#include "numerics/memory.h"

#include <limits>

namespace {

constexpr std::int64_t block_limit = std::numeric_limits<std::int32_t>::max();

// malloc(0) may legitimately return null, which callers would take for exhaustion.
std::size_t at_least_one(std::int64_t bytes) { return bytes > 0 ? static_cast<std::size_t>(bytes) : 1; }

}  // namespace

namespace numerics_detail {

std::int64_t block_bytes(std::int64_t count, std::int64_t size) {
  if (count < 0 || size < 0) return -1;
  if (size != 0 && count > block_limit / size) return -1;
  return count * size;
}

bool take_matrix(std::int32_t rows, std::int32_t columns, std::int32_t element_size, void** vector, char** block) {
  if (rows < 1 || columns < 1 || element_size < 1) return false;
  const std::int64_t row_bytes = block_bytes(columns, element_size);
  if (row_bytes < 0 || block_bytes(rows, row_bytes) < 0) return false;
  void* v = mem_alloc(rows, static_cast<std::int32_t>(sizeof(void*)));
  if (!v) return false;
  void* b = mem_alloc(rows, static_cast<std::int32_t>(row_bytes));
  if (!b) {
    mem_free(v);
    return false;
  }
  *vector = v;
  *block = static_cast<char*>(b);
  return true;
}

bool take_array3d(std::int32_t planes, std::int32_t rows, std::int32_t columns, std::int32_t element_size,
                  void** plane_vector, void** cell_vector, char** block) {
  if (planes < 1 || rows < 1 || columns < 1 || element_size < 1) return false;
  const std::int64_t cells = block_bytes(planes, rows);
  const std::int64_t cell_bytes = block_bytes(columns, element_size);
  if (cells < 0 || cell_bytes < 0 || block_bytes(cells, cell_bytes) < 0) return false;
  const auto pointer_size = static_cast<std::int32_t>(sizeof(void*));
  void* p = mem_alloc(planes, pointer_size);
  if (!p) return false;
  void* c = mem_alloc(static_cast<std::int32_t>(cells), pointer_size);
  if (!c) {
    mem_free(p);
    return false;
  }
  void* b = mem_alloc(static_cast<std::int32_t>(cells), static_cast<std::int32_t>(cell_bytes));
  if (!b) {
    mem_free(c);
    mem_free(p);
    return false;
  }
  *plane_vector = p;
  *cell_vector = c;
  *block = static_cast<char*>(b);
  return true;
}

}  // namespace numerics_detail

void* rt_malloc(std::size_t bytes) { return std::malloc(bytes > 0 ? bytes : 1); }

void* mem_alloc(std::int32_t count, std::int32_t size) {
  const std::int64_t bytes = numerics_detail::block_bytes(count, size);
  if (bytes < 0) return nullptr;
  return std::malloc(at_least_one(bytes));
}

void* mem_alloc_cleared(std::int32_t count, std::int32_t size) {
  const std::int64_t bytes = numerics_detail::block_bytes(count, size);
  if (bytes < 0) return nullptr;
  return std::calloc(at_least_one(bytes), 1);
}

void* mem_realloc(void* p, std::int32_t count, std::int32_t size) {
  const std::int64_t bytes = numerics_detail::block_bytes(count, size);
  if (bytes < 0) return nullptr;
  // A zero size must not reach realloc, which would free p and return null.
  return std::realloc(p, at_least_one(bytes));
}
