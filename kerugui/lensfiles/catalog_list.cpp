// The list of catalog lenses the user chooses from: the entries of the selected type
// inside the focal-length and diameter windows, sorted, with the one nearest the centre
// preselected; and the records and vendor names behind an entry.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/base.h"
#include "lensfiles/stock_lens_catalog.h"
#include "numerics/numerics.h"

namespace {

bool in_window(std::int32_t value, std::int32_t centre, std::int32_t range) {
  const long long v = value, c = centre, r = range;
  return v >= c - r && v <= c + r;
}

bool kept(const catalog_lens_entry& e) {
  const bool type = lens_catalog.type_selection == 3 ? e.lens_type >= 3 : e.lens_type == lens_catalog.type_selection;
  return type && in_window(e.focal_length, lens_catalog.central_focal_length, lens_catalog.focal_length_range) &&
         in_window(e.diameter, lens_catalog.central_diameter, lens_catalog.diameter_range);
}

template <typename T>
int order(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

int compare_catalog_lenses(std::int16_t a, std::int16_t b) {
  const catalog_lens_entry& x = lens_catalog.entries[a];
  const catalog_lens_entry& y = lens_catalog.entries[b];
  switch (lens_catalog.sort_key) {
    case sort_by_focal_length:
      if (const int o = order(x.focal_length, y.focal_length)) return o;
      return order(x.diameter, y.diameter);
    case sort_by_diameter:
      if (const int o = order(x.diameter, y.diameter)) return o;
      return order(x.focal_length, y.focal_length);
    case sort_by_part: return std::strcmp(x.part_name, y.part_name);
    default: return order(a, b);
  }
}

long long distance(std::int32_t value, std::int32_t centre) {
  return std::llabs(static_cast<long long>(value) - centre);
}

void preselect_nearest() {
  lens_catalog.selected = -1;
  long long best_first = 0, best_second = 0;
  for (const std::int16_t i : lens_catalog.shown) {
    const catalog_lens_entry& e = lens_catalog.entries[i];
    long long first = distance(e.focal_length, lens_catalog.central_focal_length);
    long long second = distance(e.diameter, lens_catalog.central_diameter);
    if (lens_catalog.sort_key == sort_by_diameter) std::swap(first, second);
    if (lens_catalog.selected < 0 || first < best_first || (first == best_first && second < best_second)) {
      lens_catalog.selected = i;
      best_first = first;
      best_second = second;
    }
  }
}

}  // namespace

void sort_catalog_list() {
  // Part-name order shows the file's own order, which vendors keep by series.
  if (lens_catalog.sort_key == sort_by_part || lens_catalog.shown.size() < 2) return;
  heap_sort_indices(&compare_catalog_lenses, lens_catalog.shown.data(), static_cast<int>(lens_catalog.shown.size()));
}

void rebuild_catalog_list() {
  lens_catalog.shown.clear();
  for (std::size_t i = 0; i < lens_catalog.entries.size(); ++i)
    if (kept(lens_catalog.entries[i])) lens_catalog.shown.push_back(static_cast<std::int16_t>(i));
  sort_catalog_list();
  preselect_nearest();
}

std::vector<std::string> catalog_list_rows() {
  std::vector<std::string> rows;
  for (const std::int16_t i : lens_catalog.shown) {
    const catalog_lens_entry& e = lens_catalog.entries[i];
    char row[64];
    if (lens_catalog.sort_key == sort_by_part) std::snprintf(row, sizeof row, "%s", e.part_name);
    else if (lens_catalog.sort_key == sort_by_diameter) std::snprintf(row, sizeof row, " %7.3f", e.diameter / 1000.0);
    else std::snprintf(row, sizeof row, "%9.3f", e.focal_length / 1000.0);
    rows.emplace_back(row);
  }
  return rows;
}

int find_catalog_part(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (std::size_t i = 0; i < lens_catalog.entries.size(); ++i)
    if (upper == lens_catalog.entries[i].part_name) return static_cast<int>(i);
  return -1;
}

std::string vendor_text(const char* part_name) {
  int length = 0;
  while (length < lens_catalog.longest_code && part_name[length] >= ' ' && part_name[length] <= '_') ++length;
  for (; length >= lens_catalog.shortest_code && length > 0; --length) {
    const std::int32_t code = vendor_code_value(part_name, length);
    for (const auto& v : lens_catalog.vendors)
      if (v.code == code) {
        const std::size_t n = std::strlen(v.name);
        return std::string((38 - n) / 2, ' ') + v.name;
      }
  }
  return " ";
}

bool open_catalog_records() {
  int refused = 0;
  if (!lens_catalog.dat) lens_catalog.dat = open_user_file(catalog_file_path(lens_catalog.name, "dat"), refused);
  return lens_catalog.dat != nullptr;
}

void close_catalog_records() {
  if (lens_catalog.dat) std::fclose(lens_catalog.dat);
  lens_catalog.dat = nullptr;
}

bool read_catalog_record(int entry, std::string& record) {
  if (entry < 0 || entry >= static_cast<int>(lens_catalog.entries.size())) return false;
  if (!open_catalog_records()) return false;
  const catalog_lens_entry& e = lens_catalog.entries[entry];
  record.assign(static_cast<std::size_t>(e.record_length), '\0');
  if (std::fseek(lens_catalog.dat, e.record_offset, SEEK_SET) != 0) return false;
  // The file may have shrunk since the index was checked against it.
  return std::fread(record.data(), 1, record.size(), lens_catalog.dat) == record.size();
}

std::vector<std::string> catalog_record_items(const std::string& record) {
  std::vector<std::string> items;
  std::string item;
  bool quoted = false;
  auto flush = [&] {
    const auto first = item.find_first_not_of(" \t\r\n");
    if (first != std::string::npos) items.push_back(item.substr(first, item.find_last_not_of(" \t\r\n") - first + 1));
    item.clear();
  };
  for (const char c : record) {
    if (c == '"') quoted = !quoted;
    // A quoted text ends with its row.
    if (c == '\n') quoted = false;
    if ((c == ';' && !quoted) || c == '\n') flush();
    else item += c;
  }
  flush();
  return items;
}

std::string catalog_item_keyword(const std::string& item) { return item.substr(0, item.find_first_of(" \t")); }

std::string catalog_item_value(const std::string& item) {
  const auto blank = item.find_first_of(" \t");
  if (blank == std::string::npos) return {};
  const auto start = item.find_first_not_of(" \t", blank);
  return start == std::string::npos ? std::string() : item.substr(start);
}
