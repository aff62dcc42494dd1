// The STEP export of a triplet of conic elements, written as B-spline patches, against
// formatting the same count of numbers alone: the writing around the numbers should cost
// no more than twice the numbers themselves (within 3x of them).
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/step_exporter.h"
#include "lens/lens_globals.h"
#include "lens/surface_array.h"
#include "raytrace/surface_geometry.h"

namespace {

class conic_triplet {
 public:
  conic_triplet() : surfaces_(8), media_(8) {
    const char* glass[8] = {"AIR       ", "N15       ", "AIR       ", "N16       ",
                            "AIR       ", "N15       ", "AIR       ", "AIR       "};
    const double curvature[8] = {0, 0.02, -0.01, -0.015, 0.015, 0.01, -0.02, 0};
    for (std::size_t i = 0; i < surfaces_.size(); ++i) {
      surface_record& s = surfaces_[i];
      std::memset(&s, 0, sizeof s);
      std::memcpy(s.glass_name, glass[i], 11);
      s.medium_kind = s.medium_kind_before = medium_air;
      media_[i].assign(4, 1.0);
      s.index_after = media_[i].data();
      s.CV = curvature[i];
      s.CC = i >= 1 && i <= 6 ? -0.5 : 0;
      s.TH = i % 2 == 1 ? 4 : 2;
      s.AP = 10;
      s.surface_type = i >= 1 && i <= 6 ? 4 : 0;
    }
    surfaces_[0].TH = 10;
    surface_array = surfaces_.data();
    image_surface = 7;
    lens_unit_mm = 1;
    num_wavelengths = 1;
    update_global_coordinates(-1);
  }
  ~conic_triplet() { surface_array = nullptr; }

 private:
  std::vector<surface_record> surfaces_;
  std::vector<std::vector<double>> media_;
};

void step_export_conic_triplet(benchmark::State& state) {
  const conic_triplet lens;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text;
    step_exporter().write(text, "triplet.stp");
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(step_export_conic_triplet)->Unit(benchmark::kMillisecond);

// The numbers of the same file, formatted alone.
void step_numbers_of_conic_triplet(benchmark::State& state) {
  const conic_triplet lens;
  std::string text;
  step_exporter().write(text, "triplet.stp");
  // Every real is written with a decimal point after a digit.
  std::size_t numbers = 0;
  for (std::size_t k = 1; k < text.size(); ++k) numbers += text[k] == '.' && std::isdigit(static_cast<unsigned char>(text[k - 1])) ? 1 : 0;
  std::vector<double> values(numbers);
  for (std::size_t k = 0; k < numbers; ++k) values[k] = 0.1 * static_cast<double>(k) - 17.25;
  for (auto _ : state) {
    std::size_t length = 0;
    for (const double v : values) length += step_real(v).size();
    benchmark::DoNotOptimize(length);
  }
  state.counters["numbers"] = static_cast<double>(numbers);
}
BENCHMARK(step_numbers_of_conic_triplet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
