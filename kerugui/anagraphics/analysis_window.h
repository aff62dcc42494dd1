// How an analysis built-in meets its graphics window: the window chosen and checked, the
// redraw command decided and composed before drawing and stored after it, the scale of
// the values, and the scope in which one command draws through another.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "ccl/ccl.h"
#include "graphics/graphics.h"
#include "lens/lens.h"

// Selects graphics window 1 when none is current; 0, or -217 when the window is held.
int open_analysis_window();

// Grids drawn line by line or cell by cell (the oblique wavefront view, the spread map and
// its perspective) stop at 512 lines: finer ones lie closer than the picture's pixels and
// only cost time, (n + 1)^2 rays or intensities. 0, or status_prepared after message -2465
// naming the given count when lines is more.
int check_picture_grid(int lines, int given);
// A grid's line count as the pictures draw it: even (the odd count one up) and at least 2. The
// largest int, which has no even count above it, goes one down: check_picture_grid refuses it.
inline int even_grid_lines(int n) { return n <= 2 ? 2 : n % 2 == 0 ? n : n < 2147483647 ? n + 1 : n - 1; }

// Whether the plot stores its redraw command (no re-run or nested drawing under way, the
// viewport the whole window, autoclear on) and, if so, the command text composed now.
struct redraw_plan {
  bool store = false;
  std::string command;
};
redraw_plan plan_redraw();
// A keyword that settles other arguments (tfr, geo, ...) leaves them out of the composed
// line, which is read back by position: they go back in as values not given, so the stored
// line puts every value where it belongs.
void compose_every_argument();

// One argument value of the stored command, numbered from 1.
struct stored_value {
  int number;
  ccl_value value;
};
stored_value stored_int(int number, int value);
stored_value stored_double(int number, double value);
// Stores "ref_ray_trace ...;" + the command + the preset scale while it survives + the
// closing "ref_ray_trace Trr_...;" under the row with count argument values, and sets the
// window title. Headless, the stored command is also written to standard error as
// gfx <n> "<title>" <row>/<count>: <text>.
void store_redraw(const redraw_plan& plan, int row, int count, std::initializer_list<stored_value> values,
                  const char* title);
void store_redraw(const redraw_plan& plan, int row, int count, const std::vector<stored_value>& values,
                  const char* title);

// The scale of a plot's values: a given scale, else axis_nice_scale of the largest value.
double plot_value_scale(double argument, double largest);

// A front end runs as the plain command it stands for: args become that command's
// arguments, its line is the one the history keeps, and body runs; the front end's own call
// is back afterwards.
int run_as_command(int command, std::span<ccl_value*> args, int (*body)());
// The same with the arguments taken from the front end's own (numbered from 0) in the given
// order.
int run_rewritten(int command, std::initializer_list<int> from, int (*body)());

// Runs a specific command's body in place of the front end or dispatcher that rewrote the
// call: flag 89 is set for the scope and put back as it was (a report may have set it), and
// ccl_command, ccl_args and ccl_nargs are restored, on every way out.
class nested_drawing_scope {
 public:
  explicit nested_drawing_scope(bool nested = true);
  ~nested_drawing_scope();
  nested_drawing_scope(const nested_drawing_scope&) = delete;
  nested_drawing_scope& operator=(const nested_drawing_scope&) = delete;

 private:
  ccl_call_scope call_;
  bool was_set_;
};
