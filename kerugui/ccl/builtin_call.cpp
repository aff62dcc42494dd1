#include "ccl/builtin_call.h"

#include <cstddef>

#include "ccl/call_machinery.h"
#include "ccl/definitions.h"

namespace {

constexpr int status_bad_call = -2;

}  // namespace

int ccl_call_builtin(int row, std::span<ccl_value*> args, const std::function<int()>& body) {
  const ccl_call_scope caller;
  ccl_command = row;
  ccl_args = args.data();
  ccl_nargs = static_cast<int>(args.size());
  return body();
}

int ccl_call_builtin(int row, std::span<ccl_value*> args) {
  if (row < 0 || row >= static_cast<int>(ccl_command_rows.size())) return status_bad_call;
  const int slot = ccl_command_rows[static_cast<std::size_t>(row)].builtin_slot;
  if (slot < 0 || slot >= ccl_builtin_slot_count || !ccl_builtin_table[static_cast<std::size_t>(slot)]) {
    return status_bad_call;
  }
  return ccl_call_builtin(row, args, ccl_builtin_table[static_cast<std::size_t>(slot)]);
}
