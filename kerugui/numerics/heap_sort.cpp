#include "numerics/numerics.h"

#include <utility>

namespace {

// Moves items[root] down the max-heap items[0..end) until neither child sorts after it.
void sift_down(int (*compare)(std::int16_t, std::int16_t), std::int16_t* items, int root, int end) {
  const std::int16_t moving = items[root];
  int i = root;
  for (;;) {
    int child = 2 * i + 1;
    if (child >= end) break;
    if (child + 1 < end && compare(items[child], items[child + 1]) < 0) ++child;
    if (compare(moving, items[child]) >= 0) break;
    items[i] = items[child];
    i = child;
  }
  items[i] = moving;
}

}  // namespace

void heap_sort_indices(int (*compare)(std::int16_t, std::int16_t), std::int16_t* items, int n) {
  if (n < 2) return;
  for (int i = n / 2 - 1; i >= 0; --i) sift_down(compare, items, i, n);
  for (int end = n - 1; end > 0; --end) {
    std::swap(items[0], items[end]);
    sift_down(compare, items, 0, end);
  }
}
