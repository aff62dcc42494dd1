#include "source_lines.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <memory>
#include <system_error>

#include "ccl/definitions.h"
#include "Platform/RegularFile.h"
#include "Platform/SaveFile.h"

namespace fs = std::filesystem;

void tool_errors::add(const source_line& at, const std::string& what) {
  messages.push_back(at.file + ":" + std::to_string(at.number) + ": " + what);
}

void tool_errors::add(const std::string& file, const std::string& what) { messages.push_back(file + ": " + what); }

bool read_source_lines(const std::string& path, std::vector<source_line>& lines, tool_errors& errors) {
  std::string text;
  platform::ReadRefusal refusal = platform::ReadRefusal::none;
  if (!platform::read_regular_file(path, text, &refusal)) {
    errors.add(path, refusal == platform::ReadRefusal::not_regular ? "is not a regular file" : "cannot be read");
    return false;
  }
  std::istringstream in(text);
  const std::string name = fs::path(path).filename().string();
  std::string raw;
  int number = 0;
  bool good = true;
  while (std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    source_line line;
    line.file = name;
    line.number = number;
    line.text = raw;
    // The compiler reads a procedure's text up to its first zero byte: the rest would be
    // dropped without a word.
    if (raw.find('\0') != std::string::npos) {
      errors.add(line, "holds a zero byte (NUL), which no source line holds");
      good = false;
    }
    std::size_t k = 0;
    while (k < raw.size()) {
      if (std::isspace(static_cast<unsigned char>(raw[k]))) {
        ++k;
        continue;
      }
      if (raw.compare(k, 2, "//") == 0) break;
      std::string word;
      bool quoted = false;
      // A word may end in a quoted text (key="a b"); the quotes are removed.
      while (k < raw.size() && !std::isspace(static_cast<unsigned char>(raw[k]))) {
        if (raw[k] == '"') {
          quoted = true;
          ++k;
          bool closed = false;
          while (k < raw.size()) {
            if (raw[k] == '\\' && k + 1 < raw.size() && (raw[k + 1] == '"' || raw[k + 1] == '\\')) {
              word += raw[k + 1];
              k += 2;
              continue;
            }
            // A byte that cannot stand in a line as it is (a line feed among the argument
            // numbers of a list item) is written \xHH.
            if (raw.compare(k, 2, "\\x") == 0 && k + 3 < raw.size() &&
                std::isxdigit(static_cast<unsigned char>(raw[k + 2])) &&
                std::isxdigit(static_cast<unsigned char>(raw[k + 3]))) {
              word += static_cast<char>(std::stoi(raw.substr(k + 2, 2), nullptr, 16));
              k += 4;
              continue;
            }
            if (raw[k] == '"') {
              closed = true;
              ++k;
              break;
            }
            word += raw[k++];
          }
          if (!closed) {
            errors.add(line, "text not closed by a double quote");
            good = false;
          }
          continue;
        }
        word += raw[k++];
      }
      line.words.push_back(word);
      line.quoted.push_back(quoted);
    }
    lines.push_back(std::move(line));
  }
  return good;
}

std::map<std::string, std::string> line_options(const source_line& line, std::size_t first, tool_errors& errors) {
  std::map<std::string, std::string> options;
  for (std::size_t k = first; k < line.words.size(); ++k) {
    const std::string& w = line.words[k];
    const auto eq = w.find('=');
    const std::string key = eq == std::string::npos ? w : w.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : w.substr(eq + 1);
    if (!options.emplace(key, value).second) errors.add(line, "option " + key + " given twice");
  }
  return options;
}

bool parse_int(const std::string& text, long low, long high, long& out) {
  long value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  int base = 10;
  bool negative = false;
  if (first != last && *first == '-') {
    negative = true;
    ++first;
  }
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    base = 16;
    first += 2;
  }
  const auto r = std::from_chars(first, last, value, base);
  if (r.ec != std::errc() || r.ptr != last || first == last) return false;
  if (negative) value = -value;
  if (value < low || value > high) return false;
  out = value;
  return true;
}

bool parse_double(const std::string& text, double& out) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

std::vector<std::string> sources_in(const std::string& folder, const std::string& prefix, bool exclude_prefixed) {
  auto lower = [](std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    const std::string low = lower(name);
    if (low.size() < 4 || low.compare(low.size() - 4, 4, ".ccl") != 0) continue;
    if (exclude_prefixed) {
      if (low.rfind("a_string", 0) == 0 || low.rfind("a_list", 0) == 0 || low.rfind("a_menu", 0) == 0) continue;
    } else if (low.rfind(prefix, 0) != 0) {
      continue;
    }
    names.push_back(name);
  }
  std::sort(names.begin(), names.end(),
            [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
  return names;
}

bool write_file_set(const std::vector<output_file>& files, std::string& error) {
  // Every file is written in full before the first one replaces its old version.
  std::vector<std::unique_ptr<platform::FileSave>> saves;
  for (const auto& file : files) {
    std::error_code ec;
    fs::create_directories(fs::path(file.path).parent_path(), ec);
    auto save = std::make_unique<platform::FileSave>(file.path);
    std::FILE* out = save->stream();
    if (!out) {
      error = file.path + ": " + std::strerror(save->error());
      return false;
    }
    errno = 0;
    if (!file.bytes.empty() && std::fwrite(file.bytes.data(), 1, file.bytes.size(), out) != file.bytes.size()) {
      error = file.path + ": " + std::strerror(errno ? errno : EIO);
      return false;
    }
    saves.push_back(std::move(save));
  }
  for (std::size_t k = 0; k < files.size(); ++k) {
    if (!saves[k]->commit()) {
      error = files[k].path + ": " + std::strerror(saves[k]->error());
      return false;
    }
  }
  return true;
}

bool find_sources(const std::string& folder, const std::vector<std::string>& prefixes, bool exclude_prefixed,
                  std::vector<std::string>& paths, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    error = "the source folder " + folder + " does not exist";
    return false;
  }
  paths.clear();
  for (const auto& prefix : prefixes) {
    for (const auto& name : sources_in(folder, prefix, exclude_prefixed)) paths.push_back(folder + "/" + name);
  }
  return true;
}

bool parse_tool_options(int argc, const char* const* argv, tool_options& options, std::string& error) {
  auto value_of = [&](int& k, const std::string& arg, std::string& out) {
    if (arg.size() > 2) {
      out = arg.substr(2);
      return true;
    }
    if (k + 1 >= argc) {
      error = "option " + arg + " needs a value";
      return false;
    }
    out = argv[++k];
    return true;
  };
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg.size() < 2 || arg[0] != '-') {
      error = "unexpected argument " + arg;
      return false;
    }
    std::string value;
    switch (arg[1]) {
      case 'a':
        if (!value_of(k, arg, value)) return false;
        options.prefix = value;
        break;
      case 'p': options.private_build = true; break;
      case 'v': options.verbose = true; break;
      case 'x': break;
      case 'r':
        if (!value_of(k, arg, options.public_root)) return false;
        break;
      case 'u':
        if (!value_of(k, arg, options.private_root)) return false;
        break;
      case 'D':
        if (!value_of(k, arg, value)) return false;
        options.defines.push_back(value);
        break;
      case 'c':
      case 'g':
      case 'l': {
        long size = 0;
        if (!value_of(k, arg, value)) return false;
        if (!parse_int(value, 1024, ccl_max_work_area, size)) {
          error = "option " + arg.substr(0, 2) + " needs a size from 1024 to 8388608";
          return false;
        }
        if (arg[1] == 'c') options.code_buffer = size;
        if (arg[1] == 'l') options.local_stack = size;
        break;
      }
      default: error = "unknown option " + arg; return false;
    }
  }
  if (options.prefix.empty()) {
    error = "an application prefix (-a) is required";
    return false;
  }
  if (options.private_build && options.private_root.empty()) {
    error = "a private build (-p) needs the private folder (-u)";
    return false;
  }
  if (!options.private_build && options.public_root.empty()) {
    error = "a public build needs the public root (-r)";
    return false;
  }
  return true;
}

std::string tool_source_folder(const tool_options& options) {
  return (options.private_build ? options.private_root : options.public_root) + "/ccl";
}

std::string tool_amo_path(const tool_options& options, const std::string& name) {
  return (options.private_build ? options.private_root : options.public_root) + "/bin/amo/" + options.prefix + name;
}
