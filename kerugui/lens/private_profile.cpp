#include "lens/private_profile.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Section name of a "[name]" line, or nothing for any other line.
std::optional<std::string> section_of(const std::string& line) {
  const std::string t = trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  const auto close = t.find(']');
  if (close == std::string::npos) return std::nullopt;
  return trim(t.substr(1, close - 1));
}

// Key of a "key=value" line, or nothing.
std::optional<std::string> key_of(const std::string& line) {
  const std::string t = trim(line);
  if (t.empty() || t.front() == ';') return std::nullopt;
  const auto eq = line.find('=');
  if (eq == std::string::npos) return std::nullopt;
  return trim(line.substr(0, eq));
}

}  // namespace

std::optional<std::string> profile_read(const std::string& path, const std::string& section,
                                        const std::string& key) {
  bool inside = false;
  for (const std::string& line : read_lines(path)) {
    if (auto name = section_of(line)) {
      inside = same_name(*name, section);
      continue;
    }
    if (!inside) continue;
    auto k = key_of(line);
    if (k && same_name(*k, key)) {
      std::string value = trim(line.substr(line.find('=') + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
  }
  return std::nullopt;
}

bool profile_write(const std::string& path, const std::string& section, const std::string& key,
                   const char* value) {
  std::vector<std::string> lines = read_lines(path);
  const std::string entry = value ? key + "=" + value : std::string();
  bool inside = false;
  bool section_found = false;
  std::size_t insert_at = lines.size();
  bool done = false;
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    if (auto name = section_of(lines[i])) {
      if (inside) break;
      inside = same_name(*name, section);
      if (inside) {
        section_found = true;
        insert_at = i + 1;
      }
      continue;
    }
    if (!inside) continue;
    if (!trim(lines[i]).empty()) insert_at = i + 1;
    auto k = key_of(lines[i]);
    if (k && same_name(*k, key)) {
      if (value) {
        lines[i] = entry;
      } else {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      }
      done = true;
    }
  }
  if (!done && !value) return true;
  if (!done) {
    if (section_found) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), entry);
    } else {
      lines.push_back("[" + section + "]");
      lines.push_back(entry);
    }
  }
  std::ostringstream text;
  for (const std::string& line : lines) text << line << '\n';
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text.str();
  return static_cast<bool>(out);
}
