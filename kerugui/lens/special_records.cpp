#include <cstdlib>
#include <cstring>

#include "lens/special_records.h"

namespace {

// One block: the record, then the doubles, then any text.
void* alloc_block(std::size_t head, std::size_t doubles, std::size_t text) {
  const std::size_t aligned = (head + alignof(double) - 1) / alignof(double) * alignof(double);
  void* block = std::calloc(1, aligned + doubles * sizeof(double) + text);
  return block;
}

double* behind(void* record, std::size_t head) {
  const std::size_t aligned = (head + alignof(double) - 1) / alignof(double) * alignof(double);
  return reinterpret_cast<double*>(static_cast<char*>(record) + aligned);
}

}  // namespace

asphere_record* alloc_asphere_record(int working_count, int nominal_count) {
  if (working_count < 0 || nominal_count < 0) return nullptr;
  const std::size_t n = static_cast<std::size_t>(working_count) + static_cast<std::size_t>(nominal_count);
  auto* rec = static_cast<asphere_record*>(alloc_block(sizeof(asphere_record), n, 0));
  if (!rec) return nullptr;
  rec->working_count = static_cast<std::int16_t>(working_count);
  rec->nominal_count = static_cast<std::int16_t>(nominal_count);
  rec->working = behind(rec, sizeof(asphere_record));
  rec->nominal = rec->working + working_count;
  return rec;
}

diffractive_record* alloc_diffractive_record(int working_count, int nominal_count, const char* label) {
  if (working_count < 0 || nominal_count < 0) return nullptr;
  const std::size_t n = static_cast<std::size_t>(working_count) + static_cast<std::size_t>(nominal_count);
  const std::size_t text = label ? std::strlen(label) + 1 : 0;
  auto* rec = static_cast<diffractive_record*>(alloc_block(sizeof(diffractive_record), n, text));
  if (!rec) return nullptr;
  rec->working_count = static_cast<std::int16_t>(working_count);
  rec->nominal_count = static_cast<std::int16_t>(nominal_count);
  rec->working = behind(rec, sizeof(diffractive_record));
  rec->nominal = rec->working + working_count;
  if (label) {
    rec->doe_label = reinterpret_cast<char*>(rec->nominal + nominal_count);
    std::memcpy(rec->doe_label, label, text);
  }
  return rec;
}

table_data_record* clone_table_data(int n) {
  if (n < 0) return nullptr;
  const std::size_t points = static_cast<std::size_t>(n) + 1;
  auto* rec = static_cast<table_data_record*>(alloc_block(sizeof(table_data_record), 4 * points, 0));
  if (!rec) return nullptr;
  rec->abscissae = behind(rec, sizeof(table_data_record));
  rec->slopes = rec->abscissae + points;
  rec->curvatures = rec->slopes + points;
  rec->sags = rec->curvatures + points;
  rec->point_count = n + 1;
  rec->table_changed = 1;
  rec->table_kind = 14;
  return rec;
}

void free_special_record(void* record) { std::free(record); }
