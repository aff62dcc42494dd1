// Printing into a shown text window: 10,000 lines of ten recorded numbers into an offscreen
// window, up to the end of the command (when the lines have reached the window's pixels),
// against the same lines with Output_text off, both in one run. Showing the lines should
// cost no more than about 25 times the lines not shown.
//
// With Output_text off a recorded number is stored in the value table and not even
// formatted (only the output file would show its text), so the lines not shown skip the
// formatting the shown ones pay. The formatting alone is measured too, to tell the two
// costs apart.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Platform/Application.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "ccl/runtime_host.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "textout/text_area.h"
#include "textout/textout.h"

namespace {

constexpr int lines_printed = 10000;
constexpr int rows_shown = 30;
constexpr platform::Colour white = platform::rgb(255, 255, 255);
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
  // A blank window each time, so that the last row's ink can only come from this run.
  platform::window_dc(window).fill_rect(client, platform::Brush{false, white});
  create_text_area(window, 1, text_window_capacity, client.width(), client.height());
}

double number_of(int line, int k) { return line + k * 0.125; }

void print_lines() {
  for (int line = 0; line < lines_printed; ++line) {
    for (int k = 0; k < 10; ++k) print_number(number_of(line, k));
    print_newline();
  }
  // The command ends: what it printed reaches the window.
  refresh_output_window();
}

// The last printed line painted on the bottom row, nothing left owed to the window.
bool last_line_shown() {
  const text_area& a = text_areas[1];
  if (a.owed_first_row >= 0 || a.owed_scroll != 0 || a.visible_rows < 1) return false;
  const int top = a.top_margin + (a.visible_rows - 1) * a.row_height;
  int ink = 0;
  for (int x = a.left_margin; x < a.left_margin + 20 * a.char_width; ++x) {
    for (int y = top; y < top + a.char_height; ++y) ink += platform::canvas_pixel(window, {x, y}) != white;
  }
  return ink > 0;
}

void run(benchmark::State& state, bool shown) {
  for (auto _ : state) {
    state.PauseTiming();
    start_printing(shown);
    state.ResumeTiming();
    print_lines();
    state.PauseTiming();
    if (shown && !last_line_shown()) {
      state.SkipWithError("the last line did not reach the window");
      break;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * lines_printed);
}

void BM_TenThousandLinesShown(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_TenThousandLinesShown)->Unit(benchmark::kMillisecond);

void BM_TenThousandLinesNotShown(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_TenThousandLinesNotShown)->Unit(benchmark::kMillisecond);

// The formatting the shown lines pay and the lines not shown skip.
void BM_TenThousandLinesFormattedOnly(benchmark::State& state) {
  start_printing(true);
  for (auto _ : state) {
    for (int line = 0; line < lines_printed; ++line) {
      for (int k = 0; k < 10; ++k) benchmark::DoNotOptimize(format_number(number_of(line, k), 0, 0));
    }
  }
  state.SetItemsProcessed(state.iterations() * lines_printed);
}
BENCHMARK(BM_TenThousandLinesFormattedOnly)->Unit(benchmark::kMillisecond);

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
