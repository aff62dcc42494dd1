// The sphere triplet of the ray-trace benchmark typed as a user types it (one wavelength),
// with the analysis built-ins installed, the reference ray at a fraction of the 10 degree
// field, and graphics window 1 drawn into an off-screen canvas.
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>

bool bring_up_triplet_window(const char* name, double field_fraction, double divisions);
// Pixels of window 1's canvas off the background colour: what painting reached.
long painted_pixels();

// Times a typed window command as the program runs it, the spot diagram traced afresh each
// time or, asked again, the one the command left: recorded into the display list (and
// painted on the way, as the program draws), or, when painted, the window also flushed,
// which paints it again from its list. Counts the list's words and, painted, the lit pixels.
void time_window_command(benchmark::State& state, bool ready, const char* command, bool painted,
                         bool asked_again = false);
// A ratio of two rows printed after the table: ours / reference against the limit.
struct window_ratio {
  const char* what;
  const char* ours;
  const char* reference;
  double limit;
};
// Runs the registered benchmarks on the offscreen platform and prints "recorded" and
// "painted" against "compute_only" with their limits, then the further ratios; the exit
// status fails a figure over its limit.
int run_window_benchmarks(int argc, char** argv, double recorded_limit, double painted_limit,
                          std::initializer_list<window_ratio> further = {});
