// "Ray Analysis": rewrites itself into one of the specific ray-analysis commands and runs
// that command's body in place, so the echo and the history show the specific command.
#include <array>
#include <vector>

#include "anagraphics/analysis_window.h"
#include "anagraphics/ray_analysis.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

namespace {

constexpr int ray_fan_listing_slot = 184;

// An argument of the specific command: an integer of the dispatcher's making, or one of
// the dispatcher's own arguments (numbered from 1) passed on.
struct passed {
  bool own_integer;
  int value;
};
passed integer(int v) { return {true, v}; }
passed argument(int number) { return {false, number}; }

struct rewrite {
  int command;
  std::vector<passed> args;
};

rewrite rewrite_of(int analysis, int fan_rays) {
  switch (analysis) {
    case 0: return {755, {integer(0), argument(2), integer(0), argument(5), argument(6), argument(9)}};
    case 1: return {755, {integer(1), argument(2), integer(0), argument(7), argument(8), argument(9)}};
    case 2:
      return {801, {integer(argument_int(2)), integer(argument_int(3)), argument(10), argument(11), integer(fan_rays)}};
    case 3: return {802, {integer(argument_int(2)), argument(10), argument(11), integer(fan_rays)}};
    case 4: return {803, {integer(argument_int(2)), argument(10)}};
    case 5: return {804, {integer(argument_int(2)), argument(10)}};
    case 6: return {805, {argument(10)}};
    default: return {806, {integer(argument_int(2)), argument(10)}};
  }
}

int run_specific(int command) {
  switch (command) {
    case 755: return ccl_builtin_table[ray_fan_listing_slot]();
    case 801:
    case 802: return plot_ray_fans();
    case 803: return plot_field_curves();
    case 804: return plot_distortion();
    case 805: return plot_lateral_colour();
    default: return plot_longitudinal_aberration();
  }
}

}  // namespace

int plot_ray_analysis() {
  gfx_ensure_output_window();
  if (!ccl_flag_test(flag_chief_ray_valid)) {
    const int r = trace_chief_ray();
    if (r != 0) return r;
  }
  // A ray count left to its default, or 0 (what a composed command carries for it), keeps
  // the lens's own FANR: a count of none would plot the fewest rays, not the user's.
  const ccl_value* rays = builtin_argument(11);
  if (rays && rays->origin == 0 && argument_int(11) > 0) cond_fanr = argument_int(11);
  const int analysis = argument_int(0);
  if (analysis < 0 || analysis > 7) return 0;
  if (analysis == 2 || analysis == 3) {
    const ccl_value* slope = builtin_argument(12);
    cond_htnu = slope && (slope->type == ccl_type_double ? slope->value.d != 0 : (slope->value.i & 0xFF) != 0);
  }

  const rewrite r = rewrite_of(analysis, cond_fanr);
  std::vector<ccl_value> records(r.args.size());
  std::vector<ccl_value*> pointers(r.args.size());
  for (std::size_t k = 0; k < r.args.size(); ++k) {
    const passed& p = r.args[k];
    if (p.own_integer) {
      records[k].type = ccl_type_int;
      records[k].value.i = p.value;
    } else if (const ccl_value* v = builtin_argument(p.value - 1)) {
      records[k] = *v;
    }
    records[k].origin = 0;
    pointers[k] = &records[k];
  }

  // The listings are no drawing: they run without the nested-drawing flag.
  const nested_drawing_scope scope(analysis >= 2);
  return ccl_call_builtin(r.command, pointers, [&r] {
    submit_current_command();
    return run_specific(r.command);
  });
}
