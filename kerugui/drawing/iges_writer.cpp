// The IGES file's frame: the Start and Global sections, the Terminate line, the record store
// that the drawing fills, and the faces of the hidden-line solid as closed planar curves.

#include "drawing/iges_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "drawing/export_clock.h"
#include "drawing/point_math.h"
#include "drawing/solid_model.h"
#include "lens/lens.h"
#include "raytrace/beam_apertures.h"

iges_entity_store iges_store;
int iges_de_counter = 1, iges_pd_counter = 1;
int iges_face_count = 0;
std::string iges_file_name;

void iges_line(const std::string& text) {
  if (!cad_file) return;
  *cad_file += text;
  *cad_file += '\n';
}

namespace {

// Columns 1-72 of data cut or padded, then the section letter and sequence number.
std::string section_line(const std::string& data, char letter, int sequence) {
  std::string line = data.substr(0, 72);
  line.resize(72, ' ');
  char tail[16];
  std::snprintf(tail, sizeof tail, "%c%07d", letter, sequence);
  return line + tail;
}

std::string field(const std::string& text, std::size_t width) {
  std::string out = text.size() > width ? text.substr(text.size() - width) : text;
  out.resize(width, ' ');
  return out;
}

std::string title_field() {
  std::string t = lens_title;
  if (t.size() > 32) t.resize(32);
  return field(t, 40);
}

const char* units_text() {
  if (lens_unit_mm == 1) return "2,2HMM,";
  if (lens_unit_mm == 10) return "10,2HCM,";
  if (lens_unit_mm == 25.4) return "1,4HINCH,";
  if (lens_unit_mm == 1000) return "6,1HM,";
  return "3,4HLENS,";
}

void write_start_and_global_head() {
  std::string title = lens_title;
  if (title.size() > 32) title.resize(32);
  iges_line(section_line("KERU Optical Design Program IGES Output, Version 6.03", 'S', 1));
  iges_line(section_line("Lens ID: ", 'S', 2));
  iges_line(section_line(title, 'S', 3));
  iges_line(section_line(std::string("Designer:  ") + lens_designer, 'S', 4));
  iges_line(section_line("mm per LENS UNIT (1=mm, 25.4=inches, etc.):  " + cad_number_text(lens_unit_mm), 'S', 5));
  // The file name is that of the file written, cut to its last 20 characters.
  iges_line(section_line(",,40H" + title_field() + ",20H" + field(iges_file_name, 20) + ",", 'G', 1));
  iges_line(section_line("25HQEVDON RESEARCH KERU-6.05,9HKERU-6.05,32,38,6,99,15,", 'G', 2));
  iges_line(section_line("40H" + title_field() + ",1.0," + units_text() + "32767,3.2767D1,", 'G', 3));
}

void widen(double& largest, const point3& p) {
  for (double v : p) largest = std::max(largest, std::fabs(v));
}

double largest_coordinate() {
  double largest = 1e-40;
  for (const iges_record& r : iges_store.records) {
    widen(largest, r.point);
    // An arc's centre is a coordinate of the file too; a flat profile puts it at 1E+40.
    if (r.index == -1 || r.index == -2) {
      const double c = surface_array[r.surface].CV;
      largest = std::max(largest, std::fabs(c) < 1e-40 ? 1e40 : std::fabs(1 / c));
    }
  }
  for (int s = 0; s <= image_surface; ++s) {
    const surface_record& r = surface_array[s];
    if (r.surface_type != 9) continue;
    widen(largest, local_to_global(s, 0, beam_aperture(s), surface_sag(s, 0, beam_aperture(s))));
  }
  if (drawing.view_kind == 5)
    for (int f = 0; f < iges_face_count; ++f)
      for (int k : solid_mesh.faces[static_cast<std::size_t>(f)])
        widen(largest, solid_mesh.vertices[static_cast<std::size_t>(std::abs(k))]);
  return largest;
}

std::string date_field() {
  const export_time t = export_clock_now();
  char text[40];
  const int n = std::snprintf(text, sizeof text, "13H%02d%02d%02d.%02d%02d%02d,", t.year % 100, t.month, t.day, t.hour,
                              t.minute, t.second);
  return n == 17 ? std::string(text) : std::string("13H900101.000000,");
}

// A facet as a closed planar curve: a frame in its plane (origin at its first corner, x along
// its first side, z its normal) as the matrix, and its corners in that frame.
void add_face(std::vector<iges_entity>& entities, int f) {
  const mesh_face& face = solid_mesh.faces[static_cast<std::size_t>(f)];
  point3 v[4];
  for (int k = 0; k < 4; ++k)
    v[k] = solid_mesh.vertices[static_cast<std::size_t>(std::abs(face[static_cast<std::size_t>(k)]))];
  point3 ex = unit(sub(v[1], v[0]));
  point3 n = unit(cross(sub(v[2], v[0]), sub(v[3], v[1])));
  if (dot(n, n) == 0) n = unit(cross(sub(v[1], v[0]), sub(v[2], v[0])));
  if (dot(ex, ex) == 0) ex = unit(sub(v[2], v[0]));
  if (dot(n, n) == 0 || dot(ex, ex) == 0) {
    ex = {1, 0, 0};
    n = {0, 0, 1};
  }
  const point3 ey = cross(n, ex);
  double rows[3][4];
  for (int i = 0; i < 3; ++i) rows[i][0] = ex[i], rows[i][1] = ey[i], rows[i][2] = n[i], rows[i][3] = v[0][i];
  const int matrix = static_cast<int>(entities.size());
  entities.push_back(iges_matrix(rows, cad_layer, "00000000"));
  iges_entity curve;
  curve.type = 106;
  curve.layer = cad_layer;
  curve.matrix = matrix;
  curve.form = 63;
  curve.status = "00000000";
  curve.parameters.row({"106,", "1,", "5,", iges_real(0)});
  for (int k = 0; k <= 4; ++k) {
    const point3 d = sub(v[k % 4], v[0]);
    std::vector<std::string> corner = {iges_real(dot(d, ex)), iges_real(dot(d, ey))};
    if (k == 4) corner.back().back() = ';';
    curve.parameters.row(corner);
  }
  entities.push_back(std::move(curve));
}

void write_face_entries() {
  std::vector<iges_entity> entities;
  for (int f = 0; f < iges_face_count; ++f) add_face(entities, f);
  iges_write_entity_list(entities);
}

void write_terminate() {
  char text[96];
  std::snprintf(text, sizeof text, "S0000005G0000005D%07dP%07d%40sT0000001", iges_de_counter - 1, iges_pd_counter - 1,
                "");
  iges_line(text);
}

bool room_for(std::size_t n) {
  if (iges_store.records.size() + n <= iges_store.capacity) return true;
  iges_store.overflowed = true;
  return false;
}

}  // namespace

void iges_writer(int op) {
  if (op == 0) {
    write_start_and_global_head();
    iges_store.records.clear();
    iges_store.overflowed = false;
    iges_face_count = 0;
    iges_de_counter = iges_pd_counter = 1;
    // Layers count up as the drawing goes; each file starts its own count.
    cad_layer = 0;
  } else if (op == 12) {
    if (!cad_polyline_open) return;
    cad_polyline_open = false;
    auto& records = iges_store.records;
    if (records.empty()) return;
    iges_record& last = records.back();
    // A polyline that never left its start point has no line to write.
    if (last.tag == last.index && last.index == static_cast<int>(records.size()) - 1) records.pop_back();
    else last.tag = -1;
  } else if (op == 13) {
    iges_writer(12);
    iges_line(section_line(date_field() + "1.0D-08," + cad_number_text(largest_coordinate()) + ",", 'G', 4));
    // The author's name is left empty: the organisation and the version flag follow it.
    iges_line(section_line(",32HQevdon Research Corporation KERU,6,0;", 'G', 5));
    if (drawing.view_kind == 5) write_face_entries();
    else iges_write_entities();
    write_terminate();
  }
}

void iges_store_start(const point3& p) {
  if (!room_for(1)) return;
  if (cad_polyline_open) iges_writer(12);
  const int position = static_cast<int>(iges_store.records.size());
  iges_store.records.push_back({position, position, 0, cad_layer, p});
  cad_polyline_open = true;
}

void iges_store_vertex(const point3& p) {
  if (!cad_polyline_open || !room_for(1)) return;
  const int position = static_cast<int>(iges_store.records.size());
  iges_store.records.push_back({0, position, 0, cad_layer, p});
}

void iges_store_profile(int tag, int code, int surface, double h1, double h2, double s) {
  const std::size_t fillers = s > 0 ? 2 : 1;
  if (!room_for(1 + fillers)) return;
  iges_store.records.push_back({tag, code, surface, cad_layer, {h1, h2, s}});
  for (std::size_t k = 0; k < fillers; ++k) iges_store.records.push_back({0, iges_filler, 0, 0, {0, 0, 0}});
}
