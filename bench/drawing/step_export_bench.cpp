// The STEP export of a triplet of aspheric elements, written as B-spline patches, against
// formatting the same count of numbers alone: the writing around the numbers should cost
// no more than twice the numbers themselves (within 3x of them).
#include <benchmark/benchmark.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/step_exporter.h"
#include "lens/lens_globals.h"
#include "raytrace/lens_setup.h"
#include "lens/surface_array.h"
#include "raytrace/surface_geometry.h"

namespace {

class asphere_triplet {
 public:
  asphere_triplet() : surfaces_(8), media_(8) {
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
      if (i >= 1 && i <= 6) {
        // An even aspheric series on the conic.
        s.asphere_record = alloc_asphere_record(3, 3);
        const double terms[3] = {0, 1e-5, -2e-8};
        std::memcpy(s.asphere_record->working, terms, sizeof terms);
        std::memcpy(s.asphere_record->nominal, terms, sizeof terms);
        s.surface_type = 5;
      }
    }
    surfaces_[0].TH = 10;
    surface_array = surfaces_.data();
    image_surface = 7;
    lens_unit_mm = 1;
    num_wavelengths = 1;
    update_global_coordinates(-1);
  }
  ~asphere_triplet() {
    for (surface_record& s : surfaces_) free_special_record(s.asphere_record);
    surface_array = nullptr;
  }

 private:
  std::vector<surface_record> surfaces_;
  std::vector<std::vector<double>> media_;
};

void step_export_asphere_triplet(benchmark::State& state) {
  const asphere_triplet lens;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text;
    step_exporter().write(text, "triplet.stp");
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(step_export_asphere_triplet)->Unit(benchmark::kMillisecond);

// The numbers of the same file, formatted alone into one text, as the export writes them.
void step_numbers_of_asphere_triplet(benchmark::State& state) {
  const asphere_triplet lens;
  std::string text;
  step_exporter().write(text, "triplet.stp");
  // The file's own reals, read back: each has a decimal point after a digit, and begins after
  // "(" or ",".
  std::vector<double> values;
  for (std::size_t k = 1; k < text.size(); ++k) {
    if (text[k - 1] != '(' && text[k - 1] != ',') continue;
    const std::size_t end = text.find_first_of(",)", k);
    const std::string token = text.substr(k, end - k);
    const std::size_t dot = token.find('.');
    if (dot == std::string::npos || dot == 0 || !std::isdigit(static_cast<unsigned char>(token[dot - 1]))) continue;
    double v = 0;
    if (std::from_chars(token.data(), token.data() + token.size(), v).ec == std::errc()) values.push_back(v);
  }
  const std::size_t numbers = values.size();
  std::string all;
  all.reserve(text.size());
  for (auto _ : state) {
    all.clear();
    for (const double v : values) step_append_real(all, v);
    benchmark::DoNotOptimize(all.data());
  }
  state.counters["numbers"] = static_cast<double>(numbers);
}
BENCHMARK(step_numbers_of_asphere_triplet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
