// Script files: named sections of command text in "scp" files, run with up to three text
// and six numeric parameters. A section called again inside a running script runs its
// compiled code from the cache instead of reading the file again.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/base.h"
#include "ccl/app_variables.h"
#include "ccl/builtin_arguments.h"
#include "ccl/call_machinery.h"
#include "ccl/ccl_compiler.h"
#include "ccl/general_builtins.h"
#include "ccl/line_source.h"
#include "ccl/messages.h"
#include "ccl/runtime_host.h"
#include "ccl/shown_text.h"

namespace {

constexpr int slot_script = 32;
constexpr int message_too_long = -186;
constexpr int message_not_found = -187;
constexpr int message_zero_byte = -3968;
constexpr std::size_t section_buffer_size = 8192;
constexpr int text_parameters = 3;
constexpr int numeric_parameters = 6;
constexpr std::size_t text_parameter_size = 256;

int script_depth = 0;
std::string current_script_file;

bool same_ignoring_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool is_blank_line(const std::string& line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < '!'; });
}

void set_parameters() {
  char* texts[text_parameters];
  double* values[numeric_parameters];
  for (int k = 0; k < text_parameters; ++k) {
    texts[k] = static_cast<char*>(ccl_app_variables[item_script_text_first + k].address);
    texts[k][0] = '\0';
  }
  for (int k = 0; k < numeric_parameters; ++k) {
    values[k] = static_cast<double*>(ccl_app_variables[item_script_value_first + k].address);
    *values[k] = 0.0;
  }
  int text_count = 0;
  int value_count = 0;
  for (int i = 1; i < ccl_nargs; ++i) {
    const ccl_value* v = builtin_argument(i);
    if (is_text(v)) {
      if (text_count < text_parameters) {
        const std::string text = text_of(v).substr(0, text_parameter_size - 1);
        std::memcpy(texts[text_count], text.c_str(), text.size() + 1);
      }
      ++text_count;
    } else if (v) {
      if (value_count < numeric_parameters) *values[value_count] = argument_double(i);
      ++value_count;
    }
  }
}

enum class section_read { found, absent, too_long, failed };

// Reads the section from an open file; first_line receives the file line of its first
// text line. A header counts only as the first line of a paragraph.
section_read read_section(std::istream& file, const std::string& name, std::string& text, int& first_line) {
  std::string line;
  int line_number = 0;
  bool paragraph_start = true;
  bool inside = false;
  while (std::getline(file, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (is_blank_line(line)) {
      if (inside) return section_read::found;
      paragraph_start = true;
      continue;
    }
    const std::size_t first = line.find_first_not_of(" \t");
    if (inside) {
      text += line.substr(first) + '\n';
      if (text.size() >= section_buffer_size) return section_read::too_long;
      continue;
    }
    if (paragraph_start && line[first] == '*') {
      std::size_t end = first + 1;
      while (end < line.size() && static_cast<unsigned char>(line[end]) > ' ') ++end;
      if (end > first + 1 && same_ignoring_case(line.substr(first + 1, end - first - 1), name)) {
        inside = true;
        first_line = line_number + 1;
      }
    }
    paragraph_start = false;
  }
  if (file.bad()) return section_read::failed;
  return inside ? section_read::found : section_read::absent;
}

int prepared(int message, const std::string& subject) {
  msg_buffer = msg_format_text(msg_text(message), subject);
  return status_prepared;
}

// Compiled whole before any of it runs: a section that fails to compile runs nothing, and
// its error names the file and the line.
int run_section(const std::string& path, const std::string& text, int first_line, bool outermost) {
  const int saved_areas = ccl_code_area_count;
  ++script_depth;
  ccl_operand result;
  ccl_line_source = path;
  const int status = ccl_compile_and_run(1, text.c_str(), result, first_line);
  --script_depth;
  if (outermost) ccl_code_area_count = saved_areas;
  return status;
}

int script_builtin() {
  set_parameters();
  const std::string call = text_of(builtin_argument(0));
  const bool outermost = script_depth == 0;
  if (!outermost) {
    for (std::size_t g = 0; g < ccl_code_cache.size(); ++g) {
      if (same_ignoring_case(ccl_code_cache[g].text, call)) {
        ccl_operand result;
        return ccl_compile_and_run(1, "$$$", result, static_cast<int>(g) + 1);
      }
    }
  } else {
    ccl_code_cache.clear();
  }
  std::string name = call;
  std::vector<std::string> candidates;
  if (const std::size_t colon = call.find(':'); colon != std::string::npos) {
    name = call.substr(0, colon);
    candidates = {call.substr(colon + 1)};
  } else if (outermost) {
    candidates = {call, "default"};
  } else {
    candidates = {current_script_file};
    if (!same_ignoring_case(current_script_file, "default")) candidates.emplace_back("default");
    candidates.push_back(call);
  }
  // A name without an extension of its own gets ".scp"; the dots of its folders ("../x") are
  // no extension.
  const auto file_name = [](const std::string& candidate) {
    const std::size_t slash = candidate.rfind('/');
    const bool extension = candidate.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    return candidate + (extension ? "" : ".scp");
  };
  bool any_file = false;
  for (const std::string& folder : {private_directory + "/scp/", public_directory + "/scp/"}) {
    for (const std::string& candidate : candidates) {
      const std::string path = folder + file_name(candidate);
      std::string bytes;
      if (const int refused = read_user_file(path, bytes)) {
        if (refused == msg_not_regular_file) return prepared(refused, path);
        continue;
      }
      any_file = true;
      std::istringstream file(bytes);
      error_source_name = shown_text(path.substr(path.find_last_of('/') + 1));
      if (outermost) current_script_file = candidate;
      std::string text;
      int first_line = 0;
      switch (read_section(file, name, text, first_line)) {
        case section_read::absent: continue;
        case section_read::too_long: return prepared(message_too_long, call);
        case section_read::failed: return prepared(msg_cannot_read_file, path);
        case section_read::found:
          // The compiler reads a text up to its first zero byte: the rest would go unrun and
          // unsaid.
          if (const std::size_t zero = text.find('\0'); zero != std::string::npos) {
            const auto line = first_line + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(zero), '\n');
            return prepared(message_zero_byte, path + ":" + std::to_string(line));
          }
          return text.empty() ? 0 : run_section(path, text, first_line, outermost);
      }
    }
  }
  // A file the user named that is in neither folder is what is missing, not its section.
  if (!any_file && call.find(':') != std::string::npos) return prepared(msg_cannot_open_file, file_name(candidates[0]));
  return prepared(message_not_found, call);
}

}  // namespace

void reset_script_builtins() {
  script_depth = 0;
  current_script_file.clear();
}

void register_script_builtins() { ccl_builtin_table[slot_script] = &script_builtin; }
