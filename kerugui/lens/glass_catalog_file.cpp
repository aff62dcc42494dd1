#include "Platform/SaveFile.h"
#include "Platform/UserFolder.h"
#include "base/base.h"
#include "lens/c_locale_scope.h"
#include "lens/dispersion_formulas.h"
#include "lens/glass_catalog.h"
#include "lens/glass_lens_link.h"
#include "lens/glass_scan.h"
#include "lens/preferences.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// A catalog line is read whole and scanned from memory, so a group missing at the end
// of one glass's line never takes values from the next glass's line.
constexpr size_t max_full_line = 65536;

struct dispersion_layout {
  int32_t kind;
  int expected;
  const char* count_error;
  const char* coefficient_error;
};

constexpr dispersion_layout dispersion_layouts[] = {
    {dispersion_laurent, 6,
     "ERROR: incorrect number(%d) of Laurent dispersion coefficients for glass %s expecting 6.\n",
     "ERROR: reading Laurent dispersion coefficient(%d) for glass %s.\n"},
    {dispersion_sellmeier, 6,
     "ERROR: incorrect number(%d) of Sellmeier dispersion coefficients for glass %s expecting 6.\n",
     "ERROR: reading Sellmeier dispersion coefficient(%d) for glass %s.\n"},
    {dispersion_conrady, 3,
     "ERROR: incorrect number(%d) of Conrady dispersion coefficients for glass %s expecting 3.\n", nullptr},
    {dispersion_hikari, 9,
     "ERROR: incorrect number(%d) of Hikari dispersion coefficients for glass %s expecting 9.\n",
     "ERROR: reading Hikari dispersion coefficient(%d) for glass %s.\n"},
    {dispersion_herzberger, 6,
     "ERROR: incorrect number(%d) of Herzberger dispersion coefficients for glass %s expecting 6.\n",
     "ERROR: reading Herzberger dispersion coefficient(%d) for glass %s.\n"},
};

constexpr const char* conrady_errors[3] = {
    "ERROR: reading Conrady dispersion coefficient(1) for glass %s.\n",
    "ERROR: reading Conrady dispersion coefficient(2) for glass %s.\n",
    "ERROR: reading Conrady dispersion coefficient(3) for glass %s.\n",
};

constexpr const char* schott_errors[6] = {
    "ERROR: reading Schott dndt coefficient(1) for glass %s.\n",
    "ERROR: reading Schott dndt coefficient(2) for glass %s.\n",
    "ERROR: reading Schott dndt coefficient(3) for glass %s.\n",
    "ERROR: reading Schott dndt coefficient(4) for glass %s.\n",
    "ERROR: reading Schott dndt coefficient(5) for glass %s.\n",
    "ERROR: reading Schott dndt coefficient(6) for glass %s.\n",
};

constexpr const char* corning_errors[4] = {
    "ERROR: reading Corning dndt coefficient(1) for glass %s.\n",
    "ERROR: reading Corning dndt coefficient(2) for glass %s.\n",
    "ERROR: reading Corning dndt coefficient(3) for glass %s.\n",
    "ERROR: reading Corning dndt coefficient(4) for glass %s.\n",
};

void copy_catalog_fields(glass_table_entry& destination, const glass_table_entry& source) {
  std::memcpy(destination.name, source.name, sizeof destination.name);
  destination.range_warned = source.range_warned;
  destination.dispersion_kind = source.dispersion_kind;
  destination.dispersion_count = source.dispersion_count;
  std::copy(std::begin(source.dispersion), std::end(source.dispersion), destination.dispersion);
  destination.model_wavelengths.clear();
  destination.model_values.clear();
  destination.dndt_kind = source.dndt_kind;
  destination.dndt_count = source.dndt_count;
  std::copy(std::begin(source.dndt), std::end(source.dndt), destination.dndt);
  destination.absorption_kind = source.absorption_kind;
  destination.transmission_count = source.transmission_count;
  std::copy(std::begin(source.transmission_wavelengths), std::end(source.transmission_wavelengths),
            destination.transmission_wavelengths);
  std::copy(std::begin(source.transmission_values), std::end(source.transmission_values),
            destination.transmission_values);
  destination.expansion = source.expansion;
  destination.wavelength_min = source.wavelength_min;
  destination.wavelength_max = source.wavelength_max;
}

std::string read_line_at(FILE* file, int32_t offset, size_t most = max_full_line) {
  if (std::fseek(file, offset, SEEK_SET) != 0) glass_print("ERROR: the glass's line cannot be found again.\n");
  std::string line;
  int c;
  while ((c = std::fgetc(file)) != EOF && c != '\n' && line.size() < most) line.push_back(static_cast<char>(c));
  return line;
}

FILE* catalog_file(int32_t catalog) {
  return catalog >= 0 && static_cast<size_t>(catalog) < glass_catalog_files.size()
             ? glass_catalog_files[static_cast<size_t>(catalog)]
             : nullptr;
}

bool read_dispersion_group(FILE* line, glass_table_entry& d) {
  bool clean = true;
  const char* name = d.name;
  d.dispersion_kind = kind_not_read;
  d.dispersion_count = 0;
  clean &=
      QevFScanOne(line, " %d", &d.dispersion_kind, "ERROR: reading dispersion type for glass %s.\n", name);
  clean &= QevFScanOne(line, " %d", &d.dispersion_count,
                       "ERROR: reading number of dispersion coefficients for glass %s.\n", name);
  for (const auto& layout : dispersion_layouts) {
    if (layout.kind != d.dispersion_kind) continue;
    if (d.dispersion_count != layout.expected)
      glass_print(format_glass_message(layout.count_error, d.dispersion_count, name));
    for (int i = 0; i < layout.expected; ++i) {
      if (layout.coefficient_error == nullptr)
        clean &= QevFScanOne(line, " %le", &d.dispersion[i], conrady_errors[i], name);
      else clean &= QevFScanOne(line, " %le", &d.dispersion[i], layout.coefficient_error, i + 1, name);
    }
    return clean;
  }
  glass_print(format_glass_message("ERROR: unsupported dispersion type(%d) for glass %s.\n",
                                   d.dispersion_kind, name));
  // The writer puts coefficients after any kind; they are passed over so the later
  // groups are read from their own places.
  double dropped;
  for (int i = 0; i < std::min(d.dispersion_count, 9); ++i)
    if (std::fscanf(line, " %le", &dropped) != 1) break;
  return clean;
}

bool read_dndt_group(FILE* line, glass_table_entry& d) {
  bool clean = true;
  const char* name = d.name;
  d.dndt_kind = kind_not_read;
  d.dndt_count = 0;
  clean &=
      QevFScanOne(line, " %d", &d.dndt_kind, "ERROR: reading dndt variation type for glass %s.\n", name);
  clean &= QevFScanOne(line, " %d", &d.dndt_count, "ERROR: reading number dndt coefficients for glass %s.\n",
                       name);
  switch (d.dndt_kind) {
    case dndt_none:
      if (d.dndt_count > 0) {
        glass_print(format_glass_message("ERROR: too many coefficients(%d) for glass %s expected 0.\n",
                                         d.dndt_count, name));
        for (int i = 0; i < d.dndt_count && i < max_transmission_points; ++i) {
          double dropped = 0.0;
          clean &=
              QevFScanOne(line, " %le", &dropped, "ERROR: reading dndt coefficient %d of %d for glass %s.\n",
                          i + 1, d.dndt_count, name);
        }
      }
      break;
    case dndt_schott:
      if (d.dndt_count != 6)
        glass_print(format_glass_message(
            "ERROR: incorrect number(%d) of Schott dndt coefficients for glass %s expecting 6.\n",
            d.dndt_count, name));
      for (int i = 0; i < 6; ++i) clean &= QevFScanOne(line, " %le", &d.dndt[i], schott_errors[i], name);
      break;
    case dndt_plain:
      if (d.dndt_count != 1)
        glass_print(format_glass_message(
            "ERROR: incorrect number(%d) of dndt coefficients for glass %s expecting 1.\n", d.dndt_count,
            name));
      clean &= QevFScanOne(line, " %le", &d.dndt[0], "ERROR: reading thermal variation dndt for glass %s.\n",
                           name);
      break;
    case dndt_corning:
      if (d.dndt_count != 4)
        glass_print(format_glass_message(
            "ERROR: incorrect number(%d) of Corning dndt coefficients for glass %s expecting 4.\n",
            d.dndt_count, name));
      for (int i = 0; i < 4; ++i) clean &= QevFScanOne(line, " %le", &d.dndt[i], corning_errors[i], name);
      break;
    default:
      glass_print(format_glass_message("ERROR: unsupported dndt formula type(%d) for glass %s.\n",
                                       d.dndt_kind, name));
  }
  return clean;
}

bool read_absorption_group(FILE* line, glass_table_entry& d) {
  bool clean = true;
  const char* name = d.name;
  d.absorption_kind = kind_not_read;
  d.transmission_count = 0;
  clean &= QevFScanOne(line, " %d", &d.absorption_kind,
                       "ERROR: reading absorption variation type for glass %s.\n", name);
  clean &= QevFScanOne(line, " %d", &d.transmission_count,
                       "ERROR: reading number transmission coefficients for glass %s.\n", name);
  const int stated = std::max(0, d.transmission_count);
  d.transmission_count = std::min(stated, max_transmission_points);
  if (d.absorption_kind == 1) {
    for (int i = 0; i < d.transmission_count; ++i) {
      clean &= QevFScanOne(line, " %lf", &d.transmission_wavelengths[i],
                           "ERROR: reading absorption wavelength(%d) for glass %s.\n", i + 1, name);
      clean &= QevFScanOne(line, " %lf", &d.transmission_values[i],
                           "ERROR: reading absorption value(%d) for glass %s.\n", i + 1, name);
    }
    // Pairs beyond the table's room are passed over so the range group is found.
    double dropped;
    for (int i = d.transmission_count; i < stated; ++i)
      if (std::fscanf(line, " %lf %lf", &dropped, &dropped) != 2) break;
  } else if (stated != 0) {
    glass_print(format_glass_message(
        "ERROR: transmission data not read for glass %s: code doesn't read %d values.\n", name, stated));
  }
  return clean;
}

bool read_range_group(FILE* line, glass_table_entry& d) {
  bool clean = true;
  int kind = 0, count = 0;
  const int read = std::fscanf(line, " %d %d", &kind, &count);
  if (read == 1) {
    clean = false;
    glass_print(format_glass_message(
        "ERROR: fscanf reading wavelength header for glass %s: read %d values of 2.\n", d.name, 1));
  }
  d.wavelength_min = 0.0;
  d.wavelength_max = 0.0;
  d.range_warned = 0;
  if (read >= 1 && kind == 1) {
    clean &= QevFScanOne(line, " %lf", &d.wavelength_min,
                         "ERROR: reading lower wavelength bound for glass %s.\n", d.name);
    clean &= QevFScanOne(line, " %lf", &d.wavelength_max,
                         "ERROR: reading upper wavelength bound for glass %s.\n", d.name);
  }
  return clean;
}

// The values the formulas use: a NaN or an infinity among them would pass into every index.
bool finite_record(const glass_table_entry& d) {
  const auto finite = [](const double* first, int count) {
    return std::all_of(first, first + count, [](double v) { return std::isfinite(v); });
  };
  return finite(d.dispersion, 9) && finite(d.dndt, 6) && std::isfinite(d.expansion) &&
         finite(d.transmission_wavelengths, d.transmission_count) &&
         finite(d.transmission_values, d.transmission_count) && std::isfinite(d.wavelength_min) &&
         std::isfinite(d.wavelength_max);
}

std::string sibling_path(const char* file_name) {
  return (std::filesystem::path(private_catalog_path).parent_path() / file_name).string();
}

}  // namespace

std::string glc_folder(const std::string& root) { return (std::filesystem::path(root) / "bin" / "glc").string(); }

std::string catalog_line_as_stored(int32_t offset, int32_t catalog) {
  FILE* file = catalog_file(catalog);
  return file == nullptr ? std::string() : read_line_at(file, offset, std::string().max_size());
}

bool Cread_glc(int32_t offset, int32_t catalog, glass_table_entry& d) {
  FILE* file = catalog_file(catalog);
  if (file == nullptr) {
    glass_table_entry air;
    std::memcpy(air.name, air_glass_name, sizeof air.name);
    copy_catalog_fields(d, glass_table.empty() ? air : glass_table[0]);
    return true;
  }
  c_locale_scope c_locale;
  const glass_catalog_reading reading(static_cast<size_t>(catalog) < glass_catalog_names.size()
                                          ? glass_catalog_names[static_cast<size_t>(catalog)]
                                          : std::string());
  std::string text = read_line_at(file, offset);
  std::unique_ptr<FILE, int (*)(FILE*)> line(fmemopen(text.data(), text.size() + 1, "r"), &std::fclose);
  if (!line) return false;
  FILE* in = line.get();

  bool clean = QevFScanOne(in, "%10c", d.name, nullptr);
  d.name[glass_name_length] = '\0';
  const char* name = d.name;
  double figure = 0.0;
  clean &= QevFScanOne(in, " %lf", &figure, "ERROR: reading nD for glass %s.\n", name);
  clean &= QevFScanOne(in, " %lf", &figure, "ERROR: reading vD for glass %s.\n", name);
  clean &= QevFScanOne(in, " %lf", &figure, "ERROR: reading density for glass %s.\n", name);
  clean &= QevFScanOne(in, " %lf", &figure, "ERROR: reading dndt for glass %s.\n", name);
  clean &= QevFScanOne(in, " %lf", &d.expansion, "ERROR: reading alpha for glass %s.\n", name);
  clean &= QevFScanOne(in, " %lf", &figure, "ERROR: reading trans for glass %s.\n", name);
  clean &= QevFScanOne(in, " %lf", &figure, "ERROR: reading cost for glass %s.\n", name);
  clean &= QevFScanOne(in, " %lf", &figure, "ERROR: reading hardness for glass %s.\n", name);
  int chem = 0;
  clean &= QevFScanOne(in, " %d", &chem, "ERROR: reading chem for glass %s.\n", name);
  char bubbles[64];
  clean &= QevFScanOne(in, " %63s", bubbles, "ERROR: reading bubbles for glass %s.\n", name);
  char avail = 0;
  clean &= QevFScanOne(in, " %c", &avail, "ERROR: reading avail for glass %s.\n", name);

  clean &= read_dispersion_group(in, d);
  d.model_wavelengths.clear();
  d.model_values.clear();
  clean &= read_dndt_group(in, d);
  clean &= read_absorption_group(in, d);
  clean &= read_range_group(in, d);
  if (!finite_record(d)) {
    glass_print(format_glass_message("ERROR: a coefficient of glass %s is not a finite number.\n", name));
    clean = false;
  }
  return clean;
}

int write_private_catalog(const glass_catalog_entry* entries, glass_table_entry* records, int32_t count,
                          const std::string* as_stored) {
  // The catalog is written beside the old one and renamed over it, so a failed write
  // never leaves a truncated catalog behind.
  c_locale_scope c_locale;
  std::string text = format_glass_message("%s %5d Private\n", program_version_text, count);
  for (int32_t i = 0; i < count; ++i) {
    if (as_stored != nullptr && !as_stored[i].empty()) {
      text += as_stored[i] + "\n";
      continue;
    }
    const glass_catalog_entry& e = entries[i];
    glass_table_entry& r = records[i];
    std::string line =
        format_glass_message("%-10s %.6f %.2f %.2f %.1f %.1f %.3f %.2f %.0f %5d %s %c", e.name, e.nd, e.vd, e.density,
                             e.dndt, e.alpha, e.trans, e.cost, e.hardness, e.chem, e.bubbles, e.avail);
    const double* c = r.dispersion;
    switch (r.dispersion_kind) {
      case dispersion_laurent:
      case dispersion_herzberger:
        line += format_glass_message(" %d %d %.8e %.8e %.8e %.8e %.8e %.8e", r.dispersion_kind, r.dispersion_count,
                                     c[0], c[1], c[2], c[3], c[4], c[5]);
        break;
      case dispersion_sellmeier:
        line += format_glass_message(" %d %d %.16e %.16e %.16e %.16e %.16e %.16e", r.dispersion_kind,
                                     r.dispersion_count, c[0], c[1], c[2], c[3], c[4], c[5]);
        break;
      case dispersion_hikari:
        line += format_glass_message(" %d %d %.8e %.8e %.8e %.8e %.8e %.8e %.8e %.8e %.8e", r.dispersion_kind,
                                     r.dispersion_count, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
        break;
      default:
        line += format_glass_message(" %d %d %.8e %.8e %.8e", r.dispersion_kind, r.dispersion_count, c[0], c[1], c[2]);
    }
    const double* t = r.dndt;
    switch (r.dndt_kind) {
      case dndt_schott:
        line += format_glass_message(" %d %d %.2e %.2e %.2e %.2e %.2e %.2e", r.dndt_kind, r.dndt_count, t[0], t[1],
                                     t[2], t[3], t[4], t[5]);
        break;
      case dndt_plain: line += format_glass_message(" %d %d %.2e", r.dndt_kind, r.dndt_count, t[0]); break;
      case dndt_corning:
        line += format_glass_message(" %d %d %.6e %.6e %.6e %.6e", r.dndt_kind, r.dndt_count, t[0], t[1], t[2], t[3]);
        break;
      default: line += format_glass_message(" %d %d", r.dndt_kind, r.dndt_count);
    }
    r.transmission_count = std::clamp(r.transmission_count, 0, max_transmission_points);
    const int pairs = r.absorption_kind == 1 ? r.transmission_count : 0;
    line += format_glass_message(" %d %d", r.absorption_kind, pairs);
    for (int p = 0; p < pairs; ++p)
      line += format_glass_message(" %f %f", r.transmission_wavelengths[p], r.transmission_values[p]);
    text += line + "\n";
  }
  // The first glass of a new private folder makes the catalog's folder.
  const std::string folder = std::filesystem::path(private_catalog_path).parent_path().string();
  if (std::string problem; !platform::writable_user_folder(folder, "glass catalog folder", problem)) {
    // The folder refused has been said in its box; the write into it is not permitted.
    sink::text_box(problem.c_str());
    errno = EACCES;
    return 3;
  }
  return platform::save_file(private_catalog_path, text) ? 0 : 3;
}

namespace {

constexpr long legacy_names_offset = 14;
constexpr int legacy_name_slots = 400;
constexpr long legacy_records_offset = 5614;
constexpr long legacy_record_size = 48;

int16_t little_endian_16(const unsigned char* bytes) { return static_cast<int16_t>(bytes[0] | (bytes[1] << 8)); }

double little_endian_double(const unsigned char* bytes) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Reads and checks the legacy file; false when it is not a sound legacy catalog.
bool read_legacy_catalog(const std::string& path, std::vector<glass_catalog_entry>& entries,
                         std::vector<glass_table_entry>& records) {
  std::string text;
  if (read_user_file(path, text) != 0) return false;
  const std::basic_string_view<unsigned char> bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  if (bytes.size() < static_cast<size_t>(legacy_records_offset)) return false;
  const int n = little_endian_16(&bytes[12]);
  if (n < 0 || n > legacy_name_slots) return false;

  auto index_at = [](const glass_table_entry& r, double w) {
    double value = 1.0;
    if (dispersion_index(r.dispersion_kind, r.dispersion, w, value) != formula_result::value) value = 1.0;
    return value;
  };
  for (int i = 0; i < n; ++i) {
    const unsigned char* slot = &bytes[static_cast<size_t>(legacy_names_offset + 14 * i)];
    const int k = little_endian_16(slot + 12);
    const size_t at = static_cast<size_t>(legacy_records_offset + legacy_record_size * k);
    if (k < 0 || at + legacy_record_size > bytes.size()) return false;
    glass_catalog_entry e;
    glass_table_entry r;
    std::memcpy(e.name, slot, glass_name_length);
    std::memcpy(r.name, slot, glass_name_length);
    double c[6];
    for (int j = 0; j < 6; ++j) c[j] = little_endian_double(&bytes[at + 8 * static_cast<size_t>(j)]);
    const bool conrady = c[3] == 0.0;
    r.dispersion_kind = conrady ? dispersion_conrady : dispersion_laurent;
    r.dispersion_count = conrady ? 3 : 6;
    std::copy_n(c, r.dispersion_count, r.dispersion);
    const double nd = index_at(r, 0.58756), nf = index_at(r, 0.48613), nc = index_at(r, 0.65627);
    e.nd = nd;
    e.vd = std::fabs(nf - nc) <= 1e-40 ? 0.0 : (nd - 1.0) / (nf - nc);
    e.trans = 1.0;
    std::strcpy(e.bubbles, "?");
    e.avail = '?';
    entries.push_back(e);
    records.push_back(r);
  }
  return true;
}

}  // namespace

int convert_legacy_private_catalog() {
  const std::string old_path = sibling_path("private.old");
  if (std::rename(private_catalog_path.c_str(), old_path.c_str()) != 0) return -1;
  std::vector<glass_catalog_entry> entries;
  std::vector<glass_table_entry> records;
  if (read_legacy_catalog(old_path, entries, records) &&
      write_private_catalog(entries.data(), records.data(), static_cast<int32_t>(entries.size())) == 0) {
    read_catalog_index();
    return 0;
  }
  std::rename(old_path.c_str(), private_catalog_path.c_str());
  return -1;
}
