// The Directory Entry and Parameter Data sections of the stored IGES records: polylines as
// line entities joined by a composite curve, surface profiles as a matrix with circular or
// conic arcs (or the table spline). Both passes count lines by the same rules, so every
// directory pointer meets its parameter lines.

#include <cmath>
#include <cstdio>
#include <vector>

#include "drawing/iges_writer.h"
#include "lens/surface_array.h"

namespace {

constexpr int type_arc = 100, type_composite = 102, type_conic = 104, type_line = 110, type_spline = 112,
              type_matrix = 124;
constexpr const char* dependent = "00010000";
constexpr const char* independent = "00000001";

bool is_start(const iges_record& r) { return r.index >= 0 && r.index == r.tag; }

// The composite curve's text for the polyline from start record s to its last record e: the
// number of its lines, then the directory number of each line entity (2j + 1 for the line
// that ends at record j + 1), broken into lines once the text passes 57 characters.
std::vector<std::string> composite_lines(int s, int e) {
  std::vector<std::string> lines;
  std::string text = "102," + std::to_string(e - s) + ",";
  for (int j = s; j < e; ++j) {
    text += std::to_string(2 * j + 1) + ",";
    if (text.size() > 57) {
      if (j + 1 == e) text.back() = ';';
      lines.push_back(text);
      text.clear();
    }
  }
  if (!text.empty()) {
    text.back() = ';';
    lines.push_back(text);
  }
  return lines;
}

int conic_form(int surface) {
  const double cc = surface_array[surface].CC;
  if (std::fabs(1 + cc) < 1e-40) return 3;
  return cc < -1 ? 2 : 1;
}

bool profile_code(int code) { return code >= -6 && code <= -1; }

// The lines of the splines a table profile writes, by the halves it holds.
void spline_counts(const iges_record& r, int& first, int& second) {
  first = second = 0;
  const double s = r.point[2];
  if (s >= 0 || r.index == -6) first = iges_table_spline_lines(r.surface, std::fabs(r.point[0]));
  if (s >= 0 || r.index == -5) second = iges_table_spline_lines(r.surface, std::fabs(r.point[1]));
}

void directory_pass() {
  iges_de_counter = 1;
  int p = 1, s = 0;
  const auto& records = iges_store.records;
  for (int i = 0; i < static_cast<int>(records.size()); ++i) {
    const iges_record& r = records[static_cast<std::size_t>(i)];
    if (r.index == iges_filler) continue;
    if (profile_code(r.index)) {
      const int matrix = iges_de_counter;
      iges_directory_entry(type_matrix, p, r.layer, 0, dependent, 3, 0);
      p += 3;
      if (r.index >= -4) {
        const bool conic = r.index <= -3;
        const int type = conic ? type_conic : type_arc, form = conic ? conic_form(r.surface) : 0;
        const int curves = r.point[2] >= 0 ? 2 : 1;
        for (int k = 0; k < curves; ++k) {
          iges_directory_entry(type, p, r.layer, matrix, independent, 4, form);
          p += 4;
        }
      } else {
        int first = 0, second = 0;
        spline_counts(r, first, second);
        for (const int count : {first, second}) {
          if (count == 0) continue;
          iges_directory_entry(type_spline, p, r.layer, matrix, independent, count, 0);
          p += count;
        }
      }
    } else if (is_start(r)) {
      s = i;
    } else {
      iges_directory_entry(type_line, p, r.layer, 0, dependent, 2, 0);
      p += 2;
      if (r.tag < 0) {
        const int m = static_cast<int>(composite_lines(s, i).size());
        iges_directory_entry(type_composite, p, r.layer, 0, independent, m, 0);
        p += m;
      }
    }
  }
}

std::string xy_text(double x, double y) { return iges_real(x) + iges_real(y); }

std::string point_text(const point3& p) { return iges_real(p[0]) + iges_real(p[1]) + iges_real(p[2]); }

std::string ended(std::string text) {
  text.back() = ';';
  return text;
}

// The placement of the profile's definition plane: its X along the surface axis, its Y
// along the surface's x (x profile) or y (y profile).
void write_profile_matrix(const iges_record& r, int directory) {
  const point3 t = local_to_global(r.surface, 0, 0, 0);
  const point3 ex = local_to_global(r.surface, 1, 0, 0), ey = local_to_global(r.surface, 0, 1, 0),
               ez = local_to_global(r.surface, 0, 0, 1);
  const bool x_profile = r.index % 2 == 0;
  for (int k = 0; k < 3; ++k) {
    const double r1 = ex[k] - t[k], r2 = ey[k] - t[k], r3 = ez[k] - t[k];
    std::string row = x_profile ? iges_real(r3) + iges_real(r1) + iges_real(r2) + iges_real(t[k])
                                : iges_real(r3) + iges_real(r2) + iges_real(-r1) + iges_real(t[k]);
    if (k == 0) row.insert(0, "124,");
    iges_parameter_line(k == 2 ? ended(row) : row, directory);
  }
}

// The two halves' end points in the definition plane, start before end as each curve runs.
struct half_ends {
  double x0, y0, x1, y1;
};

half_ends half(double c, double h, bool first, double sag) {
  const bool outward = first ? c < 0 : c >= 0;
  return outward ? half_ends{0, 0, sag, h} : half_ends{sag, h, 0, 0};
}

void write_curves(const iges_record& r, int directory) {
  const surface_record& sr = surface_array[r.surface];
  const double c = sr.CV, cc = sr.CC;
  const bool conic = r.index <= -3;
  const auto sag = [&](double h) {
    if (conic) {
      const double root = 1 - (1 + cc) * c * c * h * h;
      return root > 0 ? c * h * h / (1 + std::sqrt(root)) : c * h * h;
    }
    const double radius = std::fabs(c) < 1e-40 ? (c < 0 ? -1e40 : 1e40) : 1 / c;
    const double root = 1 - c * c * h * h;
    return root > 0 ? c * h * h / (1 + std::sqrt(root)) : radius;
  };
  const bool both = r.point[2] >= 0, even = r.index % 2 == 0;
  int pointer = directory + 2;
  for (int k = 0; k < 2; ++k) {
    const bool first = k == 0;
    if (!(both || (first ? even : !even))) continue;
    const double h = first ? r.point[0] : r.point[1];
    const half_ends e = half(c, h, first, sag(h));
    if (conic) {
      iges_parameter_line("104," + iges_real((1 + cc) * c) + iges_real(0) + iges_real(c), pointer);
      iges_parameter_line(iges_real(-2) + iges_real(0) + iges_real(0) + iges_real(0), pointer);
    } else {
      const double radius = std::fabs(c) < 1e-40 ? (c < 0 ? -1e40 : 1e40) : 1 / c;
      iges_parameter_line("100," + iges_real(0), pointer);
      iges_parameter_line(xy_text(radius, 0), pointer);
    }
    iges_parameter_line(xy_text(e.x0, e.y0), pointer);
    iges_parameter_line(ended(xy_text(e.x1, e.y1)), pointer);
    pointer += 2;
  }
}

void parameter_pass() {
  iges_pd_counter = 1;
  int d = 1, s = 0;
  const auto& records = iges_store.records;
  for (int i = 0; i < static_cast<int>(records.size()); ++i) {
    const iges_record& r = records[static_cast<std::size_t>(i)];
    if (r.index == iges_filler) continue;
    if (profile_code(r.index)) {
      if (r.index >= -4) {
        write_profile_matrix(r, d);
        write_curves(r, d);
      } else {
        iges_write_table_spline(r.surface, r.index, r.point[0], r.point[1], r.point[2], d);
      }
      d += r.point[2] >= 0 ? 6 : 4;
    } else if (is_start(r)) {
      s = i;
    } else {
      iges_parameter_line("110," + point_text(records[static_cast<std::size_t>(i - 1)].point), d);
      iges_parameter_line(ended(point_text(r.point)), d);
      d += 2;
      if (r.tag < 0) {
        for (const std::string& line : composite_lines(s, i)) iges_parameter_line(line, d);
        d += 2;
      }
    }
  }
}

}  // namespace

std::string iges_real(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%E,", v == 0 ? 0.0 : v);
  return text;
}

void iges_directory_entry(int type, int pointer, int level, int matrix, const char* status, int count, int form) {
  // The structure field stays 0: a positive value there would point at a directory line.
  char line[96];
  if (matrix > 0)
    std::snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%8s%8d%8s%8sD%07d", type, pointer, 0, 1, level, "", matrix, "",
                  status, iges_de_counter);
  else
    std::snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%24s%8sD%07d", type, pointer, 0, 1, level, "", status,
                  iges_de_counter);
  iges_line(line);
  ++iges_de_counter;
  if (form > 0)
    std::snprintf(line, sizeof line, "%8d%16s%8d%8d%32sD%07d", type, "", count, form, "", iges_de_counter);
  else
    std::snprintf(line, sizeof line, "%8d%16s%8d%40sD%07d", type, "", count, "", iges_de_counter);
  iges_line(line);
  ++iges_de_counter;
}

void iges_parameter_line(const std::string& data, int directory) {
  char tail[32];
  std::snprintf(tail, sizeof tail, "%7dP%07d", directory, iges_pd_counter);
  std::string line = data.substr(0, 65);
  line.resize(65, ' ');
  iges_line(line + tail);
  ++iges_pd_counter;
}

void iges_write_entities() {
  directory_pass();
  parameter_pass();
}
