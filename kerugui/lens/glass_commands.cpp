#include "lens/glass_commands.h"

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/dispersion_formulas.h"
#include "lens/entry_echo.h"
#include "lens/glass_catalog.h"
#include "lens/glass_lens_link.h"
#include "lens/glass_output.h"
#include "lens/glass_scan.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {

// Messages of the catalog commands.
constexpr int message_catalog_header = -1422;
constexpr int message_glass_in_use = -1423;
constexpr int message_glass_deleted = -1424;
constexpr int message_empty_name = -1425;
constexpr int message_private_full = -1426;
constexpr int message_glass_saved = -1427;
constexpr int message_catalog_unwritable = -1428;
constexpr int message_record_kept = -1454;
constexpr int message_line_not_read = -1455;

constexpr double d_line = 0.58756, f_line = 0.48613, c_line = 0.65627;

int arg_int(const glass_cmd_args& args, size_t n) {
  if (n > args.size()) return 0;
  const auto& a = args[n - 1];
  if (const int* i = std::get_if<int>(&a)) return *i;
  if (const double* d = std::get_if<double>(&a)) return static_cast<int>(*d);
  return 0;
}

double arg_real(const glass_cmd_args& args, size_t n) {
  if (n > args.size()) return 0.0;
  const auto& a = args[n - 1];
  if (const double* d = std::get_if<double>(&a)) return *d;
  if (const int* i = std::get_if<int>(&a)) return *i;
  return 0.0;
}

std::string arg_text(const glass_cmd_args& args, size_t n) {
  if (n > args.size()) return {};
  const auto* s = std::get_if<std::string>(&args[n - 1]);
  return s ? *s : std::string{};
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void print_catalog_header(int c) {
  glass_msg_print(message_catalog_header, upper(glass_catalog_names[static_cast<size_t>(c)]),
                  static_cast<int>(glass_catalogs[static_cast<size_t>(c)].count));
  // The header has a line of its own: a glass after it would run into it, and a glass with
  // nine coefficients would not fit the rest of the line.
  glass_print("\n");
}

void print_coefficients(const glass_table_entry& record) {
  static const struct {
    int32_t kind;
    int message;
    int count;
  } listings[] = {{dispersion_none, -1431, 0},    {dispersion_laurent, -1433, 6}, {dispersion_sellmeier, -1432, 6},
                  {dispersion_conrady, -1434, 3}, {dispersion_hikari, -1452, 9},  {dispersion_herzberger, -1453, 6}};
  // The longest kind's label and a blank: every glass's coefficients start in one column.
  constexpr int label_width = 25;
  for (const auto& listing : listings) {
    if (listing.kind != record.dispersion_kind) continue;
    glass_log(glass_output_kind::printed, listing.message, "");
    sink::print_label(listing.message, label_width);
    for (int i = 0; i < listing.count; ++i) print_real_field(record.dispersion[i]);
  }
}

void list_names(int c) {
  print_catalog_header(c);
  const auto& entries = glass_catalogs[static_cast<size_t>(c)].entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    glass_print(c_format("%s ", entries[i].name));
    if ((i + 1) % 7 == 0 || i + 1 == entries.size()) glass_print("\n");
  }
}

void list_data(int c, int first, int last) {
  const glass_catalog& catalog = glass_catalogs[static_cast<size_t>(c)];
  const int end = first <= last && last <= catalog.count ? last : catalog.count;
  print_catalog_header(c);
  for (int k = std::max(first, 1); k <= end; ++k) {
    const glass_catalog_entry& e = catalog.entries[static_cast<size_t>(k - 1)];
    // The name takes its ten characters and a blank before the formula's label.
    glass_print(c_format("%3d %-10.10s ", k, e.name));
    glass_table_entry record;
    Cread_glc(e.line_offset, c, record);
    print_coefficients(record);
    glass_print("\n");
  }
}

int look_up(const std::string& name) {
  std::string key = catalog_key(name);
  char padded[glass_name_length + 1];
  std::memcpy(padded, key.c_str(), sizeof padded);
  int c = -1;
  const int offset = find_catalog_glass(padded, c);
  if (offset < 0) {
    glass_msg_prepare(msg_glass_not_in_catalogs, shown_glass_name(key));
    return status_prepared;
  }
  print_catalog_header(c);
  glass_table_entry record;
  Cread_glc(offset, c, record);
  // The key takes its ten characters and a blank before the formula's label, as in a listing.
  glass_print(c_format(" %s ", padded));
  print_coefficients(record);
  glass_print("\n");
  return 0;
}

// The private catalog's glasses as index entries and full records, in catalog order; a
// glass whose record could not be read whole keeps its line as the file holds it, which is
// written back as it stood (rewritten from what was read, its good values would be lost).
struct private_glasses {
  std::vector<glass_catalog_entry> entries;
  std::vector<glass_table_entry> records;
  std::vector<std::string> as_stored;

  void insert(size_t at) {
    entries.insert(entries.begin() + static_cast<long>(at), glass_catalog_entry{});
    records.insert(records.begin() + static_cast<long>(at), glass_table_entry{});
    as_stored.insert(as_stored.begin() + static_cast<long>(at), std::string());
  }
  void erase(size_t at) {
    entries.erase(entries.begin() + static_cast<long>(at));
    records.erase(records.begin() + static_cast<long>(at));
    as_stored.erase(as_stored.begin() + static_cast<long>(at));
  }
};

private_glasses read_private_glasses() {
  private_glasses all;
  all.entries = glass_catalogs[static_cast<size_t>(private_catalog_index)].entries;
  all.records.resize(all.entries.size());
  all.as_stored.resize(all.entries.size());
  for (size_t i = 0; i < all.entries.size(); ++i) {
    const glass_catalog_entry& e = all.entries[i];
    if (Cread_glc(e.line_offset, private_catalog_index, all.records[i])) continue;
    all.as_stored[i] = catalog_line_as_stored(e.line_offset, private_catalog_index);
    std::string name(e.name);
    name.erase(name.find_last_not_of(' ') + 1);
    glass_msg_print(message_record_kept, name);
    glass_print("\n");
  }
  return all;
}

// A line of the private catalog that is no glass the index could read would be lost by a
// rewrite: the edit is refused, naming it.
bool private_catalog_rewritable() {
  const glass_catalog& catalog = glass_catalogs[static_cast<size_t>(private_catalog_index)];
  if (catalog.lines_not_read.empty()) return true;
  glass_msg_prepare(message_line_not_read, private_catalog_path, catalog.lines_not_read.front());
  return false;
}

// Rewrites the private catalog and reloads its index; on failure the old file stays
// loaded and open, and the failure is reported.
bool rewrite_private_catalog(private_glasses& all) {
  if (write_private_catalog(all.entries.data(), all.records.data(), static_cast<int32_t>(all.entries.size()),
                            all.as_stored.data()) != 0) {
    glass_msg_prepare(message_catalog_unwritable, private_catalog_path, write_failure_reason(private_catalog_path, errno));
    return false;
  }
  read_catalog_index();
  return true;
}

bool surface_uses(const std::string& key) {
  for (const auto& name : lens_surface_glass_names(true))
    if (name.compare(0, glass_name_length, key, 0, glass_name_length) == 0) return true;
  return false;
}

int delete_private_glass(const std::string& key) {
  const int m = search_catalog(glass_catalogs[static_cast<size_t>(private_catalog_index)], key.c_str());
  if (m < 0) {
    glass_msg_prepare(msg_glass_not_in_catalogs, shown_glass_name(key));
    return status_prepared;
  }
  if (surface_uses(key)) {
    glass_msg_prepare(message_glass_in_use, shown_glass_name(key));
    return status_prepared;
  }
  if (!private_catalog_rewritable()) return status_prepared;
  private_glasses all = read_private_glasses();
  all.erase(static_cast<size_t>(m));
  if (!rewrite_private_catalog(all)) return status_prepared;
  glass_msg_print(message_glass_deleted, shown_glass_name(key));
  return 0;
}

double substitute_wavelength(double w, int i) {
  static constexpr double lines[3] = {d_line, f_line, c_line};
  if (w > 0.0) return w;
  return lens_wavelength_count() > i ? lens_wavelength(i) : lines[i];
}

// n = A + B/l + C/l^3.5 through three (wavelength, index) points.
void conrady_through(const glass_cmd_args& args, double* c) {
  double n[3], x[3], p[3];
  for (int i = 0; i < 3; ++i) {
    n[i] = std::max(1.0, arg_real(args, static_cast<size_t>(5 + i)));
    x[i] = 1.0 / substitute_wavelength(arg_real(args, static_cast<size_t>(8 + i)), i);
    p[i] = std::pow(x[i], 3.5);
  }
  if ((n[0] == n[1] && n[1] == n[2]) || (x[0] == x[1] && x[1] == x[2])) {
    c[0] = n[0];
    c[1] = 0.0;
    c[2] = 0.0;
    return;
  }
  c[2] = ((n[0] - n[1]) * (x[0] - x[2]) - (n[0] - n[2]) * (x[0] - x[1])) /
         ((x[0] - x[2]) * (p[0] - p[1]) - (x[0] - x[1]) * (p[0] - p[2]));
  c[1] = ((n[0] - n[1]) - (p[0] - p[1]) * c[2]) / (x[0] - x[1]);
  c[0] = n[0] - x[0] * c[1] - p[0] * c[2];
}

void make_private_record(const glass_cmd_args& args, const std::string& key, glass_table_entry& r,
                         glass_catalog_entry& e) {
  r = glass_table_entry{};
  std::memcpy(r.name, key.c_str(), sizeof r.name);
  r.expansion = arg_real(args, 14);
  static constexpr int32_t kinds[5] = {dispersion_laurent, dispersion_conrady, dispersion_sellmeier, dispersion_hikari,
                                       dispersion_herzberger};
  const int formula = arg_int(args, 2);
  r.dispersion_kind = kinds[formula];
  r.dispersion_count = r.dispersion_kind == dispersion_conrady ? 3 : r.dispersion_kind == dispersion_hikari ? 9 : 6;
  if (r.dispersion_kind == dispersion_conrady) conrady_through(args, r.dispersion);
  else
    for (int i = 0; i < r.dispersion_count; ++i) r.dispersion[i] = arg_real(args, static_cast<size_t>(5 + i));

  auto index = [&](double w) {
    double n = 1.0;
    const formula_result result = dispersion_index(r.dispersion_kind, r.dispersion, w, n);
    if (r.dispersion_kind != dispersion_conrady && (result != formula_result::value || n < 1.0)) n = 1.0;
    return n;
  };
  const double nd = index(d_line), nf = index(f_line), nc = index(c_line);

  static constexpr int dndt_counts[4] = {0, 6, 1, 4};
  r.dndt_kind = arg_int(args, 3);
  r.dndt_count = dndt_counts[r.dndt_kind];
  for (int i = 0; i < r.dndt_count; ++i) r.dndt[i] = arg_real(args, static_cast<size_t>(15 + i));

  e = glass_catalog_entry{};
  std::memcpy(e.name, key.c_str(), sizeof e.name);
  e.alpha = r.expansion;
  e.trans = 1.0;
  std::strcpy(e.bubbles, "?");
  e.avail = '?';
  e.nd = nd;
  e.vd = std::fabs(nf - nc) <= 1e-40 ? 0.0 : (nd - 1.0) / (nf - nc);
}

int save_private_glass(const glass_cmd_args& args, const std::string& key) {
  const int formula = arg_int(args, 2), dndt = arg_int(args, 3);
  if (formula < 0 || formula > 4 || dndt < 0 || dndt > 3) {
    glass_print(c_format("ERROR: private glass %s: formula kind %d or dn/dT kind %d is not offered.\n", key.c_str(),
                         formula, dndt));
    return status_prepared;
  }
  const glass_catalog& catalog = glass_catalogs[static_cast<size_t>(private_catalog_index)];
  const int found = search_catalog(catalog, key.c_str());
  if (found < 0 && catalog.count >= max_catalog_glasses) {
    glass_msg_prepare(message_private_full);
    return status_prepared;
  }
  if (!private_catalog_rewritable()) return status_prepared;
  private_glasses all = read_private_glasses();
  const size_t p = static_cast<size_t>(found >= 0 ? found : -found - 1);
  if (found < 0) all.insert(p);
  make_private_record(args, key, all.records[p], all.entries[p]);
  all.as_stored[p].clear();
  if (!rewrite_private_catalog(all)) return status_prepared;
  glass_msg_print(message_glass_saved, shown_glass_name(key));
  return 0;
}

std::string cut_at_blank(const std::string& name, size_t from) {
  const auto blank = name.find(' ', from);
  return blank == std::string::npos ? name : name.substr(0, blank);
}

}  // namespace

int glass_catalog_cmd(const glass_cmd_args& args) {
  const int mode = arg_int(args, 1);
  const int c = arg_int(args, 2);
  if (mode == 2) return look_up(arg_text(args, 5));
  if ((mode == 0 || mode == 1) && (c < 0 || c >= num_glass_catalogs)) return 0;
  if (mode == 0) list_names(c);
  if (mode == 1) list_data(c, arg_int(args, 3), arg_int(args, 4));
  return 0;
}

int private_glass_cmd(const glass_cmd_args& args) {
  if (private_catalog_index < 0) return 0;
  const std::string key = catalog_key(arg_text(args, 4));
  switch (arg_int(args, 1)) {
    case 0:
      if (key[0] == ' ') {
        glass_msg_prepare(message_empty_name);
        return status_prepared;
      }
      return save_private_glass(args, key);
    case 1: return delete_private_glass(key);
    default: return 0;
  }
}

glass_cmd_args private_glass_window_order(const glass_cmd_args& args) {
  glass_cmd_args ordered(20, glass_cmd_arg{0});
  auto take = [&](size_t to, size_t from) {
    if (from <= args.size()) ordered[to - 1] = args[from - 1];
  };
  take(1, 1);
  take(2, 3);
  take(3, 14);
  take(4, 2);
  for (size_t i = 4; i <= 12; ++i) take(i + 1, i);
  take(14, 13);
  for (size_t i = 15; i <= 20; ++i) take(i, i);
  return ordered;
}

int private_glass_cmd_window(const glass_cmd_args& args) { return private_glass_cmd(private_glass_window_order(args)); }

void glass_description(int32_t glass, int32_t catalog) {
  const glass_catalog_entry& e = glass_catalogs[static_cast<size_t>(catalog)].entries[static_cast<size_t>(glass)];
  const std::string name = cut_at_blank(std::string(e.name, glass_name_length), 0);
  std::string text = lens_wavelength_count() >= 3 ? c_format("%s; n=%.6f; V=%.2f;", name.c_str(), e.nd, e.vd)
                                                  : c_format("%s; n=%.6f;", name.c_str(), e.nd);
  text += e.density != 0.0 ? c_format(" dens=%.2f;", e.density) : " dens= - ;";
  text += e.hardness != 0.0 ? c_format(" hard=%.0f;", e.hardness) : " hard= - ;";
  text += e.chem != 0 ? c_format(" chem=%d;\n", e.chem) : " chem= - ;\n";
  text += e.dndt != 0.0 ? c_format(" dndT=%.1f;", e.dndt) : " dndT= - ;";
  text += e.alpha != 0.0 ? c_format(" TCE=%.0f;", e.alpha) : " TCE= - ;";
  text += e.bubbles[0] != '\0' ? c_format(" bub=%s;", e.bubbles) : " bub= - ;";
  text += e.trans != 0.0 ? c_format(" trans=%.3f;", e.trans) : " trans= - ;";
  text += e.cost != 0.0 ? c_format(" cost=%.2f;", e.cost) : " cost= * ;";
  text += e.avail != '\0' ? c_format(" avail=%c", e.avail) : " avail= -";
  text += c_format(" wv=%.2f - %.2f; Ref=%ld", e.wv_low, e.wv_high, static_cast<long>(e.ref));
  glass_show_box(text);
}

void print_glass_notice(const std::string& name, int32_t number) {
  echo_on_scope echo;
  glass_msg_print(message_out_of_range, cut_at_blank(name, 1));
  if (number >= 0) glass_print(c_format(" - %3d", number));
  glass_print("\n");
}
