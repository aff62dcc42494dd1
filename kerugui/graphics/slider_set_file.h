#pragma once
// Slider-set files: the settings of a set and the lens parameter of each of its sliders, as
// text in the folder bin/kew of the private folder.

#include <cstdint>
#include <string>
#include <vector>

constexpr int slider_set_capacity = 32;
// The longest name of a set: its file's name without the folder.
constexpr std::size_t slider_set_name_limit = 63;

struct slider_set_file_entry {
  std::int16_t surface = 0;
  std::int16_t configuration = 0;
  std::int16_t type = 0;
  std::int16_t sub_index = 0;
  bool operator==(const slider_set_file_entry&) const = default;
};

struct slider_set_settings {
  int plot_choice = 11;
  double plot_scale = 0;
  bool three_fields = false;
  double plot_field = 0;
  bool track = true;
  bool user_callback = false;
  int callback_number = 0;
  std::vector<slider_set_file_entry> entries;
};

// The file of a set: "<private>/bin/kew/<name>", ".kew" added when the name has no '.'.
// Empty when the name is not a plain file name (empty, a separator, "..", over 63 characters).
std::string slider_set_path(const std::string& private_directory, const std::string& name);

// Reads the text of a slider-set file strictly: lines of at most 255 characters, numbers
// that are whole numbers (or reals where reals are kept), at most 32 entries and every
// entry line present. False with the reason in error; out is then untouched.
bool parse_slider_set(const std::string& text, slider_set_settings& out, std::string& error);
std::string format_slider_set(const slider_set_settings& set);
