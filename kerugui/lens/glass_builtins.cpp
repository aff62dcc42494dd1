// The glass catalogs' built-ins, as the slot table calls them: without parameters, reading
// the command's arguments from the run time's shared state.

#include "lens/lens_builtins.h"

#include <cstring>
#include <string>

#include "ccl/ccl.h"
#include "lens/glass_commands.h"

namespace {

constexpr int slot_glass_catalog = 178;
constexpr int slot_glass_catalog_window = 179;
constexpr int slot_private_glass = 180;
constexpr int slot_private_glass_window = 181;

// The argument array in the glass commands' form: texts (character arrays) as strings cut at
// their terminator or their length, reals as doubles, everything else as integers.
glass_cmd_args glass_arguments() {
  glass_cmd_args args;
  for (int i = 0; i < ccl_nargs; ++i) {
    const ccl_value* v = builtin_argument(i);
    if (!v) {
      args.emplace_back(0);
    } else if (v->type == ccl_type_char && v->dim1 > 0 && v->value.p) {
      const char* text = static_cast<const char*>(v->value.p);
      args.emplace_back(std::string(text, strnlen(text, static_cast<std::size_t>(v->dim1))));
    } else if (v->type == ccl_type_double) {
      args.emplace_back(v->value.d);
    } else if (v->type == ccl_type_char) {
      args.emplace_back(static_cast<int>(v->value.c));
    } else {
      args.emplace_back(static_cast<int>(v->value.i));
    }
  }
  return args;
}

int glass_catalog_builtin() { return glass_catalog_cmd(glass_arguments()); }
int private_glass_builtin() { return private_glass_cmd(glass_arguments()); }
// Run from the glass window, the listing and the edit are echoed and kept in the history as
// the typed lines of their own commands.
int run_as_command(int command, int (*run)(const glass_cmd_args&)) {
  ccl_command = command;
  if (ccl_host.submit_current_command) ccl_host.submit_current_command();
  return run(glass_arguments());
}

int glass_catalog_window_builtin() { return run_as_command(743, &glass_catalog_cmd); }
int private_glass_window_builtin() { return run_as_command(745, &private_glass_cmd_window); }

}  // namespace

void register_glass_builtins() {
  ccl_builtin_table[slot_glass_catalog] = &glass_catalog_builtin;
  ccl_builtin_table[slot_glass_catalog_window] = &glass_catalog_window_builtin;
  ccl_builtin_table[slot_private_glass] = &private_glass_builtin;
  ccl_builtin_table[slot_private_glass_window] = &private_glass_window_builtin;
}
