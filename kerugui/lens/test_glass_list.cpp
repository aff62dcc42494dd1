#include "lens/test_glass_list.h"

#include "base/base.h"
#include "lens/c_locale_scope.h"
#include "lens/glass_lens_link.h"
#include "lens/lens_globals.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <new>

namespace {

// The storage behind test_glass_radii.
std::vector<double> radii;

constexpr int status_unreadable = -477;
constexpr int status_not_a_number = -478;
constexpr size_t line_room = 254;
constexpr double largest_scaled_radius = 1e9;

// Removes "//" and "/* ... */" comments, which may run over several lines.
class comment_stripper {
 public:
  std::string strip(std::string line) {
    std::string kept;
    if (in_comment_) {
      const auto close = line.find("*/");
      if (close == std::string::npos) return {};
      in_comment_ = false;
      if (kept_before_) return {};
      line = line.substr(close + 2);
    }
    for (;;) {
      const auto slashes = line.find("//");
      const auto open = line.find("/*");
      if (slashes != std::string::npos && (open == std::string::npos || slashes < open)) return line.substr(0, slashes);
      if (open == std::string::npos) return line;
      const std::string before = line.substr(0, open);
      const auto close = line.find("*/", open + 2);
      if (close == std::string::npos) {
        in_comment_ = true;
        kept_before_ = before.find_first_not_of(" \t") != std::string::npos;
        return before;
      }
      line = before.find_first_not_of(" \t") != std::string::npos ? before : line.substr(close + 2);
    }
  }

 private:
  bool in_comment_ = false;
  bool kept_before_ = false;
};

bool has_digit(const std::string& text) { return text.find_first_of("0123456789") != std::string::npos; }

std::string test_glass_path(const std::string& file_name) {
  if (file_name.find('/') != std::string::npos) return file_name;
  return (std::filesystem::path(public_root_directory()) / "bin" / "lmo" / file_name).string();
}

}  // namespace

int read_test_glass_file(const char* file_name) {
  reset_test_glass_list();
  std::string text;
  if (const int refused = read_user_file(test_glass_path(file_name), text, status_unreadable, status_unreadable))
    return refused;
  std::istringstream file(text);
  c_locale_scope c_locale;
  comment_stripper comments;
  bool counted = false;
  std::string line;
  try {
    while (std::getline(file, line)) {
      if (line.size() > line_room) line.resize(line_room);
      const std::string text = comments.strip(line);
      if (!has_digit(text)) continue;
      if (!counted) {
        int count = 0;
        if (std::sscanf(text.c_str(), "%d", &count) != 1) return status_not_a_number;
        if (count > 0) radii.reserve(static_cast<size_t>(count));
        counted = true;
        continue;
      }
      double radius = 0.0;
      if (std::sscanf(text.c_str(), "%lf", &radius) != 1) return status_not_a_number;
      const double scaled = std::round(radius * 10000.0);
      if (std::fabs(scaled) > largest_scaled_radius) continue;
      radii.push_back(scaled);
    }
  } catch (const std::bad_alloc&) {
    reset_test_glass_list();
    return status_no_room;
  }
  test_glass_radii = radii.empty() ? nullptr : radii.data();
  test_glass_count = static_cast<int32_t>(radii.size());
  return 0;
}

void reset_test_glass_list() {
  radii.clear();
  test_glass_radii = nullptr;
  test_glass_count = 0;
}
