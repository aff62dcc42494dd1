#include "record_store.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int table_count = 12;
constexpr int max_entry_size = 32767;
constexpr int max_capacity = 16383;

// Entry header, followed by the key at byte 8 and the data at data_offset.
struct dbt_node {
  uint16_t left;
  uint16_t right;
  uint16_t size;
  uint8_t data_offset;
  uint8_t balance;  // 0 left higher, 1 even, 2 right higher
};
static_assert(sizeof(dbt_node) == 8);

struct dbt_table {
  uintptr_t* slots = nullptr;  // capacity + 1; a free slot holds the next free index
  int16_t current = 0;
  uint16_t free_head = 0;
  uint16_t high_water = 0;
  uint16_t root = 0;
  uint16_t capacity = 0;
  uint16_t alignment = 0;
};

dbt_table tables[table_count];

dbt_node* node(dbt_table& t, uint16_t i) { return reinterpret_cast<dbt_node*>(t.slots[i]); }
const char* key_of(dbt_node* n) { return reinterpret_cast<const char*>(n) + sizeof(dbt_node); }

int compare(const char* a, const char* b) {
  return std::strcmp(a, b);  // strcmp compares as unsigned char
}

bool make_slots(dbt_table& t, int capacity) {
  t.slots = static_cast<uintptr_t*>(std::calloc(std::size_t(capacity) + 1, sizeof(uintptr_t)));
  return t.slots != nullptr;
}

void release_slot(dbt_table& t, uint16_t slot) {
  t.slots[slot] = 0;
  if (slot == t.high_water) {
    --t.high_water;
  } else {
    t.slots[slot] = t.free_head;
    t.free_head = slot;
  }
}

// Rotations return the new subtree root. Balance bytes follow the textbook AVL cases.
uint16_t rotate_left(dbt_table& t, uint16_t a) {
  dbt_node* na = node(t, a);
  const uint16_t b = na->right;
  dbt_node* nb = node(t, b);
  na->right = nb->left;
  nb->left = a;
  return b;
}

uint16_t rotate_right(dbt_table& t, uint16_t a) {
  dbt_node* na = node(t, a);
  const uint16_t b = na->left;
  dbt_node* nb = node(t, b);
  na->left = nb->right;
  nb->right = a;
  return b;
}

// Rebalances a node whose left subtree became two levels higher. Returns the new root
// and whether the subtree's height shrank compared with before the rebalancing.
uint16_t fix_left_heavy(dbt_table& t, uint16_t a, bool& shrank) {
  dbt_node* nb = node(t, node(t, a)->left);
  if (nb->balance == 2) {  // double rotation
    const uint16_t c = nb->right;
    dbt_node* nc = node(t, c);
    node(t, a)->left = rotate_left(t, node(t, a)->left);
    const uint16_t root = rotate_right(t, a);
    node(t, a)->balance = nc->balance == 0 ? 2 : 1;
    nb->balance = nc->balance == 2 ? 0 : 1;
    nc->balance = 1;
    shrank = true;
    return root;
  }
  const bool even = nb->balance == 1;  // only after a deletion
  const uint16_t root = rotate_right(t, a);
  node(t, a)->balance = even ? 0 : 1;
  nb->balance = even ? 2 : 1;
  shrank = !even;
  return root;
}

uint16_t fix_right_heavy(dbt_table& t, uint16_t a, bool& shrank) {
  dbt_node* nb = node(t, node(t, a)->right);
  if (nb->balance == 0) {
    const uint16_t c = nb->left;
    dbt_node* nc = node(t, c);
    node(t, a)->right = rotate_right(t, node(t, a)->right);
    const uint16_t root = rotate_left(t, a);
    node(t, a)->balance = nc->balance == 2 ? 0 : 1;
    nb->balance = nc->balance == 0 ? 2 : 1;
    nc->balance = 1;
    shrank = true;
    return root;
  }
  const bool even = nb->balance == 1;
  const uint16_t root = rotate_left(t, a);
  node(t, a)->balance = even ? 2 : 1;
  nb->balance = even ? 0 : 1;
  shrank = !even;
  return root;
}

// After the left subtree of i grew by one level: returns the new subtree root; grew
// tells whether the whole subtree is now higher.
uint16_t left_grew(dbt_table& t, uint16_t i, bool& grew) {
  dbt_node* n = node(t, i);
  if (n->balance == 2) {
    n->balance = 1;
    grew = false;
    return i;
  }
  if (n->balance == 1) {
    n->balance = 0;
    grew = true;
    return i;
  }
  bool shrank;
  grew = false;
  return fix_left_heavy(t, i, shrank);
}

uint16_t right_grew(dbt_table& t, uint16_t i, bool& grew) {
  dbt_node* n = node(t, i);
  if (n->balance == 0) {
    n->balance = 1;
    grew = false;
    return i;
  }
  if (n->balance == 1) {
    n->balance = 2;
    grew = true;
    return i;
  }
  bool shrank;
  grew = false;
  return fix_right_heavy(t, i, shrank);
}

// After the left subtree of i lost one level; shrank tells whether the subtree did.
uint16_t left_shrank(dbt_table& t, uint16_t i, bool& shrank) {
  dbt_node* n = node(t, i);
  if (n->balance == 0) {
    n->balance = 1;
    shrank = true;
    return i;
  }
  if (n->balance == 1) {
    n->balance = 2;
    shrank = false;
    return i;
  }
  return fix_right_heavy(t, i, shrank);
}

uint16_t right_shrank(dbt_table& t, uint16_t i, bool& shrank) {
  dbt_node* n = node(t, i);
  if (n->balance == 2) {
    n->balance = 1;
    shrank = true;
    return i;
  }
  if (n->balance == 1) {
    n->balance = 0;
    shrank = false;
    return i;
  }
  return fix_left_heavy(t, i, shrank);
}

struct insert_request {
  const char* key;
  const void* data;
  int size;
  int result;
};

uint16_t insert_at(dbt_table& t, uint16_t i, insert_request& request, bool& grew) {
  if (i == 0) {
    const std::size_t key_length = std::strlen(request.key);
    const std::size_t offset = (key_length + 9 + t.alignment - 1) / t.alignment * t.alignment;
    const std::size_t total = offset + std::size_t(request.size);
    if (offset > 255 || total > max_entry_size) {
      request.result = DBT_NO_ROOM;
      return 0;
    }
    uint16_t slot;
    if (t.free_head != 0) slot = t.free_head;
    else if (t.high_water < t.capacity) slot = uint16_t(t.high_water + 1);
    else {
      request.result = DBT_NO_ROOM;
      return 0;
    }
    auto* entry = static_cast<dbt_node*>(std::calloc(1, total));
    if (!entry) {
      request.result = DBT_NO_ROOM;
      return 0;
    }
    if (slot == t.free_head) t.free_head = uint16_t(t.slots[slot]);
    else t.high_water = slot;
    *entry = {0, 0, uint16_t(total), uint8_t(offset), 1};
    std::memcpy(reinterpret_cast<char*>(entry) + sizeof(dbt_node), request.key, key_length + 1);
    if (request.data && request.size > 0)
      std::memcpy(reinterpret_cast<char*>(entry) + offset, request.data, std::size_t(request.size));
    t.slots[slot] = reinterpret_cast<uintptr_t>(entry);
    t.current = int16_t(slot);
    request.result = 0;
    grew = true;
    return slot;
  }
  dbt_node* n = node(t, i);
  const int order = compare(request.key, key_of(n));
  if (order == 0) {
    request.result = DBT_DUPLICATE;
    grew = false;
    return i;
  }
  if (order < 0) {
    const uint16_t child = insert_at(t, n->left, request, grew);
    if (request.result != 0) return i;
    node(t, i)->left = child;
    return grew ? left_grew(t, i, grew) : i;
  }
  const uint16_t child = insert_at(t, n->right, request, grew);
  if (request.result != 0) return i;
  node(t, i)->right = child;
  return grew ? right_grew(t, i, grew) : i;
}

// Detaches the right-most entry of the subtree i; returns the new subtree root.
uint16_t detach_max(dbt_table& t, uint16_t i, uint16_t& detached, bool& shrank) {
  dbt_node* n = node(t, i);
  if (n->right == 0) {
    detached = i;
    shrank = true;
    return n->left;
  }
  n->right = detach_max(t, n->right, detached, shrank);
  return shrank ? right_shrank(t, i, shrank) : i;
}

uint16_t delete_at(dbt_table& t, uint16_t i, const char* key, int& result, bool& shrank) {
  if (i == 0) {
    result = DBT_NOT_FOUND;
    return 0;
  }
  dbt_node* n = node(t, i);
  const int order = compare(key, key_of(n));
  if (order < 0) {
    n->left = delete_at(t, n->left, key, result, shrank);
    return result == 0 && shrank ? left_shrank(t, i, shrank) : i;
  }
  if (order > 0) {
    n->right = delete_at(t, n->right, key, result, shrank);
    return result == 0 && shrank ? right_shrank(t, i, shrank) : i;
  }
  result = 0;
  if (n->left == 0 || n->right == 0) {
    const uint16_t child = n->left ? n->left : n->right;
    if (t.current == int16_t(i)) t.current = 0;
    std::free(n);
    release_slot(t, i);
    shrank = true;
    return child;
  }
  // Two children: the in-order predecessor moves into this slot, and its own slot
  // is the one released.
  uint16_t predecessor = 0;
  const uint16_t new_left = detach_max(t, n->left, predecessor, shrank);
  dbt_node* moved = node(t, predecessor);
  moved->left = new_left;
  moved->right = n->right;
  moved->balance = n->balance;
  if (t.current == int16_t(i)) t.current = 0;
  else if (t.current == int16_t(predecessor)) t.current = int16_t(i);
  std::free(n);
  t.slots[i] = reinterpret_cast<uintptr_t>(moved);
  release_slot(t, predecessor);
  return shrank ? left_shrank(t, i, shrank) : i;
}

}  // namespace

int DBTsetup(int table, int alignment, int capacity) {
  if (table < 0 || table >= table_count) return DBT_BAD_TABLE;
  if (alignment < 1 || alignment > 8 || capacity < 1 || capacity > max_capacity) return DBT_BAD_SETUP;
  dbt_table& t = tables[table];
  if (t.root != 0) return DBT_DUPLICATE;
  if (t.slots && t.capacity != capacity) {
    std::free(t.slots);
    t.slots = nullptr;
  }
  if (!t.slots && !make_slots(t, capacity)) return DBT_BAD_SETUP;
  std::memset(t.slots, 0, (std::size_t(capacity) + 1) * sizeof(uintptr_t));
  t.current = 0;
  t.free_head = 0;
  t.high_water = 0;
  t.capacity = uint16_t(capacity);
  t.alignment = uint16_t(alignment);
  return 0;
}

int DBTinsert(const char* key, const void* data, int table, int size) {
  if (table < 0 || table >= table_count) return DBT_BAD_TABLE;
  dbt_table& t = tables[table];
  if (!t.slots) {
    const int capacity = t.capacity ? t.capacity : 4096;
    const int alignment = t.alignment ? t.alignment : 4;
    if (alignment > 8 || capacity > max_capacity || t.root != 0 || !make_slots(t, capacity)) return DBT_NO_ROOM;
    t.capacity = uint16_t(capacity);
    t.alignment = uint16_t(alignment);
  }
  if (size < 0) return DBT_NO_ROOM;
  insert_request request{key, data, size, 0};
  bool grew = false;
  const uint16_t root = insert_at(t, t.root, request, grew);
  if (request.result == 0) t.root = root;
  return request.result;
}

void* DBTfind(const char* key, int table) {
  if (table < 0 || table >= table_count || !tables[table].slots) return nullptr;
  dbt_table& t = tables[table];
  uint16_t i = t.root;
  while (i != 0) {
    dbt_node* n = node(t, i);
    const int order = compare(key, key_of(n));
    if (order == 0) return reinterpret_cast<char*>(n) + n->data_offset;
    i = order < 0 ? n->left : n->right;
  }
  return nullptr;
}

int DBTdelete(const char* key, int table) {
  if (table < 0 || table >= table_count) return DBT_BAD_TABLE;
  dbt_table& t = tables[table];
  if (t.root == 0) return DBT_NOT_FOUND;
  int result = 0;
  bool shrank = false;
  const uint16_t root = delete_at(t, t.root, key, result, shrank);
  if (result != 0) return result;
  t.root = root;
  if (root == 0) {
    t.free_head = 0;
    t.high_water = 0;
  }
  return 0;
}

int DBTclear(int table) {
  if (table < 0 || table >= table_count) return DBT_BAD_TABLE;
  dbt_table& t = tables[table];
  if (t.slots) {
    for (uint16_t f = t.free_head; f != 0;) {
      const uint16_t next = uint16_t(t.slots[f]);
      t.slots[f] = 0;
      f = next;
    }
    for (int i = t.high_water; i >= 1; --i) {
      std::free(reinterpret_cast<void*>(t.slots[i]));
      t.slots[i] = 0;
    }
  }
  t.current = 0;
  t.free_head = 0;
  t.high_water = 0;
  t.root = 0;
  return 0;
}

int DBTcount(int table) {
  if (table < 0 || table >= table_count) return DBT_BAD_TABLE;
  dbt_table& t = tables[table];
  int free_slots = 0;
  for (uint16_t f = t.free_head; f != 0; f = uint16_t(t.slots[f])) ++free_slots;
  return t.high_water - free_slots;
}

void DBTreset() {
  for (int table = 0; table < table_count; ++table) {
    DBTclear(table);
    std::free(tables[table].slots);
    tables[table] = dbt_table{};
  }
}
