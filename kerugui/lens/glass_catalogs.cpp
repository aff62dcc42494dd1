#include "lens/c_locale_scope.h"
#include "lens/dispersion_formulas.h"
#include "lens/glass_catalog.h"
#include "lens/glass_lens_link.h"
#include "lens/glass_output.h"
#include "lens/glass_scan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <strings.h>

glass_catalog_set glass_catalogs;
int num_glass_catalogs = 0;
int private_catalog_index = -1;
std::vector<std::string> glass_catalog_names;
std::vector<FILE*> glass_catalog_files;
std::vector<int> obsolete_catalog_flags;
std::string private_catalog_path;
double catalog_nd_wavelengths[3] = {0.58756, 0.48613, 0.65627};

namespace {

// Message: a catalog file cannot be opened (or converted).
constexpr int message_catalog_unreadable = -1415;
// Message: a glass was found under the name its alias resolves to.
constexpr int message_alias_applied = -1430;
// Lines are kept whole (a private line with 100 transmission pairs is longer than the
// classic 1023 characters); a runaway line without an end is cut here.
constexpr size_t index_line_room = 65536;
constexpr size_t header_line_room = 512;

bool ends_with_glc(const std::string& name) {
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".glc") == 0;
}

bool is_obsolete_name(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "obsolete001.glc" || name == "obsolete002.glc" || name == "obsolete003.glc";
}

std::string display_name(std::string name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto extension = lower.find(".glc");
  if (extension != std::string::npos) name.erase(extension);
  std::replace(name.begin(), name.end(), '_', ' ');
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

void close_file(int c) {
  FILE*& file = glass_catalog_files[static_cast<size_t>(c)];
  if (file != nullptr) std::fclose(file);
  file = nullptr;
}

// One line into text; the bytes it took from the file, 0 at the end of the file. A line
// longer than the room is read to its end and reported as too long.
size_t read_bounded_line(FILE* file, size_t room, std::string& text, bool& too_long) {
  // The catalogs' thousands of lines are read at start: a whole line at a time, into a
  // buffer that stays, costs a fraction of a character at a time.
  thread_local char* buffer = nullptr;
  thread_local size_t buffer_size = 0;
  const ssize_t got = getline(&buffer, &buffer_size, file);
  text.clear();
  too_long = false;
  if (got <= 0) return 0;
  size_t length = static_cast<size_t>(got);
  if (buffer[length - 1] == '\n') --length;
  too_long = length > room - 1;
  text.assign(buffer, std::min(length, room - 1));
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return static_cast<size_t>(got);
}

bool read_header(FILE* file, glass_catalog& catalog, const std::string& path) {
  std::string header;
  bool too_long = false;
  long count = 0;
  char title[64];
  if (!read_bounded_line(file, header_line_room, header, too_long) ||
      std::sscanf(header.c_str(), "%lf %ld %63s", &catalog.version, &count, title) < 2) {
    glass_print(format_glass_message("ERROR: glass catalog %s: unreadable header line.\n", path.c_str()));
    return false;
  }
  if (count < 0 || count > max_catalog_glasses) {
    glass_print(format_glass_message("ERROR: glass catalog %s: header gives %ld glasses, at most %d are read.\n",
                                     path.c_str(), count, max_catalog_glasses));
    count = std::clamp<long>(count, 0, max_catalog_glasses);
  }
  catalog.count = static_cast<int32_t>(count);
  return true;
}

// The words of a line, walked without copying: a catalog line holds hundreds of numbers
// and only a few are wanted. Words have at most 255 characters, a longer one split, as a
// "%255s" scan reads them; blanks are the C locale's, which the catalogs are read in.
class line_words {
 public:
  explicit line_words(const char* text) : at_(text) {}

  // The next word; empty at the end of the line.
  std::string_view next() {
    while (kind(*at_) == blank) ++at_;
    const char* start = at_;
    while (kind(*at_) == word) ++at_;
    // A longer word is cut here; the next call goes on from the cut.
    if (at_ - start > word_room) at_ = start + word_room;
    return {start, static_cast<size_t>(at_ - start)};
  }
  void skip(long count) {
    for (long i = 0; i < count && !next().empty(); ++i) {
    }
  }
  // The next word as a whole decimal integer; false when it is missing or not one.
  bool integer(long& value) {
    const std::string_view word = next();
    if (word.empty()) return false;
    // Plain digits read directly give what strtol gives; anything else (a sign, a value
    // out of range) goes through strtol.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error == std::errc() && end == word.data() + word.size()) return true;
    const std::string text(word);
    char* rest = nullptr;
    value = std::strtol(text.c_str(), &rest, 10);
    return *rest == '\0';
  }
  // A word as strtod reads it. Plain decimals read directly give the same (both round
  // correctly); anything else (a sign, inf, nan, hexadecimal, a value out of range) goes
  // through strtod.
  static double real(std::string_view word) {
    const std::string_view digits = word.substr(word.starts_with('-') ? 1 : 0);
    double value = 0;
    if (!digits.empty() && (std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.')) {
      const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
      if (error == std::errc() && end == word.data() + word.size()) return value;
    }
    return std::strtod(std::string(word).c_str(), nullptr);
  }

 private:
  static constexpr std::ptrdiff_t word_room = 255;
  enum char_kind : unsigned char { word, blank, end };
  static char_kind kind(char c) {
    static constexpr auto kinds = [] {
      std::array<char_kind, 256> k{};
      for (unsigned char b : {' ', '\t', '\n', '\v', '\f', '\r'}) k[b] = blank;
      k[0] = end;
      return k;
    }();
    return kinds[static_cast<unsigned char>(c)];
  }
  const char* at_;
};

// The range group and reference number after the dispersion, dn/dT and absorption
// groups of a public catalog line (the absorption group holds two values per pair).
void read_line_tail(const char* tail, glass_catalog_entry& e) {
  line_words words(tail);
  for (int group = 0; group < 3; ++group) {
    long kind = 0, count = 0;
    if (!words.integer(kind) || !words.integer(count)) return;
    const long per_value = group == 2 && kind == 1 ? 2 : 1;
    // At most 100,000 words: a count near the type's limit must not overflow the product.
    constexpr long most_words = 100000;
    if (count > 0) words.skip(count > most_words / per_value ? most_words : count * per_value);
  }
  long kind = 0, count = 0;
  if (!words.integer(kind) || !words.integer(count)) return;
  if (kind == 1 && count >= 2) {
    const std::string_view low = words.next();
    const std::string_view high = words.next();
    if (high.empty()) return;  // the line ends within the range group: no reference follows
    e.wv_low = line_words::real(low);
    e.wv_high = line_words::real(high);
    words.skip(count - 2);
  } else if (count > 0) {
    words.skip(count);
  }
  long ref = 0;
  if (words.integer(ref)) e.ref = static_cast<int32_t>(ref);
}

// The C locale's blanks, which the catalogs are read in.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The head of an index line ("%10c %lf %lf %lf %lf %lf %lf %lf %lf %d %63s %c%n") when every
// number in it is written plainly (digits, a point, an exponent) and ends at a blank: the
// catalogs' lines are, and reading them so costs a fraction of the scan. Fills e, bubbles and
// tail as the scan would and says true; false for any other line, which the scan then reads.
bool read_plain_head(const char* line, glass_catalog_entry& e, char (&bubbles)[64], int& tail) {
  const char* at = line;
  for (int i = 0; i < glass_name_length; ++i)
    if (at[i] == '\0') return false;
  const char* name = at;
  at += glass_name_length;
  auto skip_blanks = [&] {
    while (is_blank(*at)) ++at;
  };
  auto digits = [&] {
    const char* start = at;
    while (*at >= '0' && *at <= '9') ++at;
    return at - start;
  };
  auto number = [&](double& value) {
    skip_blanks();
    const char* start = at;
    if (*at == '+' || *at == '-') ++at;
    const char* mantissa = at;
    const auto whole = digits();
    long fraction = 0;
    if (*at == '.') {
      ++at;
      fraction = digits();
    }
    if (whole + fraction == 0) return false;
    if (*at == 'e' || *at == 'E') {
      ++at;
      if (*at == '+' || *at == '-') ++at;
      if (digits() == 0) return false;
    }
    if (!is_blank(*at)) return false;
    const auto [end, error] = std::from_chars(*start == '-' ? start : mantissa, at, value);
    return error == std::errc() && end == at;
  };
  double values[8];
  for (double& v : values)
    if (!number(v)) return false;
  skip_blanks();
  const char* chem_start = at;
  if (*at == '+' || *at == '-') ++at;
  const auto chem_digits = digits();
  if (chem_digits == 0 || chem_digits > 9 || !is_blank(*at)) return false;
  int chem = 0;
  if (std::from_chars(*chem_start == '+' ? chem_start + 1 : chem_start, at, chem).ec != std::errc()) return false;
  skip_blanks();
  const char* word = at;
  while (*at != '\0' && !is_blank(*at)) ++at;
  const auto word_length = at - word;
  if (word_length == 0 || word_length > 63 || !is_blank(*at)) return false;
  skip_blanks();
  if (*at == '\0') return false;
  std::memcpy(e.name, name, glass_name_length);
  e.nd = values[0];
  e.vd = values[1];
  e.density = values[2];
  e.dndt = values[3];
  e.alpha = values[4];
  e.trans = values[5];
  e.cost = values[6];
  e.hardness = values[7];
  e.chem = chem;
  std::memcpy(bubbles, word, static_cast<size_t>(word_length));
  bubbles[word_length] = '\0';
  e.avail = *at;
  tail = static_cast<int>(at + 1 - line);
  return true;
}

// Reads the index lines after the header; the tail (range, reference) only for public catalogs.
void read_index_lines(FILE* file, glass_catalog& catalog, const std::string& path, bool with_tail) {
  catalog.entries.clear();
  catalog.lines_not_read.clear();
  std::string line;
  // Each line's offset is counted from the first's: asking the file for every one cost a
  // system call a line.
  long offset = std::ftell(file);
  for (int j = 0; j < catalog.count; ++j) {
    bool too_long = false;
    const size_t taken = read_bounded_line(file, index_line_room, line, too_long);
    if (taken == 0) {
      glass_print(format_glass_message("ERROR: glass catalog %s: header gives %d glasses, the file holds %d.\n",
                                       path.c_str(), catalog.count, j));
      break;
    }
    glass_catalog_entry e;
    e.line_offset = static_cast<int32_t>(offset);
    offset += static_cast<long>(taken);
    char bubbles[64] = {};
    int tail = 0;
    const int fields = read_plain_head(line.c_str(), e, bubbles, tail)
                           ? 12
                           : std::sscanf(line.c_str(), "%10c %lf %lf %lf %lf %lf %lf %lf %lf %d %63s %c%n", e.name,
                                         &e.nd, &e.vd, &e.density, &e.dndt, &e.alpha, &e.trans, &e.cost, &e.hardness,
                                         &e.chem, bubbles, &e.avail, &tail);
    e.name[glass_name_length] = '\0';
    if (too_long || fields != 12 || std::strlen(bubbles) > 3) {
      glass_print(format_glass_message("ERROR: glass catalog %s: line of glass %d is not a glass line.\n", path.c_str(),
                                       j + 1));
      catalog.lines_not_read.push_back(j + 2);
      continue;
    }
    std::strcpy(e.bubbles, bubbles);
    if (with_tail) read_line_tail(line.c_str() + tail, e);
    catalog.entries.push_back(e);
  }
  // Lines after as many glasses as the header gives are not read; what they hold is kept
  // in mind, so that no rewrite of the catalog drops it unseen.
  bool too_long = false;
  for (int number = catalog.count + 2; read_bounded_line(file, index_line_room, line, too_long) != 0; ++number)
    if (line.find_first_not_of(" \t\r") != std::string::npos) catalog.lines_not_read.push_back(number);
  catalog.count = static_cast<int32_t>(catalog.entries.size());

  // Lookups halve the entries; a catalog out of order is reported and put in order
  // (each entry keeps its own line offset, so the file need not change).
  auto before = [](const glass_catalog_entry& a, const glass_catalog_entry& b) {
    return std::memcmp(a.name, b.name, glass_name_length) < 0;
  };
  if (!std::is_sorted(catalog.entries.begin(), catalog.entries.end(), before)) {
    glass_print(format_glass_message("ERROR: glass catalog %s is not in order of glass names.\n", path.c_str()));
    std::stable_sort(catalog.entries.begin(), catalog.entries.end(), before);
  }
}

void scan_public_catalog(int c, const std::string& path) {
  glass_catalog& catalog = glass_catalogs.loaded()[static_cast<size_t>(c)];
  FILE* file = glass_catalog_files[static_cast<size_t>(c)];
  c_locale_scope c_locale;
  if (!read_header(file, catalog, path)) {
    catalog.count = 0;
    return;
  }
  read_index_lines(file, catalog, path, true);
}

std::string public_catalog_path(const std::string& file_name) {
  return (std::filesystem::path(glc_folder(public_root_directory())) / file_name).string();
}

// The paths of the public catalogs that opened, by catalog, their indexes still to read
// (empty for one that did not open).
std::vector<std::string> unread_index_paths;

// Each from the start of its file, opened at loading.
void read_public_indexes() {
  for (size_t c = 0; c < unread_index_paths.size(); ++c)
    if (!unread_index_paths[c].empty()) scan_public_catalog(static_cast<int>(c), unread_index_paths[c]);
  unread_index_paths.clear();
}

}  // namespace

void glass_catalog_set::read_now() const {
  // Held while reading, so that a second thread looking in waits for whole indexes.
  const std::lock_guard<std::mutex> lock(reading_);
  if (void (*reader)() = pending_.load(std::memory_order_acquire)) {
    reader();
    pending_.store(nullptr, std::memory_order_release);
  }
}

void close_glass_catalogs() {
  for (int c = 0; c < static_cast<int>(glass_catalog_files.size()); ++c) close_file(c);
  glass_catalogs.read_on_first_use(nullptr);
  unread_index_paths.clear();
  glass_catalogs.loaded().clear();
  glass_catalog_files.clear();
  glass_catalog_names.clear();
  obsolete_catalog_flags.clear();
  num_glass_catalogs = 0;
  private_catalog_index = -1;
  private_catalog_path.clear();
  catalog_nd_wavelengths[0] = 0.58756;
  catalog_nd_wavelengths[1] = 0.48613;
  catalog_nd_wavelengths[2] = 0.65627;
}

int list_glass_catalogs() {
  close_glass_catalogs();
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(glc_folder(public_root_directory()), error)) {
    const std::string name = item.path().filename().string();
    // A catalog that is a FIFO or a device is listed, so that opening it says what it is.
    if (ends_with_glc(name) && !item.is_directory(error)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int folded = strcasecmp(a.c_str(), b.c_str());
    return folded != 0 ? folded < 0 : a < b;
  });
  if (names.size() > static_cast<size_t>(max_public_catalogs)) names.resize(max_public_catalogs);
  // The private catalog is loaded even when the public folder is missing or empty.
  glass_catalog_names = names;
  glass_catalog_names.emplace_back("private.glc");
  private_catalog_index = static_cast<int>(names.size());
  num_glass_catalogs = private_catalog_index + 1;
  glass_catalogs.loaded().assign(static_cast<size_t>(num_glass_catalogs), glass_catalog{});
  glass_catalog_files.assign(static_cast<size_t>(num_glass_catalogs), nullptr);
  obsolete_catalog_flags.assign(static_cast<size_t>(num_glass_catalogs), 0);
  return 0;
}

void load_glass_catalogs() {
  list_glass_catalogs();
  private_catalog_path = (std::filesystem::path(glc_folder(private_root_directory())) / "private.glc").string();
  for (int c = 0; c < private_catalog_index; ++c) {
    const std::string& name = glass_catalog_names[static_cast<size_t>(c)];
    const std::string path = public_catalog_path(name);
    obsolete_catalog_flags[static_cast<size_t>(c)] = is_obsolete_name(name) ? 1 : 0;
    int refused = 0;
    glass_catalog_files[static_cast<size_t>(c)] = open_user_file(path, refused, message_catalog_unreadable);
    if (glass_catalog_files[static_cast<size_t>(c)] == nullptr) {
      glass_catalogs.loaded()[static_cast<size_t>(c)].count = 0;
      glass_msg_box(refused, path);
      continue;
    }
    unread_index_paths.resize(static_cast<size_t>(c) + 1);
    unread_index_paths[static_cast<size_t>(c)] = path;
  }
  char start[8] = {};
  int refused = 0;
  if (FILE* probe = open_user_file(private_catalog_path, refused)) {
    const size_t got = std::fread(start, 1, 7, probe);
    std::fclose(probe);
    if (got == 7 && std::memcmp(start, "PRIVATE", 7) == 0) {
      if (convert_legacy_private_catalog() != 0) {
        glass_catalog& kept = glass_catalogs.loaded()[static_cast<size_t>(private_catalog_index)];
        kept.count = 0;
        // The old file stays as it was: no rewrite may take its place.
        kept.lines_not_read = {1};
        // The conversion puts the file back where it was when it fails: that file is named.
        glass_msg_box(message_catalog_unreadable, private_catalog_path);
      }
    } else {
      read_catalog_index();
    }
  } else if (refused == msg_not_regular_file) {
    // A missing private catalog is the usual case; one that is a FIFO or a device is not.
    glass_msg_box(refused, private_catalog_path);
  }
  for (auto& name : glass_catalog_names) name = display_name(name);
  if (!unread_index_paths.empty()) glass_catalogs.read_on_first_use(read_public_indexes);
}

void read_catalog_index() {
  if (private_catalog_index < 0) return;
  const size_t p = static_cast<size_t>(private_catalog_index);
  int refused = 0;
  FILE* file = open_user_file(private_catalog_path, refused);
  if (file == nullptr) return;
  close_file(private_catalog_index);
  glass_catalog_files[p] = file;
  glass_catalog& catalog = glass_catalogs.loaded()[p];
  {
    c_locale_scope c_locale;
    if (read_header(file, catalog, private_catalog_path)) {
      read_index_lines(file, catalog, private_catalog_path, false);
    } else {
      // Nothing of a file without a header is read as a glass: a rewrite would lose all
      // that it holds, unless it holds nothing.
      catalog.entries.clear();
      catalog.lines_not_read.clear();
      std::rewind(file);
      for (int c; (c = std::fgetc(file)) != EOF;)
        if (!std::isspace(c)) {
          catalog.lines_not_read.push_back(1);
          break;
        }
    }
    catalog.count = static_cast<int32_t>(catalog.entries.size());
  }

  bool affected = false;
  const std::vector<std::string> used = lens_surface_glass_names(false);
  for (const auto& e : catalog.entries) {
    const int k = find_glass_table_entry(e.name);
    if (k <= 0) continue;
    Cread_glc(e.line_offset, private_catalog_index, glass_table[static_cast<size_t>(k)]);
    recompute_glass_entry(glass_table[static_cast<size_t>(k)]);
    for (const auto& name : used)
      if (name.compare(0, glass_name_length, e.name, glass_name_length) == 0) affected = true;
  }
  if (affected) lens_glass_data_changed();
}

int catalog_glass_nd_vd(int32_t glass, int32_t catalog, double* nd, double* vd) {
  const glass_catalog_entry& e = glass_catalogs[static_cast<size_t>(catalog)].entries[static_cast<size_t>(glass)];
  if (nd != nullptr) *nd = e.nd;
  if (vd != nullptr) *vd = e.vd;
  return 0;
}

int refresh_catalog_nd_vd() {
  const int count = std::min(3, lens_wavelength_count());
  for (int c = 0; c < num_glass_catalogs; ++c) {
    for (auto& e : glass_catalogs[static_cast<size_t>(c)].entries) {
      glass_table_entry work;
      double n[3] = {};
      if (!Cread_glc(e.line_offset, c, work) || glass_indices(work, count, n) != 0) {
        e.nd = 0.0;
        e.vd = 0.0;
        continue;
      }
      e.nd = n[0];
      e.vd = count < 3 || std::fabs(n[1] - n[2]) <= 1e-40 ? 0.0 : (n[0] - 1.0) / (n[1] - n[2]);
    }
  }
  for (int i = 0; i < count; ++i) catalog_nd_wavelengths[i] = lens_wavelength(i);
  return 0;
}

std::string catalog_key(const std::string& name) {
  std::string key = name.substr(0, glass_name_length);
  key.resize(glass_name_length, ' ');
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

std::string shown_glass_name(std::string key) {
  key.erase(key.find_last_not_of(' ') + 1);
  return key;
}

int search_catalog(const glass_catalog& catalog, const char* key) {
  int low = 0, high = catalog.count - 1, middle = 0, order = -1;
  while (low <= high) {
    middle = (low + high) / 2;
    order = std::memcmp(key, catalog.entries[static_cast<size_t>(middle)].name, glass_name_length);
    if (order == 0) return middle;
    if (order < 0) high = middle - 1;
    else low = middle + 1;
  }
  const int insertion = catalog.count == 0 ? 0 : order > 0 ? middle + 1 : middle;
  return -(insertion + 1);
}

int find_catalog_glass(char* name, int& catalog) {
  std::string entered(name, glass_name_length);
  if (entered.rfind("O_", 0) == 0) {
    std::string resolved;
    if (resolve_glass_alias(entered, resolved)) {
      const std::string key = catalog_key(resolved);
      std::memcpy(name, key.data(), glass_name_length);
      name[glass_name_length] = '\0';
    }
  }
  for (int c = num_glass_catalogs - 1; c >= 0; --c) {
    const int found = search_catalog(glass_catalogs[static_cast<size_t>(c)], name);
    if (found < 0) continue;
    if (std::memcmp(name, entered.data(), glass_name_length) != 0 && glass_warnings_on()) {
      echo_on_scope echo;
      glass_beep();
      glass_msg_print(message_alias_applied, shown_glass_name(entered),
                      shown_glass_name(std::string(name, glass_name_length)));
    }
    const int32_t offset = glass_catalogs[static_cast<size_t>(c)].entries[static_cast<size_t>(found)].line_offset;
    if (offset < 0) return -1;
    catalog = c;
    return offset;
  }
  return -1;
}
