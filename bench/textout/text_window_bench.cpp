// Printing into a shown text window: 10,000 lines of ten recorded numbers painted row by
// row into an offscreen window, against the same lines with Output_text off (formatted and
// recorded, not shown), both in one run. Showing the lines should cost no more than about
// 25 times the bare formatting.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Platform/Application.h"
#include "Platform/Window.h"
#include "ccl/runtime_host.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "textout/text_area.h"
#include "textout/textout.h"

namespace {

constexpr int lines_printed = 10000;
constexpr int rows_shown = 30;
platform::Window window = platform::no_window;

std::intptr_t plain_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  return platform::default_window_procedure(w, code, param, extra);
}

void start_printing(bool shown) {
  reset_text_output();
  free_pref_store();
  pref_store_layout();
  set_pref_bool(pref_output_text, shown ? 1 : 0);
  set_pref_bool(pref_output_enabled, 1);
  ccl_host.main_loop_running = [] { return true; };
  const platform::Rect client = platform::client_rect(window);
  create_text_area(window, 1, text_window_capacity, client.width(), client.height());
}

void print_lines() {
  for (int line = 0; line < lines_printed; ++line) {
    for (int k = 0; k < 10; ++k) print_number(line + k * 0.125);
    print_newline();
  }
}

void run(benchmark::State& state, bool shown) {
  for (auto _ : state) {
    state.PauseTiming();
    start_printing(shown);
    state.ResumeTiming();
    print_lines();
  }
  state.SetItemsProcessed(state.iterations() * lines_printed);
}

void BM_TenThousandLinesShown(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_TenThousandLinesShown)->Unit(benchmark::kMillisecond);

void BM_TenThousandLinesNotShown(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_TenThousandLinesNotShown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("KERU_HEADLESS", "1", 0);
  platform::Application application(argc, argv);
  platform::register_class({"bench_text", plain_procedure});
  window = platform::create_window(
      {"bench_text", "Text", platform::style_visible, platform::rect_of_size(0, 0, 800, 2 + rows_shown * 17)});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  reset_text_output();
  free_pref_store();
  return 0;
}
