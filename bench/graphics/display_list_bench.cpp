// Drawing 100,000 segments in a graphics window: recording them (against converting the
// same points alone), and replaying the list into a 1000 x 625 canvas (against the
// platform painter drawing the same pixel runs). After the table the two ratios of the
// run: recording should stay within 5 times the conversion, replay within 10 times the
// painter. Then the same list written as an HPGL plot file, against replaying it into the
// canvas: within 2 times.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QImage>

#include "Platform/DeviceContext.h"
#include "graphics/gfx_export.h"
#include "graphics/gfx_state.h"
#include "ratio_reporter.h"

namespace {

constexpr int segments = 100000;
constexpr int width = 1000;
constexpr int height = 625;

std::vector<double> xs, ys;

void make_points() {
  if (!xs.empty()) return;
  for (int i = 0; i <= segments; ++i) {
    const double t = i * 0.001;
    xs.push_back(0.5 + 0.45 * std::sin(3 * t));
    ys.push_back(0.5 + 0.45 * std::cos(5 * t));
  }
}

struct window_setup {
  platform::Bitmap bitmap{width, height, platform::rgb(0, 0, 0)};
  platform::DeviceContext dc{&bitmap.image()};
  window_setup() {
    gfx_reset_subsystem();
    gfx_window_attach(1, width, height, platform::no_window, &dc);
    gfx_set_output_window(1);
  }
  ~window_setup() { gfx_reset_subsystem(); }
  void draw_all() {
    gfx_move(xs[0], ys[0]);
    for (int i = 1; i <= segments; ++i) gfx_draw(xs[i], ys[i]);
    gfx_flush(0);
  }
};

void convert_points(benchmark::State& state) {
  make_points();
  window_setup w;
  for (auto _ : state) {
    for (int i = 0; i <= segments; ++i) benchmark::DoNotOptimize(gfx_user_to_device(xs[i], ys[i]));
  }
}
BENCHMARK(convert_points)->Unit(benchmark::kMillisecond);

void record_only(benchmark::State& state) {
  make_points();
  window_setup w;
  for (auto _ : state) {
    gfx_clear(0);
    gfx_defer_paint();
    w.draw_all();
  }
}
BENCHMARK(record_only)->Unit(benchmark::kMillisecond);

void replay(benchmark::State& state) {
  make_points();
  window_setup w;
  gfx_defer_paint();
  w.draw_all();
  gfx_paint_now = 1;
  gfx_deferred = 0;
  for (auto _ : state) gfx_replay(w.dc, 0);
}
BENCHMARK(replay)->Unit(benchmark::kMillisecond);

// The plot file goes to the temporary folder; writing it includes opening and closing it.
void hpgl_export(benchmark::State& state) {
  make_points();
  window_setup w;
  gfx_defer_paint();
  w.draw_all();
  gfx_paint_now = 1;
  gfx_deferred = 0;
  const char* folder = std::getenv("TMPDIR");
  const std::string name = std::string(folder && *folder ? folder : "/tmp") + "/keru_bench_plot.hgl";
  for (auto _ : state)
    if (gfx_write_hpgl(name) != 0) state.SkipWithError("plot file not written");
  std::remove(name.c_str());
}
BENCHMARK(hpgl_export)->Unit(benchmark::kMillisecond);

void painter_runs(benchmark::State& state) {
  make_points();
  window_setup w;
  std::vector<std::vector<platform::Point>> runs;
  for (int start = 0; start < segments; start += 199) {
    std::vector<platform::Point> run;
    for (int i = start; i <= std::min(start + 199, segments); ++i)
      run.push_back(gfx_device_to_pixel(gfx_user_to_device(xs[i], ys[i])));
    runs.push_back(std::move(run));
  }
  w.dc.select_pen(platform::Pen{platform::LineStyle::solid, 0, platform::rgb(255, 255, 255)});
  for (auto _ : state)
    for (const auto& run : runs) {
      w.dc.polyline(run);
      w.dc.set_pixel(run.back(), platform::rgb(255, 255, 255));
    }
}
BENCHMARK(painter_runs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nSame run, side by side:\n");
  reporter.print_ratio("record_only / convert_points", "record_only", "convert_points", 5);
  reporter.print_ratio("replay / painter_runs", "replay", "painter_runs", 10);
  reporter.print_ratio("hpgl_export / replay", "hpgl_export", "replay", 2);
  benchmark::Shutdown();
  return bench_status(0);
}
