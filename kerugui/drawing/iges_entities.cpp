// The stored IGES records as entities: polylines as line entities joined by a composite
// curve, surface profiles as a matrix with circular or conic arcs (or the table spline).

#include <cmath>
#include <utility>
#include <vector>

#include "drawing/iges_writer.h"
#include "lens/lens.h"

namespace {

constexpr int type_arc = 100, type_composite = 102, type_conic = 104, type_line = 110;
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

std::vector<std::string> point_row(const point3& p) { return {iges_real(p[0]), iges_real(p[1]), iges_real(p[2])}; }

std::vector<std::string> ended(std::vector<std::string> row) {
  row.back().back() = ';';
  return row;
}

// The placement of the profile's definition plane: its X along the surface axis, its Y
// along the surface's x (x profile) or y (y profile).
iges_entity profile_matrix(const iges_record& r) {
  const point3 t = local_to_global(r.surface, 0, 0, 0);
  const point3 ex = local_to_global(r.surface, 1, 0, 0), ey = local_to_global(r.surface, 0, 1, 0),
               ez = local_to_global(r.surface, 0, 0, 1);
  const bool x_profile = r.index % 2 == 0;
  double rows[3][4];
  for (int k = 0; k < 3; ++k) {
    const double r1 = ex[k] - t[k], r2 = ey[k] - t[k], r3 = ez[k] - t[k];
    const double second = x_profile ? r1 : r2, third = x_profile ? r2 : -r1;
    rows[k][0] = r3, rows[k][1] = second, rows[k][2] = third, rows[k][3] = t[k];
  }
  return iges_matrix(rows, r.layer, dependent);
}

// The two halves' end points in the definition plane, start before end as each curve runs.
struct half_ends {
  double x0, y0, x1, y1;
};

half_ends half(double c, double h, bool first, double sag) {
  const bool outward = first ? c < 0 : c >= 0;
  return outward ? half_ends{0, 0, sag, h} : half_ends{sag, h, 0, 0};
}

// The profile's matrix and its one or two circular or conic arcs.
void add_arcs(std::vector<iges_entity>& out, const iges_record& r) {
  const surface_record& sr = surface_array[r.surface];
  const double c = sr.CV, cc = sr.CC;
  const bool conic = r.index <= -3;
  const double radius = std::fabs(c) < 1e-40 ? (c < 0 ? -1e40 : 1e40) : 1 / c;
  const auto sag = [&](double h) {
    if (conic) {
      const double root = 1 - (1 + cc) * c * c * h * h;
      return root > 0 ? c * h * h / (1 + std::sqrt(root)) : c * h * h;
    }
    const double root = 1 - c * c * h * h;
    return root > 0 ? c * h * h / (1 + std::sqrt(root)) : radius;
  };
  const int matrix = static_cast<int>(out.size());
  out.push_back(profile_matrix(r));
  const bool both = r.point[2] >= 0, even = r.index % 2 == 0;
  for (int k = 0; k < 2; ++k) {
    const bool first = k == 0;
    if (!(both || (first ? even : !even))) continue;
    const double h = first ? r.point[0] : r.point[1];
    const half_ends e = half(c, h, first, sag(h));
    iges_entity arc;
    arc.layer = r.layer;
    arc.matrix = matrix;
    arc.status = independent;
    iges_parameter_text& p = arc.parameters;
    if (conic) {
      arc.type = type_conic;
      arc.form = conic_form(r.surface);
      p.row({"104,", iges_real((1 + cc) * c), iges_real(0), iges_real(c)});
      p.row({iges_real(-2), iges_real(0), iges_real(0), iges_real(0)});
    } else {
      arc.type = type_arc;
      p.row({"100,", iges_real(0)});
      p.row({iges_real(radius), iges_real(0)});
    }
    p.row({iges_real(e.x0), iges_real(e.y0)});
    p.row(ended({iges_real(e.x1), iges_real(e.y1)}));
    out.push_back(std::move(arc));
  }
}

// Every stored record as entities; a polyline's records and a profile's with its fillers give
// one entity per record, which is what the composite curves' numbering relies on.
std::vector<iges_entity> record_entities() {
  std::vector<iges_entity> out;
  const auto& records = iges_store.records;
  int s = 0;
  for (int i = 0; i < static_cast<int>(records.size()); ++i) {
    const iges_record& r = records[static_cast<std::size_t>(i)];
    if (r.index == iges_filler) continue;
    if (profile_code(r.index)) {
      if (r.index >= -4) add_arcs(out, r);
      else iges_add_table_profile(out, r);
    } else if (is_start(r)) {
      s = i;
    } else {
      iges_entity line;
      line.type = type_line;
      line.layer = r.layer;
      line.status = dependent;
      std::vector<std::string> from = point_row(records[static_cast<std::size_t>(i - 1)].point);
      from.insert(from.begin(), "110,");
      line.parameters.row(from);
      line.parameters.row(ended(point_row(r.point)));
      out.push_back(std::move(line));
      if (r.tag < 0) {
        iges_entity composite;
        composite.type = type_composite;
        composite.layer = r.layer;
        composite.status = independent;
        composite.parameters.lines = composite_lines(s, i);
        out.push_back(std::move(composite));
      }
    }
  }
  return out;
}

}  // namespace

void iges_write_entities() { iges_write_entity_list(record_entities()); }
