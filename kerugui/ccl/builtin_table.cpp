// The table of built-in entry points. The definition file names each command's entry by
// slot number, so the slot order is part of the interface; subsystems install their
// built-ins into their slots, and every slot not yet filled refuses with the "not
// available" message.

#include "base/base.h"
#include "ccl/call_machinery.h"

namespace {

constexpr int noop_slots[] = {268, 270};

std::array<ccl_builtin, ccl_builtin_slot_count> default_table() {
  std::array<ccl_builtin, ccl_builtin_slot_count> table{};
  table.fill(&not_available_cmd);
  table[ccl_reserved_slot] = nullptr;
  for (int slot : noop_slots) table[slot] = &builtin_noop;
  return table;
}

}  // namespace

std::array<ccl_builtin, ccl_builtin_slot_count> ccl_builtin_table = default_table();

int not_available_cmd() { return status_not_available; }

int builtin_noop() { return 0; }

void ccl_reset_builtin_table() { ccl_builtin_table = default_table(); }
