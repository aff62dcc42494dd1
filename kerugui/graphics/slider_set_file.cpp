// Slider-set files are outside input: every line and number is checked before anything of
// the set changes.
#include "graphics/slider_set_file.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <sstream>

#include "ccl/ccl.h"

namespace {

constexpr std::size_t line_limit = 255;
constexpr int first_choice = 10;
constexpr int last_choice = 16;

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

template <typename T>
bool whole(const std::string& text, T& out) {
  long long v = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc{} || p != end || text.empty()) return false;
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
  out = static_cast<T>(v);
  return true;
}

bool real(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc{} && p == end && !text.empty() && out == out && out - out == 0;
}

// The lines of the text without their line ends; false when one is too long.
bool lines_of(const std::string& text, std::vector<std::string>& lines) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > line_limit) return false;
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return true;
}

std::string full(double x) {
  if (ccl_host.format_number_full) return ccl_host.format_number_full(x);
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

}  // namespace

std::string slider_set_path(const std::string& private_directory, const std::string& name) {
  if (name.empty() || name.size() > slider_set_name_limit || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos || name.find("..") != std::string::npos)
    return {};
  std::string path = private_directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += "bin/kew/" + name;
  if (name.find('.') == std::string::npos) path += ".kew";
  return path;
}

bool parse_slider_set(const std::string& text, slider_set_settings& out, std::string& error) {
  std::vector<std::string> lines;
  if (!lines_of(text, lines)) {
    error = "a line is longer than 255 characters";
    return false;
  }
  if (lines.empty()) {
    error = "the file is empty";
    return false;
  }
  const std::vector<std::string> head = split(lines[0]);
  slider_set_settings set;
  int three = 0, track = 0, callback = 0, count = 0;
  if (head.size() != 8 || !whole(head[0], set.plot_choice) || !real(head[1], set.plot_scale) ||
      !whole(head[2], three) || !real(head[3], set.plot_field) || !whole(head[4], track) || !whole(head[5], callback) ||
      !whole(head[6], set.callback_number) || !whole(head[7], count)) {
    error = "line 1 is not eight numbers";
    return false;
  }
  if (set.plot_choice < first_choice || set.plot_choice > last_choice) {
    error = "the plot choice is not 10 to 16";
    return false;
  }
  if (count < 0 || count > slider_set_capacity) {
    error = "the set has more than 32 entries";
    return false;
  }
  if (static_cast<int>(lines.size()) - 1 < count) {
    error = "entry lines are missing";
    return false;
  }
  set.three_fields = three != 0;
  set.track = track != 0;
  set.user_callback = callback != 0;
  for (int i = 1; i <= count; ++i) {
    const std::vector<std::string> f = split(lines[static_cast<size_t>(i)]);
    slider_set_file_entry e;
    if (f.size() != 4 || !whole(f[0], e.surface) || !whole(f[1], e.configuration) || !whole(f[2], e.type) ||
        !whole(f[3], e.sub_index) || e.surface < 0 || e.configuration < 0 || e.type < 0 || e.sub_index < 0) {
      error = "entry line " + std::to_string(i) + " is not four whole numbers";
      return false;
    }
    set.entries.push_back(e);
  }
  out = std::move(set);
  return true;
}

std::string format_slider_set(const slider_set_settings& set) {
  std::string text = std::to_string(set.plot_choice) + "," + full(set.plot_scale) + "," +
                     (set.three_fields ? "1" : "0") + "," + full(set.plot_field) + "," + (set.track ? "1" : "0") + "," +
                     (set.user_callback ? "1" : "0") + "," + std::to_string(set.callback_number) + "," +
                     std::to_string(set.entries.size()) + "\n";
  for (const slider_set_file_entry& e : set.entries)
    text += std::to_string(e.surface) + "," + std::to_string(e.configuration) + "," + std::to_string(e.type) + "," +
            std::to_string(e.sub_index) + "\n";
  return text;
}
