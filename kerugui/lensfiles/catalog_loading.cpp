// Loading a stock-lens catalog: the index (.dir), the vendor names (.nam) and a check of
// every record against the size of the record file (.dat). The files come from outside,
// so every count, offset and length is held to what the files really hold.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <sys/stat.h>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lensfiles/stock_lens_catalog.h"

lens_catalog_state lens_catalog;
const char* const default_lens_catalog = "keru_stock";

namespace {

constexpr int status_no_index = -436;
// Entry numbers of the shown list are 16 bits wide.
constexpr long most_entries = std::numeric_limits<std::int16_t>::max();

struct text_cursor {
  const std::string& text;
  std::size_t at = 0;
  void skip_blanks() {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  }
  bool literal(char c) {
    skip_blanks();
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
  }
  template <typename T>
  bool number(T& out) {
    skip_blanks();
    if (at < text.size() && text[at] == '+') ++at;
    const auto parsed = std::from_chars(text.data() + at, text.data() + text.size(), out);
    if (parsed.ec != std::errc()) return false;
    at = static_cast<std::size_t>(parsed.ptr - text.data());
    return true;
  }
};

int not_regular(const std::string& path) {
  sink::msg_format(msg_not_regular_file, path.c_str());
  return status_prepared;
}

// A file of the catalog read whole: 0, or the status that refuses it (one that is no
// regular file named in the message).
int read_whole(const std::string& path, std::string& out, int cannot_read) {
  const int refused = read_user_file(path, out, cannot_read, cannot_read);
  return refused == msg_not_regular_file ? not_regular(path) : refused;
}

// Part name: up to the next comma, blanks and control characters dropped, 15 kept.
bool part_name(text_cursor& in, char (&name)[16]) {
  std::size_t kept = 0;
  while (in.at < in.text.size() && in.text[in.at] != ',') {
    const unsigned char c = static_cast<unsigned char>(in.text[in.at++]);
    if (c <= ' ' || c == 127) continue;
    if (kept < 15) name[kept++] = static_cast<char>(std::toupper(c));
  }
  name[kept] = 0;
  return in.literal(',');
}

int read_index(const std::string& text, long dat_size, std::vector<catalog_lens_entry>& entries) {
  text_cursor in{text};
  long count = 0;
  if (!in.number(count) || count < 1 || count > most_entries) return msg_catalog_damaged;
  entries.assign(static_cast<std::size_t>(count), catalog_lens_entry{});
  for (auto& e : entries) {
    long offset = 0;
    int length = 0, type = 0;
    double values[3];
    if (!in.number(offset) || !in.literal(',') || !in.number(length) || !in.literal(',') || !in.number(type) ||
        !in.literal(','))
      return msg_catalog_damaged;
    if (!part_name(in, e.part_name)) return msg_catalog_damaged;
    if (!in.number(values[0]) || !in.literal(',') || !in.number(values[1]) || !in.literal(',') || !in.number(values[2]))
      return msg_catalog_damaged;
    if (offset < 0 || length < 1 || length > most_entries || offset > dat_size - length) return msg_catalog_damaged;
    if (type < std::numeric_limits<std::int16_t>::min() || type > std::numeric_limits<std::int16_t>::max())
      return msg_catalog_damaged;
    if (!to_thousandths(values[0], e.focal_length) || !to_thousandths(values[1], e.diameter) ||
        !to_thousandths(values[2], e.third_value))
      return msg_catalog_damaged;
    e.record_offset = static_cast<std::int32_t>(offset);
    e.record_length = static_cast<std::int16_t>(length);
    e.lens_type = static_cast<std::int16_t>(type);
  }
  return 0;
}

// One vendor entry: the code word before the opening quote, the name between the quotes.
bool vendor_entry(text_cursor& in, catalog_vendor_entry& v, int& code_length) {
  const std::string& t = in.text;
  while (in.at < t.size() && static_cast<unsigned char>(t[in.at]) <= ' ') ++in.at;
  char code[6] = {};
  int kept = 0;
  while (in.at < t.size() && t[in.at] != '"' && t[in.at] != ' ' && t[in.at] != ',' &&
         static_cast<unsigned char>(t[in.at]) > ' ') {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t[in.at++])));
    if (kept < 5) code[kept++] = c;
  }
  const std::size_t quote = t.find('"', in.at);
  if (quote == std::string::npos) return false;
  const std::size_t close = t.find('"', quote + 1);
  if (close == std::string::npos) return false;
  std::size_t from = quote + 1;
  while (from < close && t[from] == ' ') ++from;
  std::size_t n = 0;
  for (std::size_t i = from; i < close && n < 38; ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    v.name[n++] = c < ' ' ? ' ' : static_cast<char>(c);
  }
  v.name[n] = 0;
  in.at = close + 1;
  v.code = vendor_code_value(code, kept);
  code_length = kept;
  return v.code != 0;
}

int read_vendors(const std::string& text, lens_catalog_state& c) {
  text_cursor in{text};
  long count = 0;
  if (!in.number(count) || count < 0 || count > static_cast<long>(text.size())) return msg_catalog_damaged;
  c.vendors.assign(static_cast<std::size_t>(count), catalog_vendor_entry{});
  for (auto& v : c.vendors) {
    int length = 0;
    if (!vendor_entry(in, v, length)) return msg_catalog_damaged;
    c.shortest_code = std::min(c.shortest_code, length);
    c.longest_code = std::max(c.longest_code, length);
  }
  return 0;
}

int load(const std::string& name) {
  std::string index;
  if (const int status = read_whole(catalog_file_path(name, "dir"), index, status_no_index)) return status;
  // Records are checked against the record file as it is now; a catalog without one
  // cannot be listed, so it counts as damaged.
  const std::string dat_path = catalog_file_path(name, "dat");
  struct stat dat {};
  if (stat(dat_path.c_str(), &dat) != 0) return msg_catalog_damaged;
  if (!S_ISREG(dat.st_mode)) return not_regular(dat_path);
  lens_catalog.name = name;
  if (const int status = read_index(index, static_cast<long>(dat.st_size), lens_catalog.entries)) return status;
  lens_catalog.shown.resize(lens_catalog.entries.size());
  for (std::size_t i = 0; i < lens_catalog.shown.size(); ++i) lens_catalog.shown[i] = static_cast<std::int16_t>(i);
  // The vendor names are optional, but one that is no regular file is refused.
  std::string vendors;
  const int status = read_whole(catalog_file_path(name, "nam"), vendors, msg_cannot_open_file);
  if (status == status_prepared) return status;
  if (status == 0)
    if (const int damaged = read_vendors(vendors, lens_catalog)) return damaged;
  return 0;
}

}  // namespace

std::string catalog_file_path(const std::string& name, const char* extension) {
  return std::string(public_directory.c_str()) + "/bin/lmo/" + name + "." + extension;
}

bool to_thousandths(double millimetres, std::int32_t& out) {
  const double v = std::round(millimetres * 1000.0);
  if (!(std::fabs(v) <= std::numeric_limits<std::int32_t>::max())) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

std::int32_t vendor_code_value(const char* text, int length) {
  std::int32_t value = 0;
  for (int i = 0; i < length && i < 5 && text[i] >= '!' && text[i] <= '_'; ++i) value = value * 64 + (text[i] - 32);
  return value;
}

void unload_lens_catalog() {
  ccl_flag_clear(flag_stock_catalog_loaded);
  if (lens_catalog.dat) std::fclose(lens_catalog.dat);
  lens_catalog = lens_catalog_state{};
}

int open_lens_catalog(const std::string& name) {
  if (!lens_catalog.entries.empty() && name == lens_catalog.name) return 0;
  const bool dialog_open = lens_catalog.dialog_open;
  const int type_selection = lens_catalog.type_selection, sort_key = lens_catalog.sort_key;
  unload_lens_catalog();
  lens_catalog.dialog_open = dialog_open;
  lens_catalog.type_selection = type_selection;
  lens_catalog.sort_key = sort_key;
  int status = 0;
  try {
    status = load(name);
  } catch (const std::bad_alloc&) {
    status = msg_glass_table_cannot_grow;
  }
  if (status != 0) {
    unload_lens_catalog();
    lens_catalog.dialog_open = dialog_open;
    return status;
  }
  lens_catalog.central_focal_length = 50000;
  lens_catalog.focal_length_range = 5000000;
  lens_catalog.central_diameter = 20000;
  lens_catalog.diameter_range = 200000;
  ccl_flag_set(flag_stock_catalog_loaded);
  return 0;
}
