// The spot display typed as "pls cen spt" (plain dots) on the sphere triplet of the ray-trace
// benchmark at 0.7 of its 10 degree field, 120 pupil divisions, the spot diagram traced
// afresh each time: recorded only, and recorded and painted into an off-screen window,
// against computing the same spot diagram alone in the same run. After the table the two
// ratios: recording should stay within 1.25 times the computation, painting within 2 times.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdio>

#include "analysis/spot_compute.h"
#include "analysis/spot_store.h"
#include "ccl/ccl_compiler.h"
#include "graphics/gfx_window.h"
#include "lens/lens_constants.h"
#include "lens/lens_services.h"
#include "ratio_reporter.h"
#include "triplet_window.h"

namespace {

constexpr char command[] = "pls cen spt 0 0";

bool bring_up() { return bring_up_triplet_window("spot_display_bench", 0.7, 120); }

bool ready() {
  static const bool up = bring_up();
  return up;
}

void compute_only(benchmark::State& state) {
  if (!ready()) return state.SkipWithError("the program state could not be brought up");
  for (auto _ : state) {
    lens_services.ccl_flag_clear(flag_spot_valid);
    if (compute_spot_diagram() != 0) return state.SkipWithError("the spot diagram failed");
  }
  state.counters["rays"] = spot_ray_count;
}
BENCHMARK(compute_only)->Unit(benchmark::kMillisecond);

void spot_display(benchmark::State& state, bool painted) {
  if (!ready()) return state.SkipWithError("the program state could not be brought up");
  std::size_t words = 0;
  for (auto _ : state) {
    lens_services.ccl_flag_clear(flag_spot_valid);
    if (ccl_compile_line(command) != 0) return state.SkipWithError("the spot display failed");
    // The command clears the window and so draws with painting deferred; the program
    // paints the picture when the window is flushed, as command 30 does.
    if (painted) gfx_flush(1);
    words = static_cast<std::size_t>(gfx_cur->list_end);
  }
  state.counters["list_words"] = static_cast<double>(words);
  // Painting must reach the canvas, or the painted time measures nothing.
  if (painted) state.counters["pixels"] = static_cast<double>(painted_pixels());
}
void recorded(benchmark::State& state) { spot_display(state, false); }
void painted(benchmark::State& state) { spot_display(state, true); }
BENCHMARK(recorded)->Unit(benchmark::kMillisecond);
BENCHMARK(painted)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nSame run, side by side:\n");
  reporter.print_ratio("recorded / compute_only", "recorded", "compute_only", 1.25);
  reporter.print_ratio("painted / compute_only", "painted", "compute_only", 2);
  benchmark::Shutdown();
  return 0;
}
