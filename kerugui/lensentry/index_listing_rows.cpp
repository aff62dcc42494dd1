// The refractive-index and TN5 rows of the lens-data listings: the media after each
// surface at every lens wavelength.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "lens/lens.h"
#include "base/base.h"
#include "lensentry/entry_support.h"
#include "lensentry/listing.h"

namespace {

constexpr int msg_indices = -1601, msg_three_columns = -1602, msg_few_columns = -1603, msg_wavelength_label = -1604,
              msg_line_end = -1791, msg_image_row = -1775, msg_tn5 = -1860, msg_tn5_columns = -1861,
              msg_tn5_label = -1862;
constexpr int continuation = 20;  // the columns before the values of a continuation line

// "%3d   " and four blanks, then the indices at the first wavelengths and, with three or
// more, the dispersion number and the thermal expansion, each a blank and eleven characters.
constexpr std::string_view index_row_start = " {0,2}\\d{1,3}    ";
const column_layout one_wavelength_rows{"refractive indices (one wavelength)",
                                        {{0, msg_few_columns}, {0, msg_wavelength_label, 1}, {1, msg_line_end}},
                                        index_row_start,
                                        {{"SRF", 10}, {"WVL 1", 12}}};
const column_layout two_wavelength_rows{
    "refractive indices (two wavelengths)",
    {{0, msg_few_columns}, {0, msg_wavelength_label, 1}, {1, msg_wavelength_label, 2}, {1, msg_line_end}},
    index_row_start,
    {{"SRF", 10}, {"WVL 1", 12}, {"WVL 2", 12}}};
const column_layout three_wavelength_rows{
    "refractive indices",
    {{0, msg_three_columns}},
    index_row_start,
    {{"SRF", 10}, {"WVL 1", 12}, {"WVL 2", 12}, {"WVL 3", 12}, {"VNO", 12}, {"TCE", 12}}};

// "%3d   ", the glass name of ten characters and four blanks, then the TN5 values of the
// first five wavelengths, each a blank and eleven characters under its label; the values of
// further wavelengths follow on continuation lines as their labels do.
constexpr int tn5_per_line = 5;
const column_layout tn5_rows{"TN5 values",
                             {{0, msg_tn5_columns}, {1, msg_tn5_label}},
                             " {0,2}\\d{1,3}   ",
                             {{"SRF", 6}, {"GLASS", 14}, {"WVL %d", 12}},
                             0,
                             tn5_per_line};

double index_at(const surface_record& r, int w) { return r.index_after ? r.index_after[w] : 1.0; }

// The labels of wavelengths first.. (at most per_line), each as wide as a value field.
void wavelength_labels(int message, int first, int per_line) {
  for (int w = first; w < num_wavelengths && w < first + per_line; ++w) {
    if (w + 1 < 10) sink::print_blanks(1);
    sink::msg_print(message, {w + 1});
  }
  sink::print_newline();
}

// Values from wavelength first on, per_line to a line, continuation lines indented.
void value_lines(int first, int per_line, double (*value)(const surface_record&, int), const surface_record& r) {
  for (int w = first, on_line = 0; w < num_wavelengths; ++w) {
    if (on_line == per_line) {
      sink::print_newline();
      sink::print_blanks(continuation);
      on_line = 0;
    }
    print_listing_value(value(r, w));
    ++on_line;
  }
  sink::print_newline();
}

std::string catalog_of(const surface_record& r) {
  char name[glass_name_length + 1];
  std::snprintf(name, sizeof name, "%s", r.glass_name);
  int catalog = -1;
  if (find_catalog_glass(name, catalog) < 0 || catalog < 0 || catalog >= static_cast<int>(glass_catalog_names.size()))
    return {};
  std::string text = glass_catalog_names[catalog];
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

double tn5_at(const surface_record& r, int w) {
  if (r.TN5) return r.TN5[w];
  const int entry = find_glass_table_entry(r.glass_name);
  if (entry >= 0 && static_cast<std::size_t>(w) < glass_table[entry].transmissions.size())
    return glass_table[entry].transmissions[w];
  return 1.0;
}

}  // namespace

void index_row() {
  if (listing_first_row) {
    listing_heading(msg_indices);
    if (num_wavelengths < 3) {
      print_column_headings(num_wavelengths == 1 ? one_wavelength_rows : two_wavelength_rows);
      sink::print_newline();
    } else {
      print_column_headings(three_wavelength_rows);
      sink::print_newline();
      for (int w = 3; w < num_wavelengths; w += 4) {
        sink::print_blanks(continuation);
        wavelength_labels(msg_wavelength_label, w, 4);
      }
    }
  }
  const surface_record& r = *listing_record;
  start_surface_row();
  if (listing_surface == image_surface) {
    print_message_line(msg_image_row);
    return;
  }
  sink::print_blanks(4);
  for (int w = 0; w < num_wavelengths && w < 3; ++w) print_listing_value(index_at(r, w));
  if (num_wavelengths >= 3) {
    const double spread = index_at(r, 1) - index_at(r, 2);
    print_listing_value(spread == 0 ? 0.0 : (index_at(r, 0) - 1) / spread);
    print_listing_value(r.TCE);
  }
  sink::print_newline();
  if (num_wavelengths >= 4) {
    const std::string catalog = catalog_of(r);
    if (catalog.empty()) sink::print_blanks(continuation);
    else sink::print_formatted("      %-14s", catalog.c_str());
    value_lines(3, 4, &index_at, r);
  }
  const int entry = find_glass_table_entry(r.glass_name);
  if (entry >= 0 && glass_table[entry].range_warned) print_glass_notice(r.glass_name, listing_surface);
}

void tn5_row() {
  if (listing_first_row) {
    listing_heading(msg_tn5);
    print_column_headings(tn5_rows, 0, std::min(num_wavelengths, tn5_per_line));
    sink::print_newline();
    for (int w = tn5_per_line; w < num_wavelengths; w += tn5_per_line) {
      sink::print_blanks(continuation);
      wavelength_labels(msg_tn5_label, w, tn5_per_line);
    }
  }
  const surface_record& r = *listing_record;
  start_surface_row();
  if (listing_surface == image_surface) {
    print_message_line(msg_image_row);
    return;
  }
  const bool trimmed = pref_bool(pref_trim_numeric_output);
  set_pref_bool(pref_trim_numeric_output, ccl_on);
  sink::print_formatted("%s", r.glass_name);
  sink::print_blanks(4);
  value_lines(0, tn5_per_line, &tn5_at, r);
  set_pref_bool(pref_trim_numeric_output, trimmed);
}
