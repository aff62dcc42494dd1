#include "triplet_window.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <string>

#include "Platform/DeviceContext.h"
#include "anagraphics/anagraphics.h"
#include "analysis/analysis_builtins.h"
#include "analysis/spot_settings.h"
#include "analysis/spot_store.h"
#include "base/program_flags.h"
#include "bench_lens.h"
#include "ccl/ccl_compiler.h"
#include "graphics/gfx_state.h"
#include "graphics/gfx_window.h"
#include "lens/lens_constants.h"
#include "ccl/ccl_flags.h"
#include "base/program_folders.h"
#include "ratio_reporter.h"
#include "raytrace/ray_trace.h"

bool bring_up_triplet_window(const char* name, double field_fraction, double divisions) {
  if (!bring_up_lens_database(name) || alloc_spot_store() != 0) return false;
  register_analysis_builtins();
  register_anagraphics_builtins();
  if (!type_lens({"LEN NEW \"triplet\"", "EBR 5", "ANG 10",    "WV 0.58756", "NXT", "RD 21.48", "TH 2",
                  "GLA G1 1.6204",       "NXT",   "RD -124.1", "TH 5.26",    "NXT", "RD -19.1", "TH 1.25",
                  "GLA G2 1.62",         "NXT",   "RD 22",     "TH 4.69",    "NXT", "RD 328.9", "TH 2.25",
                  "GLA G3 1.6204",       "NXT",   "RD -16.7",  "TH 43",      "NXT", "END"}))
    return false;
  ref_ray_settings[1] = field_fraction;
  spot_settings_in_force().grid_divisions = divisions;
  ccl_flag_clear(flag_chief_ray_valid);
  if (trace_chief_ray() != 0) return false;
  // The program's colours on black: without a palette every pen paints in black.
  create_graphics_palette(std::string(public_directory.c_str()) + "/ccl/palette.txt", false);
  gfx_attach_own_canvas(1, 1000, 625);
  return gfx_select_window(1, 0, 0, 0, 0) >= 0;
}

long painted_pixels() {
  const graphics_window_record& w = gfx_windows[1];
  if (!w.own_canvas) return 0;
  const QImage& image = w.own_canvas->image();
  const platform::Colour paper = gfx_colour_table[0];
  const QRgb background = qRgb(platform::red_of(paper), platform::green_of(paper), platform::blue_of(paper));
  long count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) ++count;
  return count;
}

void time_window_command(benchmark::State& state, bool ready, const char* command, bool painted, bool asked_again) {
  if (!ready) return state.SkipWithError("the program state could not be brought up");
  for (auto _ : state) {
    if (!asked_again) ccl_flag_clear(flag_spot_diagram_valid);
    if (ccl_compile_line(command) != 0) return state.SkipWithError("the window command failed");
    // The command paints into the canvas as it records, as the program does; painted,
    // the window is then flushed as command 30 does, which paints it again from its list.
    if (painted) gfx_flush(1);
  }
  state.counters["list_words"] = static_cast<double>(gfx_cur->list_end);
  // Painting must reach the canvas, or the painted time measures nothing.
  if (painted) state.counters["pixels"] = static_cast<double>(painted_pixels());
}

int run_window_benchmarks(int argc, char** argv, double recorded_limit, double painted_limit,
                          std::initializer_list<window_ratio> further) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  // Without a display the program traces each window command on standard error; a user's
  // program with one does not, and a terminal's time is not the command's.
  if (!std::freopen("/dev/null", "w", stderr)) std::printf("standard error stays open: each run also traces\n");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nSame run, side by side:\n");
  reporter.print_ratio("recorded / compute_only", "recorded", "compute_only", recorded_limit);
  reporter.print_ratio("painted / compute_only", "painted", "compute_only", painted_limit);
  for (const window_ratio& r : further) reporter.print_ratio(r.what, r.ours, r.reference, r.limit);
  benchmark::Shutdown();
  return bench_status(0);
}
