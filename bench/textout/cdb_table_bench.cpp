// The database table: sorting by a text column against std::stable_sort of the same keys,
// and reading a file, writing it synced and writing it without the sync against reading
// its lines alone, in one run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "textout/database/cdb_table.h"

namespace {

std::string random_name(std::mt19937& random) {
  std::string name;
  for (int k = 0; k < 10; ++k) name += static_cast<char>((random() % 2 ? 'a' : 'A') + random() % 26);
  return name;
}

// A table of n rows: a text column, an integer and a real.
std::string table_text(int n) {
  std::mt19937 random(12345);
  std::string text = ",=lb....cdb0%-12s%8d%12.4f\n,,,,,,,,,,,\nName,Count,Focal\n";
  for (int r = 0; r < n; ++r) {
    text += random_name(random) + "," + std::to_string(random() % 100000) + "," +
            std::to_string((random() % 100000) / 7.0) + "\n";
  }
  return text;
}

struct table_file {
  std::string folder;
  std::string path;
  explicit table_file(int rows) {
    char pattern[] = "/tmp/keru_cdb_bench_XXXXXX";
    folder = mkdtemp(pattern);
    path = folder + "/bench.cdb";
    std::ofstream(path) << table_text(rows);
  }
  ~table_file() { std::filesystem::remove_all(folder); }
};

void BM_SortThirtyThousandRowsByText(benchmark::State& state) {
  table_file file(30000);
  cdb.file_name = file.path;
  if (cdb_read_file() != 0) state.SkipWithError("table not read");
  const std::vector<cdb_row> rows = cdb.table.rows;
  for (auto _ : state) {
    state.PauseTiming();
    cdb.table.rows = rows;
    state.ResumeTiming();
    cdb_sort_rows(0, true);
  }
  cdb_reset();
}
BENCHMARK(BM_SortThirtyThousandRowsByText)->Unit(benchmark::kMillisecond);

void BM_StableSortOfTheSameKeys(benchmark::State& state) {
  table_file file(30000);
  cdb.file_name = file.path;
  if (cdb_read_file() != 0) state.SkipWithError("table not read");
  std::vector<std::string> keys;
  for (const cdb_row& row : cdb.table.rows) keys.push_back(row[0].s);
  cdb_reset();
  for (auto _ : state) {
    std::vector<std::string> copy = keys;
    std::stable_sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_StableSortOfTheSameKeys)->Unit(benchmark::kMillisecond);

// Reading and writing apart: the write renames a synced temporary file over the table, so
// its time is mostly the disk's; the same text written without the sync shows the rest.
void BM_ReadTenThousandRows(benchmark::State& state) {
  table_file file(10000);
  for (auto _ : state) {
    cdb.file_name = file.path;
    if (cdb_read_file() != 0) state.SkipWithError("table not read");
  }
  cdb_reset();
}
BENCHMARK(BM_ReadTenThousandRows)->Unit(benchmark::kMillisecond);

void BM_WriteTenThousandRowsSynced(benchmark::State& state) {
  table_file file(10000);
  cdb.file_name = file.path;
  if (cdb_read_file() != 0) state.SkipWithError("table not read");
  for (auto _ : state) {
    if (cdb_write_file() != 0) state.SkipWithError("table not written");
  }
  cdb_reset();
}
BENCHMARK(BM_WriteTenThousandRowsSynced)->Unit(benchmark::kMillisecond);

void BM_WriteTenThousandRowsWithoutSync(benchmark::State& state) {
  table_file file(10000);
  cdb.file_name = file.path;
  if (cdb_read_file() != 0) state.SkipWithError("table not read");
  for (auto _ : state) {
    const std::string text = cdb_file_text(cdb.table);
    std::FILE* out = std::fopen(file.path.c_str(), "wb");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size()) state.SkipWithError("table not written");
    if (out) std::fclose(out);
  }
  cdb_reset();
}
BENCHMARK(BM_WriteTenThousandRowsWithoutSync)->Unit(benchmark::kMillisecond);

void BM_ReadTheLinesAlone(benchmark::State& state) {
  table_file file(10000);
  for (auto _ : state) {
    std::ifstream in(file.path);
    std::string line;
    std::size_t total = 0;
    while (std::getline(in, line)) total += line.size();
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ReadTheLinesAlone)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
