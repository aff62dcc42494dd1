// One value edit on the lens spreadsheet of a 150-surface lens: the thickness cell of
// surface 75 takes a new value, which runs the set-up, renders every row into the sheet and
// paints it into an offscreen window. An edit should take well under a frame (16 ms). The
// render and paint alone are set against printing the same rows as the plain surface
// listing into the same window, in the same run: the sheet's cells should cost no more than
// twice the plain text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/Application.h"
#include "Platform/Window.h"
#include "bench_lens.h"
#include "ccl/ccl_compiler.h"
#include "ccl/execute_string.h"
#include "ccl/runtime_host.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lensentry/lens_sheet.h"
#include "ratio_reporter.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/text_area.h"
#include "textout/textout.h"

namespace {

constexpr int surfaces = 150;
constexpr int field_thickness = 3;
constexpr int edited_surface = 75;
platform::Window window = platform::no_window;

std::intptr_t plain_procedure(platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  return platform::default_window_procedure(w, code, param, extra);
}

// 75 weak lenses of N-BK7, 3 thick with 2 of air after each, the stop on the first.
bool type_long_lens() {
  if (ccl_compile_line("LEN NEW \"long\"") != 0 || ccl_compile_line("EBR 5") != 0) return false;
  for (int s = 1; s < surfaces; ++s) {
    char line[64];
    const bool front = s % 2 == 1;
    std::snprintf(line, sizeof line, "NXT; RD %g; TH %g%s", front ? 250.0 : -300.0, front ? 3.0 : 2.0,
                  front ? "; GLA N-BK7" : "");
    if (ccl_compile_line(line) != 0) return false;
    if (s == 1 && ccl_compile_line("AST") != 0) return false;
  }
  return ccl_compile_line("NXT; END") == 0 && image_surface == surfaces;
}

bool open_sheet() {
  reset_text_output();
  set_report_sink(text_output_sink());
  connect_text_output();
  set_pref_bool(pref_output_text, 1);
  set_pref_bool(pref_output_enabled, 1);
  ccl_host.main_loop_running = [] { return true; };
  const platform::Rect client = platform::client_rect(window);
  for (int n = 1; n <= 3; ++n)
    if (create_text_area(window, n, text_window_capacity, client.width(), client.height()) != 0) return false;
  reset_lens_sheet();
  // The shell makes a shown level's area the active one: its rows are then stored as they
  // are printed and painted once, when the output window is refreshed.
  active_area = 3;
  cell_event_record shown{};
  shown.kind = cell_kind_shown;
  return lens_sheet_callback(shown) == 0;
}

void BM_ValueEdit(benchmark::State& state) {
  cell_event_record edit{};
  edit.kind = cell_kind_value;
  edit.field_code = field_thickness;
  edit.row = edit.column = edited_surface;
  edit.value_type = 2;
  bool thicker = false;
  for (auto _ : state) {
    thicker = !thicker;
    edit.value.d = thicker ? 3.5 : 3.0;
    if (lens_sheet_callback(edit) != 0) state.SkipWithError("the edit failed");
  }
}
BENCHMARK(BM_ValueEdit)->Unit(benchmark::kMillisecond);

void BM_SheetRender(benchmark::State& state) {
  for (auto _ : state) {
    clear_text_area(3, 0);
    render_lens_sheet();
    benchmark::DoNotOptimize(refresh_output_window());
  }
}
BENCHMARK(BM_SheetRender)->Unit(benchmark::kMillisecond);

void BM_SameRowsAsText(benchmark::State& state) {
  for (auto _ : state) {
    clear_text_area(1, 0);
    if (ccl_execute_string("list_surfaces_radius 1", 0) != 0) state.SkipWithError("the listing failed");
    benchmark::DoNotOptimize(refresh_output_window());
  }
}
BENCHMARK(BM_SameRowsAsText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("KERU_HEADLESS", "1", 0);
  platform::Application application(argc, argv);
  platform::register_class({"bench_sheet", plain_procedure});
  window = platform::create_window(
      {"bench_sheet", "Lens", platform::style_visible, platform::rect_of_size(0, 0, 1000, 2 + 40 * 17)});
  if (!bring_up_lens_database("lens_sheet") || !type_long_lens() || !open_sheet()) {
    std::fprintf(stderr, "lens_sheet_bench: the lens or its sheet could not be set up\n");
    return 1;
  }
  ratio_reporter reporter;
  const int status = run_lens_benchmarks(argc, argv, &reporter);
  std::printf("\nSame run, side by side:\n");
  reporter.print_ratio("sheet render / plain rows", "BM_SheetRender", "BM_SameRowsAsText", 2.0);
  return bench_status(status);
}
