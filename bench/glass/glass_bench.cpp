// Cost of the glass code on its hot paths: indices of a table entry for a full set of
// wavelengths, a model-glass interpolation, and a catalog lookup with its full read.

#include "lens/dispersion_formulas.h"
#include "lens/glass_catalog.h"
#include "lens/glass_lens_link.h"
#include "lens/glass_reset.h"
#include "lens/glass_table.h"
#include "lens/lens_globals.h"
#include "lens/lens_reset.h"
#include "base/program_folders.h"
#include "lens/model_glass.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

void start_lens(int wavelengths) {
  reset_glass_subsystem();
  reset_lens_database();
  pref_store_layout();
  read_preferences("/nonexistent/keru.ini");
  alloc_lens();
  reset_new_lens_data();
  for (int i = 0; i < wavelengths; ++i) wavelength_table[i] = {0.4 + 0.6 * i / wavelengths, 1.0};
  num_wavelengths = wavelengths;
  lens_temperature = 25.0;
  create_glass_table();
}

glass_table_entry sellmeier_glass() {
  glass_table_entry e;
  std::memcpy(e.name, "N-BK7     ", 11);
  e.dispersion_kind = dispersion_sellmeier;
  const double c[6] = {1.03961212, 0.231792344, 1.01046945, 0.00600069867, 0.0200179144, 103.560653};
  std::copy(c, c + 6, e.dispersion);
  e.dndt_kind = dndt_schott;
  const double d[6] = {1.86e-6, 1.31e-8, -1.37e-11, 4.34e-7, 6.27e-10, 0.17};
  std::copy(d, d + 6, e.dndt);
  return e;
}

void BM_glass_indices(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  start_lens(count);
  glass_table_entry glass = sellmeier_glass();
  std::vector<double> out(static_cast<size_t>(count));
  for (auto _ : state) {
    glass_indices(glass, count, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_glass_indices)->Arg(3)->Arg(25);

void BM_model_glass(benchmark::State& state) {
  start_lens(25);
  glass_table_entry model;
  std::memcpy(model.name, "MODEL     ", 11);
  model.dispersion_kind = dispersion_model;
  model.model_wavelengths = {0.48613, 0.58756, 0.65627, 1.0};
  model.model_values = {1.61, 1.6, 1.596, 1.59};
  model.model_wavelengths.resize(25, 0.0);
  model.model_values.resize(25, 0.0);
  std::vector<double> out(25);
  for (auto _ : state) {
    model_glass_interpolate(model, 25, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_model_glass);

const char* shipped_public() { return KERU_SOURCE_PUBLIC; }

void BM_catalog_lookup_and_read(benchmark::State& state) {
  start_lens(3);
  public_directory = shipped_public();
  load_glass_catalogs();
  char name[11];
  glass_table_entry record;
  for (auto _ : state) {
    std::memcpy(name, "N-BK7     ", 11);
    int catalog = -1;
    const int offset = find_catalog_glass(name, catalog);
    Cread_glc(offset, catalog, record);
    benchmark::DoNotOptimize(record.dispersion);
  }
}
BENCHMARK(BM_catalog_lookup_and_read);

void BM_load_shipped_catalogs(benchmark::State& state) {
  start_lens(3);
  public_directory = shipped_public();
  // The indexes are read at the first look into the set.
  for (auto _ : state) {
    load_glass_catalogs();
    benchmark::DoNotOptimize(glass_catalogs[0].count);
  }
}
BENCHMARK(BM_load_shipped_catalogs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
