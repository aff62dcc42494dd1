// Reading ray-data files. Lines are read whole whatever their length, so a long line never
// turns into two records.
#include "lensfiles/ray_data.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"

struct ray_data_file {
  std::FILE* in = nullptr;
  std::string path;  // as messages name it
  int line = 0;      // of the line read last
  int version = 0;   // 0 closed
  bool placed = false;
  double rotation[3][3] = {};
  double x_offset = 0, y_offset = 0;
  bool in_lens_units = false;
  double unit_factor = 1;
  int added_wavelengths = 0;
  // The rays' wavelength found no room in the table or was refused: each of its rays reports 4.
  bool no_wavelength = false;
};

namespace {

constexpr double degree = 0.017453292519943295;
constexpr int msg_not_finite = -3900;
constexpr int msg_bad_wavelength = -3901;
constexpr int msg_no_direction = -3772;

bool next_line(ray_data_file& reader, std::string& line) {
  char* text = nullptr;
  std::size_t room = 0;
  const ssize_t n = reader.in ? ::getline(&text, &room, reader.in) : -1;
  if (n >= 0) line.assign(text, static_cast<std::size_t>(n));
  std::free(text);
  if (n < 0) return false;
  ++reader.line;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// A value the file holds that no ray can have: said with file and line, the record refused.
int refused_record(const ray_data_file& reader, int message) {
  sink::msg_print(message, reader.path.c_str(), reader.line);
  sink::print_newline();
  return ray_data_short_record;
}

bool separator(char c) { return c == ' ' || c == ',' || c == '\t'; }

// The position after the first token and its separators.
std::size_t after_first_token(const std::string& line) {
  std::size_t at = 0;
  while (at < line.size() && separator(line[at])) ++at;
  while (at < line.size() && !separator(line[at])) ++at;
  return at;
}

// Up to seven numbers from position at: how many were read.
int read_numbers(const std::string& line, std::size_t at, ray_record& ray) {
  int count = 0;
  while (count < 7) {
    while (at < line.size() && separator(line[at])) ++at;
    if (at < line.size() && line[at] == '+') ++at;
    double value = 0;
    const auto parsed = std::from_chars(line.data() + at, line.data() + line.size(), value);
    if (parsed.ec == std::errc::result_out_of_range) {
      // Too small is zero; too large is no finite number, which the record check refuses.
      const std::string_view token(line.data() + at, static_cast<std::size_t>(parsed.ptr - (line.data() + at)));
      const auto exponent = token.find_first_of("eE");
      const bool tiny = exponent != std::string_view::npos && token.substr(exponent + 1, 1) == "-";
      value = tiny ? 0.0 : std::copysign(HUGE_VAL, token.front() == '-' ? -1.0 : 1.0);
    } else if (parsed.ec != std::errc()) {
      break;
    }
    ray[static_cast<std::size_t>(count++)] = value;
    at = static_cast<std::size_t>(parsed.ptr - line.data());
  }
  return count;
}

int record_from(const ray_data_file& reader, const std::string& line, std::size_t at, ray_record& ray) {
  ray_record read{};
  if (read_numbers(line, at, read) < 7) return ray_data_short_record;
  if (!std::all_of(read.begin(), read.end(), [](double v) { return std::isfinite(v); }))
    return refused_record(reader, msg_not_finite);
  // A ray goes somewhere: no direction is no ray to trace.
  if (read[3] == 0 && read[4] == 0 && read[5] == 0) return refused_record(reader, msg_no_direction);
  ray = read;
  return ray_data_done;
}

bool begins(const std::string& line, const char* word) { return line.compare(0, std::strlen(word), word) == 0; }

bool database_name(const std::string& path) {
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || path.size() - dot != 4) return false;
  std::string extension = path.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".mdb";
}

// A bare name is looked for in the folder the file commands use, not wherever the
// process happens to stand.
std::string in_current_folder(const std::string& path) {
  return path.empty() ? path : path_in_folder(current_folder(folder_kind::lens), path);
}

void update_open_flag() {
  if (plain_ray_reader().version || source_ray_reader().version) ccl_flag_set(flag_ray_data_open);
  else ccl_flag_clear(flag_ray_data_open);
}

void follow_wavelength(ray_data_file& reader, double w) {
  for (int i = 0; i < num_wavelengths; ++i)
    if (std::fabs(wavelength_table[i].wavelength - w) < 1e-12) {
      current_wavelength = i;
      reader.no_wavelength = false;
      return;
    }
  if (num_wavelengths >= pref_int(pref_max_wavelengths)) {
    reader.no_wavelength = true;
    return;
  }
  wavelength_table[num_wavelengths] = {w, 1.0};
  current_wavelength = num_wavelengths++;
  ++reader.added_wavelengths;
  reader.no_wavelength = false;
}

void place(const ray_data_file& reader, ray_record& ray) {
  const auto& r = reader.rotation;
  if (reader.placed) {
    const double x = ray[0], y = ray[1];
    ray[0] = r[0][0] * x + r[0][1] * y + reader.x_offset;
    ray[1] = r[1][0] * x + r[1][1] * y + reader.y_offset;
    ray[2] = r[2][0] * x + r[2][1] * y;
    const double d[3] = {ray[3], ray[4], ray[5]};
    for (int i = 0; i < 3; ++i) ray[3 + i] = r[i][0] * d[0] + r[i][1] * d[1] + r[i][2] * d[2];
  }
  if (reader.in_lens_units)
    for (int i = 0; i < 3; ++i) ray[i] *= reader.unit_factor;
}

// Seven real outputs of the call, from argument first on.
void store_ray(const ray_record& ray, int first) {
  for (int i = 0; i < 7; ++i)
    if (ccl_value* v = builtin_argument_mut(first + i); is_scalar(v) && v->type == ccl_type_double) v->value.d = ray[i];
}

int give(int status) {
  ccl_return_int(status);
  return 0;
}

}  // namespace

ray_data_file& plain_ray_reader() {
  static ray_data_file reader;
  return reader;
}

ray_data_file& source_ray_reader() {
  static ray_data_file reader;
  return reader;
}

int open_ray_data(ray_data_file& reader, const std::string& path, int& version) {
  if (reader.version) close_ray_data(reader);
  if (database_name(path)) return ray_data_database_file;
  reader.path = in_current_folder(path);
  reader.line = 0;
  int refused = 0;
  reader.in = open_user_file(reader.path, refused);
  if (!reader.in) {
    // A FIFO or a device is said; a missing file is only the status, as ever.
    if (refused == msg_not_regular_file) {
      sink::msg_print(refused, reader.path.c_str());
      sink::print_newline();
    }
    return ray_data_cannot_open;
  }
  std::string line;
  int status = ray_data_done;
  if (!next_line(reader, line)) status = ray_data_ended;
  else if (line.compare(0, 15, "!! Source file:") != 0) status = ray_data_not_source_file;
  else if (!next_line(reader, line)) status = ray_data_ended;
  version = begins(line, "Version:1.2") ? 2 : 1;
  for (int header = 3; header <= 7 && status == ray_data_done; ++header)
    if (!next_line(reader, line)) status = ray_data_ended;
  if (status != ray_data_done) {
    close_ray_data(reader);
    return status;
  }
  reader.version = version;
  reader.in_lens_units = lens_unit_mm != 1.0;
  reader.unit_factor = 1.0 / lens_unit_mm;
  update_open_flag();
  return ray_data_done;
}

// With no file open there is no record to give: a loop that reads until the status is not
// 0 ends even after an open that failed.
int read_plain_ray(ray_data_file& reader, ray_record& ray) {
  if (!reader.version) return ray_data_ended;
  std::string line;
  if (!next_line(reader, line)) return ray_data_ended;
  return record_from(reader, line, reader.version == 2 ? after_first_token(line) : 0, ray);
}

int read_source_ray(ray_data_file& reader, ray_record& ray) {
  if (!reader.version) return ray_data_ended;
  std::string line;
  int status = ray_data_ended;
  if (reader.version == 1) {
    if (next_line(reader, line)) status = record_from(reader, line, 0, ray);
  } else {
    while (next_line(reader, line)) {
      if (begins(line, "Ray")) {
        status = reader.no_wavelength ? ray_data_short_record : record_from(reader, line, after_first_token(line), ray);
        break;
      }
      if (begins(line, "Wavelength")) {
        ray_record w{};
        if (read_numbers(line, after_first_token(line), w) < 1) continue;
        // A wavelength the lens could not trace at is not taken into its table, nor are
        // its rays traced at another.
        if (!std::isfinite(w[0]) || w[0] <= 0) {
          reader.no_wavelength = true;
          status = refused_record(reader, msg_bad_wavelength);
          break;
        }
        follow_wavelength(reader, w[0]);
      }
    }
  }
  if (status == ray_data_done) place(reader, ray);
  return status;
}

void set_ray_placement(ray_data_file& reader, double a, double b, double c, double x_offset, double y_offset) {
  a *= degree;
  b *= degree;
  c *= degree;
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
               sc = std::sin(c);
  const double r[3][3] = {{cb * cc, cc * sa * sb + ca * sc, sa * sc - cc * ca * sb},
                          {-cb * sc, ca * cc - sa * sb * sc, sc * ca * sb + cc * sa},
                          {sb, -sa * cb, ca * cb}};
  std::copy(&r[0][0], &r[0][0] + 9, &reader.rotation[0][0]);
  reader.x_offset = x_offset;
  reader.y_offset = y_offset;
  reader.placed = true;
}

void close_ray_data(ray_data_file& reader) {
  if (reader.in) std::fclose(reader.in);
  reader.in = nullptr;
  // Wavelengths the file brought in leave with it; the lens keeps only its own.
  if (reader.added_wavelengths) {
    for (; reader.added_wavelengths > 0 && num_wavelengths > 0; --reader.added_wavelengths)
      wavelength_table[--num_wavelengths] = {0.0, 1.0};
    current_wavelength = 0;
  }
  reader.added_wavelengths = 0;
  reader.no_wavelength = false;
  reader.placed = false;
  reader.in_lens_units = false;
  reader.version = 0;
  update_open_flag();
}

int ray_data_reader() {
  ray_data_file& reader = plain_ray_reader();
  switch (ccl_command) {
    case 870: {
      int version = 0;
      return give(open_ray_data(reader, text_of(builtin_argument(0)), version));
    }
    case 873: {
      ray_record ray{};
      const int status = read_plain_ray(reader, ray);
      if (status == ray_data_done && reader.version) store_ray(ray, 0);
      return give(status);
    }
    case 874: close_ray_data(reader); return give(ray_data_done);
    default: return give(ray_data_done);
  }
}

int ray_data_source() {
  ray_data_file& reader = source_ray_reader();
  switch (ccl_command) {
    case 875: {
      int version = 0;
      const int status = open_ray_data(reader, text_of(builtin_argument(0)), version);
      if (status == ray_data_done) {
        // A wavelength number the lens does not have leaves the current one.
        const int wanted = argument_int(1);
        if (version == 1 && wanted >= 1 && wanted <= num_wavelengths) current_wavelength = wanted - 1;
        if (ccl_value* v = builtin_argument_mut(2); is_scalar(v)) {
          if (v->type == ccl_type_int) v->value.i = version;
          else if (v->type == ccl_type_double) v->value.d = version;
        }
      }
      return give(status);
    }
    case 876:
      set_ray_placement(reader, argument_double(0), argument_double(1), argument_double(2), argument_double(3),
                        argument_double(4));
      return give(ray_data_done);
    case 877: {
      ray_record ray{};
      const int status = read_source_ray(reader, ray);
      if (status == ray_data_done && reader.version) store_ray(ray, 0);
      return give(status);
    }
    case 878: close_ray_data(reader); return give(ray_data_done);
    default: return give(ray_data_done);
  }
}
