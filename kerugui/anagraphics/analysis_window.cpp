/*
 * Carries the bookkeeping around an analysis plot: window and grid checks, the decision whether
 * the plot can be repeated, and the text that repeats it. plan_redraw has to run before drawing,
 * because it depends on the viewport and the command as they stand then; store_redraw puts that
 * plan into the current window's record afterwards. The remaining routines let one command draw
 * through another, with flag_nested_drawing keeping the inner one from planning a redraw of its
 * own.
 */
#include "anagraphics/analysis_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Platform/Application.h"
#include "base/base.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "graphics/whole_window.h"
#include "lens/lens.h"
#include "raytrace/raytrace.h"
#include "textout/textout.h"

int open_analysis_window() {
  if (gfx_ensure_output_window() < 1 || !gfx_cur) return status_window_held;
  return gfx_cur->held ? status_window_held : 0;
}

int check_picture_grid(int lines, int given) {
  constexpr int finest = 512, msg_grid_too_fine = -2465;
  if (lines <= finest) return 0;
  msg_format(msg_grid_too_fine, {given, finest});
  return status_prepared;
}

// Every early return leaves store false, which store_redraw takes as nothing to do. The limits
// must match 0 and 1 within 1e-40 in both directions: a viewport from 0 to 0.5 gives no stored
// command.
redraw_plan plan_redraw() {
  redraw_plan plan;
  if (ccl_flag_test(flag_window_rerun) || ccl_flag_test(flag_nested_drawing)) return plan;
  if (!pref_bool(pref_graphics_autoclear)) return plan;
  gfx_view_rect v;
  gfx_window(2, 1, v);
  const auto whole = [](double a, double b) { return std::fabs(a) <= 1e-40 && std::fabs(b - 1) <= 1e-40; };
  if (!whole(v.x_min, v.x_max) || !whole(v.y_min, v.y_max)) return plan;
  plan.store = true;
  plan.command = compose_command_text();
  return plan;
}

// A negative origin marks an argument as left out; 0 brings it back into the line, and other
// origins stay as they are.
void compose_every_argument() {
  for (int i = 0; i < ccl_nargs; ++i)
    if (ccl_value* v = builtin_argument_mut(i); v && v->origin < 0) v->origin = 0;
}

stored_value stored_int(int number, int value) {
  stored_value s{number, {}};
  s.value.type = ccl_type_int;
  s.value.value.i = value;
  s.value.origin = 1;
  return s;
}

stored_value stored_double(int number, double value) {
  stored_value s{number, {}};
  s.value.type = ccl_type_double;
  s.value.value.d = value;
  s.value.origin = 1;
  return s;
}

void store_redraw(const redraw_plan& plan, int row, int count, std::initializer_list<stored_value> values,
                  const char* title) {
  store_redraw(plan, row, count, std::vector<stored_value>(values), title);
}

void store_redraw(const redraw_plan& plan, int row, int count, const std::vector<stored_value>& values,
                  const char* title) {
  if (!plan.store || !gfx_cur) return;
  char settings[200];
  {
    const c_locale_scope c_locale;
    // Settings are kept FBX, FBY, FBZ, FXRF, FYRF; the text gives y before x.
    std::snprintf(settings, sizeof settings, "ref_ray_trace %f %f %f %f %f;", ref_ray_settings[1], ref_ray_settings[0],
                  ref_ray_settings[2], ref_ray_settings[4], ref_ray_settings[3]);
  }
  std::string text = settings + plan.command;
  const double preset = pref_real(pref_graphics_scale);
  if (std::fabs(preset) > 1e-40) text += std::string(";stp gsca ") + format_number(preset, 2, 0) + ";";
  text += ";ref_ray_trace Trr_fby Trr_fbx Trr_fbz Trr_fyrf Trr_fxrf;";

  graphics_window_record& w = *gfx_cur;
  gfx_store_redraw_command(w, text);
  w.stored_command = row;
  w.stored_arg_count = count;
  // Positions that no stored_value names keep an empty value, and numbers outside 1 to count are
  // dropped; number 3 lands in element 2.
  w.stored_args.assign(static_cast<size_t>(count), ccl_value{});
  for (const stored_value& v : values)
    if (v.number >= 1 && v.number <= count) w.stored_args[static_cast<size_t>(v.number - 1)] = v.value;
  if (gfx_set_title_hook) gfx_set_title_hook(gfx_output_window, title);
  gfx_update_ui_state();
  if (platform::is_headless()) {
    std::fprintf(stderr, "gfx %d \"%s\" %d/%d: %s\n", gfx_output_window, title, row, count, text.c_str());
    std::fflush(stderr);
  }
}

int run_as_command(int command, std::span<ccl_value*> args, int (*body)()) {
  // The submission happens inside the call, when args already belong to the new command, and
  // before body can draw or compose anything.
  return ccl_call_builtin(command, args, [body] {
    submit_current_command();
    return body();
  });
}

// With from {2, 0} the front end's third argument becomes the first of the new command and its
// first the second.
int run_rewritten(int command, std::initializer_list<int> from, int (*body)()) {
  std::vector<ccl_value*> args;
  for (const int k : from) args.push_back(builtin_argument_mut(k));
  return run_as_command(command, args, body);
}

// The flag's old state is read before it is raised, so an inner scope that ends leaves it up for
// the outer one.
nested_drawing_scope::nested_drawing_scope(bool nested) : was_set_(ccl_flag_test(flag_nested_drawing) != 0) {
  if (nested) ccl_flag_set(flag_nested_drawing);
}

nested_drawing_scope::~nested_drawing_scope() {
  if (!was_set_) ccl_flag_clear(flag_nested_drawing);
}
