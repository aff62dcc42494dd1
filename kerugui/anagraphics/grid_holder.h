// An n x n grid of doubles from the numerics allocator, freed on every way out of the
// window that samples into it. `grid` is null when memory could not be had.
#pragma once

#include "numerics/memory.h"

struct grid_holder {
  double** grid;
  explicit grid_holder(int n) : grid(alloc_matrix<double>(n, n)) {}
  ~grid_holder() { free_matrix(grid); }
  grid_holder(const grid_holder&) = delete;
  grid_holder& operator=(const grid_holder&) = delete;
};
