#include "Platform/Profile.h"
#include "Platform/RegularFile.h"
#include "Platform/SaveFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string_view>

namespace platform {

namespace {

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

std::string trim(const std::string& s) { return std::string(trimmed(s)); }

// The byte length of the well-formed UTF-8 character at s[i]; 0 when there is none
// (overlong forms, surrogates and values past U+10FFFF are not characters).
std::size_t utf8_length(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  const std::size_t n = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  char32_t value = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < smallest[n] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return n;
}

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8_length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// The first count characters of UTF-8 text; a byte that starts no character (possible in
// a caller's default only) counts as one.
std::string first_characters(const std::string& s, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t n = 0; n < count && end < s.size(); ++n) end += std::max<std::size_t>(utf8_length(s, end), 1);
  return s.substr(0, end);
}

// Files written on Windows hold ANSI text: a line that is not UTF-8 is read as Latin-1,
// byte for character.
std::string as_utf8(const std::string& line) {
  if (valid_utf8(line)) return line;
  std::string out;
  for (const char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The line as UTF-8 without a copy when it is UTF-8 already (room holds a converted one).
std::string_view utf8_view(const std::string& line, std::string& room) {
  if (valid_utf8(line)) return line;
  room = as_utf8(line);
  return room;
}

// The file's bytes; none when it cannot be read.
std::optional<std::string> file_text(const std::string& file) {
  std::string text;
  if (!read_regular_file(file, text)) return std::nullopt;
  return text;
}

// Names compare without regard to case: folded, equal names are the same name.
std::string folded(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// One INI file as lines; a section is found by its header line, a key by the text
// before its first "=". Lines are kept as they were read and written back unchanged.
struct Document {
  // A line as read, with the folded name it gives a section or a key, found once: a save
  // of many keys looked every line's name up again for each key.
  struct Line {
    explicit Line(std::string line) : text(std::move(line)) {
      if (const auto s = section_name(text)) section = folded(*s);
      else if (const auto k = key_name(text)) key = folded(*k);
    }
    std::string text;
    std::optional<std::string> section;
    std::optional<std::string> key;
  };
  std::vector<Line> lines;
  bool existed = false;
  bool byte_order_mark = false;

  static Document load(const std::string& file) { return parse(file_text(file)); }

  static Document parse(const std::optional<std::string>& text) {
    Document d;
    if (!text) return d;
    d.existed = true;
    for (std::size_t at = 0; at < text->size();) {
      std::size_t end = text->find('\n', at);
      if (end == std::string::npos) end = text->size();
      std::string line = text->substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (d.lines.empty() && line.rfind("\xEF\xBB\xBF", 0) == 0) {
        d.byte_order_mark = true;
        line.erase(0, 3);
      }
      d.lines.emplace_back(std::move(line));
      at = end + 1;
    }
    return d;
  }

  bool save(const std::string& file) const {
    std::string text = byte_order_mark ? "\xEF\xBB\xBF" : "";
    for (const Line& l : lines) text += l.text + '\n';
    return save_file(file, text);
  }

  // Both are asked of every line as a file is read: they look at the line in place.
  static std::optional<std::string> section_name(const std::string& line) {
    std::string room;
    const std::string_view t = trimmed(utf8_view(line, room));
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    const auto close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(trimmed(t.substr(1, close - 1)));
  }

  static std::optional<std::string> key_name(const std::string& line) {
    std::string room;
    const std::string_view t = trimmed(utf8_view(line, room));
    if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
    const auto eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return std::string(trimmed(t.substr(0, eq)));
  }

  // [begin, end) of the section's lines after its header; npos when missing.
  std::pair<std::size_t, std::size_t> section(const std::string& name) const {
    const std::string wanted = folded(name);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].section != wanted) continue;
      std::size_t end = i + 1;
      while (end < lines.size() && !lines[end].section) ++end;
      return {i + 1, end};
    }
    return {std::string::npos, std::string::npos};
  }

  std::size_t key_line(std::pair<std::size_t, std::size_t> sec, const std::string& key) const {
    if (sec.first == std::string::npos) return std::string::npos;
    const std::string wanted = folded(key);
    for (std::size_t i = sec.first; i < sec.second; ++i)
      if (lines[i].key == wanted) return i;
    return std::string::npos;
  }

  // The value of a key line: after its first "=", trimmed, one pair of enclosing quotes off;
  // of a line that is not UTF-8, as text (read as Latin-1) or as the bytes of a name.
  static std::string line_value(const std::string& key_line_text, bool as_text) {
    const std::string line = as_text ? as_utf8(key_line_text) : key_line_text;
    std::string v = trim(line.substr(line.find('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    return v;
  }
};

// A value as text and as the bytes of a name; the two differ only on a line that is not UTF-8.
struct StoredValue {
  std::string text;
  std::string bytes;
};

// Every value a read can find in one text of a file, by folded section and key names: the
// first section of a name and the first key of a name in it, as Document's lookups take them.
using ProfileValues = std::map<std::string, std::map<std::string, StoredValue>>;

ProfileValues values_of(const Document& d) {
  ProfileValues values;
  std::set<std::string> seen_sections;
  std::map<std::string, StoredValue>* current = nullptr;
  for (const Document::Line& line : d.lines) {
    if (line.section) current = seen_sections.insert(*line.section).second ? &values[*line.section] : nullptr;
    else if (current && line.key)
      current->try_emplace(*line.key,
                           StoredValue{Document::line_value(line.text, true), Document::line_value(line.text, false)});
  }
  return values;
}

// Start-up reads some two hundred keys, and parsing the whole file for each was a tenth of
// it: the values of the text last read stay, for as long as the file holds the same bytes.
// Inside a read run the file is not read again until a write through this file changes it.
struct Parsed {
  std::optional<std::string> text;
  ProfileValues values;
  bool held = false;  // read within the runs open on the file, and not written since
};

struct ReadCache {
  std::mutex mutex;
  std::map<std::string, Parsed> parsed;
  std::map<std::string, int> open_runs;
};

ReadCache& read_cache() {
  static ReadCache cache;
  return cache;
}

std::optional<StoredValue> read_value(const std::string& file, const std::string& section, const std::string& key) {
  ReadCache& cache = read_cache();
  const std::lock_guard lock(cache.mutex);
  Parsed& p = cache.parsed[file];
  if (!p.held) {
    std::optional<std::string> text = file_text(file);
    if (p.text != text) {
      p.values = values_of(Document::parse(text));
      p.text = std::move(text);
    }
    p.held = cache.open_runs.count(file) > 0;
  }
  const auto s = p.values.find(folded(section));
  if (s == p.values.end()) return std::nullopt;
  const auto k = s->second.find(folded(key));
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

// The next read of the file reads it.
void file_written(const std::string& file) {
  ReadCache& cache = read_cache();
  const std::lock_guard lock(cache.mutex);
  cache.parsed[file].held = false;
}

bool save_document(const Document& d, const std::string& file) {
  const bool saved = d.save(file);
  file_written(file);
  return saved;
}

}  // namespace

std::string read_profile_string(const std::string& file, const std::string& section, const std::string& key,
                                const std::string& fallback, std::size_t buffer_size) {
  if (buffer_size == 0) return {};
  const auto v = read_value(file, section, key);
  return first_characters(v ? v->text : fallback, buffer_size - 1);
}

std::string read_profile_name(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& fallback, std::size_t buffer_size) {
  if (buffer_size == 0) return {};
  const auto v = read_value(file, section, key);
  return first_characters(v ? v->bytes : fallback, buffer_size - 1);
}

long read_profile_int(const std::string& file, const std::string& section, const std::string& key, long fallback) {
  const auto stored = read_value(file, section, key);
  if (!stored) return fallback;
  const char* text = stored->text.c_str();
  const bool hex = stored->text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  return std::strtol(hex ? text + 2 : text, nullptr, hex ? 16 : 10);
}

namespace {

// C0 controls, DEL, and the C1 controls U+0080 to U+009F (a C2 lead byte in UTF-8).
bool holds_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return true;
  }
  return false;
}

// A section or key name the reader finds again: no "]" in a section, no "=" in a key, and
// nothing that starts a comment or a section or is trimmed away.
bool readable_name(std::string_view name, char ending) {
  return profile_value_storable(name) && !name.empty() && name == trimmed(name) && name.front() != ';' &&
         name.front() != '[' && name.find(ending) == std::string_view::npos;
}

// The value as a key line holds it: quoted when a reading would trim it or take off a pair
// of quotes that are its own.
std::string stored_form(const std::string& value) {
  const bool enclosed =
      value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
  if (!enclosed && value == trimmed(value)) return value;
  return '"' + value + '"';
}

}  // namespace

bool profile_value_storable(std::string_view value) { return valid_utf8(value) && !holds_control(value); }

bool profile_name_storable(std::string_view name) {
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

bool write_profile_strings(const std::string& file, const std::vector<ProfileEntry>& entries) {
  Document d = Document::load(file);
  bool changed = false;
  bool refused = false;
  for (const ProfileEntry& e : entries) {
    if (!readable_name(e.section, ']') || !readable_name(e.key, '=') ||
        (e.value && !(e.name ? profile_name_storable(*e.value) : profile_value_storable(*e.value)))) {
      refused = true;
      continue;
    }
    auto sec = d.section(e.section);
    const std::size_t line = d.key_line(sec, e.key);
    if (e.guarded && line != std::string::npos && Document::line_value(d.lines[line].text, false) != e.guard)
      continue;
    if (!e.value) {
      if (line == std::string::npos) continue;
      d.lines.erase(d.lines.begin() + static_cast<std::ptrdiff_t>(line));
      changed = true;
      continue;
    }
    const std::string text = e.key + "=" + stored_form(*e.value);
    if (line != std::string::npos) {
      // A line that already reads so leaves the file as it is: no rewrite, no sync.
      if (d.lines[line].text == text) continue;
      changed = true;
      d.lines[line] = Document::Line(text);
      continue;
    }
    changed = true;
    if (sec.first == std::string::npos) {
      d.lines.emplace_back("[" + e.section + "]");
      d.lines.emplace_back(text);
    } else {
      // After the section's last entry, before the blank lines that separate it.
      std::size_t at = sec.second;
      while (at > sec.first && trim(d.lines[at - 1].text).empty()) --at;
      d.lines.insert(d.lines.begin() + static_cast<std::ptrdiff_t>(at), Document::Line(text));
    }
  }
  return (!changed || save_document(d, file)) && !refused;
}

ProfileReadRun::ProfileReadRun(std::string file) : file_(std::move(file)) {
  ReadCache& cache = read_cache();
  const std::lock_guard lock(cache.mutex);
  ++cache.open_runs[file_];
}

ProfileReadRun::~ProfileReadRun() {
  ReadCache& cache = read_cache();
  const std::lock_guard lock(cache.mutex);
  if (--cache.open_runs[file_] > 0) return;
  cache.open_runs.erase(file_);
  cache.parsed[file_].held = false;
}

bool write_profile_string(const std::string& file, const std::string& section, const std::string& key,
                          const std::optional<std::string>& value) {
  return write_profile_strings(file, {{section, key, value, false, false, std::nullopt}});
}

bool write_profile_name(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& name) {
  return write_profile_strings(file, {{section, key, name, true, false, std::nullopt}});
}

bool delete_profile_section(const std::string& file, const std::string& section) {
  Document d = Document::load(file);
  const auto sec = d.section(section);
  if (sec.first == std::string::npos) return true;
  d.lines.erase(d.lines.begin() + static_cast<std::ptrdiff_t>(sec.first - 1),
                d.lines.begin() + static_cast<std::ptrdiff_t>(sec.second));
  return save_document(d, file);
}

std::vector<std::string> profile_section_names(const std::string& file) {
  std::vector<std::string> names;
  for (const auto& l : Document::load(file).lines)
    if (auto s = Document::section_name(l.text)) names.push_back(*s);
  return names;
}

std::vector<std::string> profile_key_names(const std::string& file, const std::string& section) {
  const Document d = Document::load(file);
  const auto sec = d.section(section);
  std::vector<std::string> keys;
  if (sec.first == std::string::npos) return keys;
  for (std::size_t i = sec.first; i < sec.second; ++i)
    if (auto k = Document::key_name(d.lines[i].text)) keys.push_back(*k);
  return keys;
}

}  // namespace platform
