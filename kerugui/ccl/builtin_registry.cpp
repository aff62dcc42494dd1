// The built-ins of the ray trace and the glass catalogs, as the slot
// table calls them: without parameters, reading the command's arguments from the run time's
// shared state.

#include "ccl/builtin_registry.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "ccl/builtin_arguments.h"
#include "ccl/call_machinery.h"
#include "ccl/ccl_values.h"
#include "ccl/runtime_host.h"
#include "lens/glass_commands.h"
#include "lens/lens_services.h"
#include "raytrace/ray_trace.h"

namespace {

constexpr int slot_speed_test = 109;
constexpr int slot_glass_catalog = 178;
constexpr int slot_glass_catalog_window = 179;
constexpr int slot_private_glass = 180;
constexpr int slot_private_glass_window = 181;
constexpr int slot_batch_trace = 185;

int speed_test_builtin() {
  const ccl_value* n = builtin_argument(0);
  const std::string text = ray_speed_test(n ? n->value.i : 0);
  lens_services.print_formatted("%s", text.c_str());
  return 0;
}

int batch_trace_builtin() {
  const ccl_value* n = builtin_argument(0);
  batch_trace_arrays a{};
  a.count = n && n->type == ccl_type_int ? n->value.i : 0;
  a.wavelength = array_argument<const std::int32_t>(1, ccl_type_int);
  a.x = array_argument<const double>(2, ccl_type_double);
  a.y = array_argument<const double>(3, ccl_type_double);
  a.z = array_argument<const double>(4, ccl_type_double);
  a.k = array_argument<const double>(5, ccl_type_double);
  a.l = array_argument<const double>(6, ccl_type_double);
  a.m = array_argument<const double>(7, ccl_type_double);
  a.intensity = array_argument<const double>(8, ccl_type_double);
  a.out_x = array_argument<double>(9, ccl_type_double);
  a.out_y = array_argument<double>(10, ccl_type_double);
  a.out_z = array_argument<double>(11, ccl_type_double);
  a.out_k = array_argument<double>(12, ccl_type_double);
  a.out_l = array_argument<double>(13, ccl_type_double);
  a.out_m = array_argument<double>(14, ccl_type_double);
  a.out_intensity = array_argument<double>(15, ccl_type_double);
  ccl_return_int(batch_trace(a));
  return 0;
}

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

void register_raytrace_builtins() {
  ccl_builtin_table[slot_speed_test] = &speed_test_builtin;
  ccl_builtin_table[slot_batch_trace] = &batch_trace_builtin;
  register_ray_command_builtins();
}

void register_glass_builtins() {
  ccl_builtin_table[slot_glass_catalog] = &glass_catalog_builtin;
  ccl_builtin_table[slot_glass_catalog_window] = &glass_catalog_window_builtin;
  ccl_builtin_table[slot_private_glass] = &private_glass_builtin;
  ccl_builtin_table[slot_private_glass_window] = &private_glass_window_builtin;
}
