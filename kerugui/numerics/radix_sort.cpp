// Least-significant-digit radix sort on a linked list: eight passes of 4 bits each, every
// pass appending to the tails of its 16 buckets, so equal digits keep their order and the
// whole sort is stable.
#include "numerics/numerics.h"
#include "base/base.h"

namespace {

constexpr int digit_bits = 4;
constexpr int bucket_count = 1 << digit_bits;
constexpr int passes = 32 / digit_bits;

struct Node {
  std::int32_t key;
  std::int32_t working_key;  // shifted right by one digit after every pass
  std::int32_t payload;
  Node* next;
};

struct Buckets {
  Node* head[bucket_count];
  Node* tail[bucket_count];
};

Node* build_list(Node* nodes, const std::int32_t* keys, const std::int32_t* payload, int n) {
  for (int i = 0; i < n; ++i) nodes[i] = {keys[i], keys[i], payload[i], i + 1 < n ? &nodes[i + 1] : nullptr};
  return nodes;
}

void distribute(Node* list, Buckets& b) {
  for (int d = 0; d < bucket_count; ++d) b.head[d] = b.tail[d] = nullptr;
  while (list) {
    Node* node = list;
    list = list->next;
    node->next = nullptr;
    const int d = node->working_key & (bucket_count - 1);
    // The sign shifted in from the left never reaches the 32 bits the passes read, so
    // the order is that of the keys as unsigned numbers.
    node->working_key >>= digit_bits;
    if (b.tail[d]) b.tail[d]->next = node;
    else b.head[d] = node;
    b.tail[d] = node;
  }
}

Node* join(Buckets& b) {
  Node* head = nullptr;
  Node* tail = nullptr;
  for (int d = 0; d < bucket_count; ++d) {
    if (!b.head[d]) continue;
    if (tail) tail->next = b.head[d];
    else head = b.head[d];
    tail = b.tail[d];
  }
  return head;
}

void write_back(const Node* list, std::int32_t* payload) {
  for (int i = 0; list; list = list->next) payload[i++] = list->payload;
}

}  // namespace

int radix_sort_pairs(const std::int32_t* keys, std::int32_t* payload, int n) {
  if (n < 1) return 0;
  auto* nodes = static_cast<Node*>(mem_alloc(n, sizeof(Node)));
  if (!nodes) return status_no_room;
  Node* list = build_list(nodes, keys, payload, n);
  Buckets buckets;
  for (int pass = 0; pass < passes; ++pass) {
    distribute(list, buckets);
    list = join(buckets);
  }
  write_back(list, payload);
  mem_free(nodes);
  return 0;
}
