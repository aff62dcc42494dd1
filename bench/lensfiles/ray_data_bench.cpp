// Reading 100,000 version-2 rays through the source reader, placement included, beside
// the same lines parsed with strtod alone: the reader should stay within 1.5 times the
// bare parse.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "lens/lens_globals.h"
#include "lensfiles/ray_data.h"

namespace {

constexpr int ray_count = 100000;

const std::string& ray_file() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "keru_bench_rays.txt").string();
    std::ofstream out(p);
    out << "!! Source file: bench\nVersion:1.2\n3\n4\n5\n6\n7\n";
    for (int i = 0; i < ray_count; ++i) {
      const double x = (i % 317) * 0.0123, y = (i % 211) * -0.0371;
      out << "Ray " << x << ' ' << y << " 0.25 0.1 -0.2 0.9746794344808963 " << (i % 7) * 0.125 << '\n';
    }
    return p;
  }();
  return path;
}

void source_reader(benchmark::State& state) {
  lens_unit_mm = 1.0;
  for (auto _ : state) {
    int version = 0;
    if (open_ray_data(source_ray_reader(), ray_file(), version) != ray_data_done) state.SkipWithError("open");
    set_ray_placement(source_ray_reader(), 10, 20, 30, 1, 2);
    ray_record ray{};
    double sum = 0;
    while (read_source_ray(source_ray_reader(), ray) == ray_data_done) sum += ray[0];
    benchmark::DoNotOptimize(sum);
    close_ray_data(source_ray_reader());
  }
  state.SetItemsProcessed(state.iterations() * ray_count);
}
BENCHMARK(source_reader)->Unit(benchmark::kMillisecond);

void strtod_alone(benchmark::State& state) {
  for (auto _ : state) {
    std::ifstream in(ray_file());
    std::string line;
    double sum = 0;
    for (int header = 0; header < 7; ++header) std::getline(in, line);
    while (std::getline(in, line)) {
      const char* p = line.c_str() + 3;
      char* end = nullptr;
      for (int k = 0; k < 7; ++k, p = end) sum += std::strtod(p, &end);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * ray_count);
}
BENCHMARK(strtod_alone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
