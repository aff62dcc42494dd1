// The ray trace's own built-ins, as the slot table calls them: without parameters, reading
// the command's arguments from the run time's shared state.

#include "raytrace/raytrace_builtins.h"

#include <cstdint>
#include <optional>
#include <string>

#include "ccl/ccl.h"
#include "base/base.h"
#include "lens/lens.h"
#include "raytrace/ray_commands.h"
#include "raytrace/ray_trace.h"

namespace {

constexpr int slot_speed_test = 109;
constexpr int slot_batch_trace = 185;
constexpr int msg_speed_test_interrupted = -3807;

// The largest count runs for hours: Esc ends the run at once. Unlike a long optimization it
// asks nothing first, since the time a question stood open would count as tracing time.
bool speed_test_stopped() { return pref_bool(pref_check_escape) && ray_escape_poll && ray_escape_poll(); }

int speed_test_builtin() {
  const ccl_value* n = builtin_argument(0);
  const std::optional<std::string> text = ray_speed_test(n ? n->value.i : 0, &speed_test_stopped);
  if (!text) {
    sink::msg_box(msg_speed_test_interrupted);
    return status_cancelled;
  }
  sink::print_formatted("%s", text->c_str());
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

}  // namespace

bool (*ray_escape_poll)() = nullptr;

void install_raytrace_services() { surface_edge_distance = &surface_edge_distance_at_apertures; }

void register_raytrace_builtins() {
  ccl_builtin_table[slot_speed_test] = &speed_test_builtin;
  ccl_builtin_table[slot_batch_trace] = &batch_trace_builtin;
  register_ray_command_builtins();
}
