// How the current surface is drawn: its drawing mode, its LDP number and its drawing polygon,
// a small mesh of vertices and faces drawn with it.

#include <cstdint>
#include <cstdlib>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_builtins.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"

namespace {

enum command_number : int {
  cmd_mode = 675,
  cmd_ldp = 676,
  cmd_new = 677,
  cmd_delete = 678,
  cmd_vertex = 679,
  cmd_face = 680
};

constexpr int msg_no_polygon = -1011, msg_vertex_limit = -1012, msg_face_limit = -1013, msg_bad_vertex = -1014,
              msg_bad_face = -1015, msg_no_polygon_to_delete = -1016, msg_vertex_in_face = -1017;
constexpr int mode_on = 3, dlrs_value = 5;

bool echo_on() { return !flag(flag_lens_echo_off); }

void free_polygon(surface_record& r) {
  std::free(r.drawing_polygon);
  r.drawing_polygon = nullptr;
}

// One block: the record, its vertices, then its faces; all vertices free, all faces empty.
drawing_polygon_record* new_polygon(int vertices, int faces) {
  const std::size_t head = sizeof(drawing_polygon_record);
  const std::size_t vertex_bytes = sizeof(polygon_vertex) * static_cast<std::size_t>(vertices);
  const std::size_t face_bytes = sizeof(polygon_face) * static_cast<std::size_t>(faces);
  void* block = std::calloc(1, head + vertex_bytes + face_bytes);
  if (!block) return nullptr;
  auto* p = static_cast<drawing_polygon_record*>(block);
  p->vertex_count = vertices;
  p->face_count = faces;
  p->vertices = reinterpret_cast<polygon_vertex*>(static_cast<char*>(block) + head);
  p->faces = reinterpret_cast<polygon_face*>(static_cast<char*>(block) + head + vertex_bytes);
  for (int i = 0; i < vertices; ++i) p->vertices[i].surface_offset = -1;
  return p;
}

int set_mode(surface_record& r, int surface) {
  const int mode = argument_int(0);
  r.DRW = static_cast<byte_t>(mode);
  if (echo_on()) {
    print_entry_label("%s  ", cmd_mode);
    sink::print_formatted("%s", mode == 1 ? "OFF\n" : mode == 2 ? " AP\n" : mode != 0 ? " ON\n" : "AUT\n");
  }
  if (mode == mode_on && surface == image_surface && (flag(flag_lens_echo_off) || flag(flag_at_surface_running)) &&
      drawing_conditions)
    drawing_conditions->values[dlrs_value] = mode_on;
  return 0;
}

int make_polygon(surface_record& r) {
  const int vertices = argument_int(0), faces = argument_int(1);
  if (const int refused = refuse_outside(vertices, 0, INT16_MAX)) return refused;
  if (const int refused = refuse_outside(faces, 0, INT16_MAX)) return refused;
  free_polygon(r);
  r.drawing_polygon = new_polygon(vertices, faces);
  if (!r.drawing_polygon) return msg_special_data_no_memory;
  if (echo_on()) {
    print_entry_label("%s  ", cmd_new);
    sink::print_formatted("%3d         %3d\n", vertices, faces);
  }
  return 0;
}

bool vertex_in_use(const drawing_polygon_record& p, int v) {
  return v >= 1 && v <= p.vertex_count && p.vertices[v - 1].surface_offset >= 0;
}

// The first face that names vertex v with either sign, or 0.
int face_using(const drawing_polygon_record& p, int v) {
  for (int f = 0; f < p.face_count; ++f) {
    const polygon_face& face = p.faces[f];
    if (face.vertex[0] == 0) continue;
    for (std::int16_t n : face.vertex)
      if (std::abs(n) == v) return f + 1;
  }
  return 0;
}

int delete_part(surface_record& r) {
  if (!r.drawing_polygon) return msg_no_polygon_to_delete;
  drawing_polygon_record& p = *r.drawing_polygon;
  const int what = argument_int(0);
  if (what == 0) {
    free_polygon(r);
    if (echo_on()) print_entry_label("%s ALL\n", cmd_delete);
    return 0;
  }
  if (what == 1) {
    const int v = argument_int(1);
    if (!vertex_in_use(p, v)) return refuse(msg_bad_vertex, v);
    if (const int face = face_using(p, v)) return refuse(msg_vertex_in_face, face);
    p.vertices[v - 1].surface_offset = -1;
    if (echo_on()) {
      print_entry_label("%s VX   ", cmd_delete);
      sink::print_formatted("%3d\n", v);
    }
    return 0;
  }
  const int f = argument_int(2);
  if (f < 1 || f > p.face_count || p.faces[f - 1].vertex[0] == 0) return refuse(msg_bad_face, f);
  p.faces[f - 1].vertex[0] = 0;
  if (echo_on()) {
    print_entry_label("%s PF   ", cmd_delete);
    sink::print_formatted("%3d\n", f);
  }
  return 0;
}

int set_vertex(surface_record& r) {
  if (!r.drawing_polygon) return msg_no_polygon;
  drawing_polygon_record& p = *r.drawing_polygon;
  const int v = argument_int(0);
  if (v < 1 || v > p.vertex_count) return refuse(msg_vertex_limit, p.vertex_count);
  polygon_vertex& slot = p.vertices[v - 1];
  slot.x = argument_double(1);
  slot.y = argument_double(2);
  slot.z = argument_double(3);
  slot.surface_offset = argument_int(4);
  if (echo_on()) {
    print_entry_label("%s   ", cmd_vertex);
    sink::print_formatted("%3d", v);
    for (double c : {slot.x, slot.y, slot.z}) {
      sink::print_blanks(1);
      sink::print_number(c);
    }
    sink::print_formatted("         %3d\n", slot.surface_offset);
  }
  return 0;
}

int set_face(surface_record& r) {
  if (!r.drawing_polygon) return msg_no_polygon;
  drawing_polygon_record& p = *r.drawing_polygon;
  const int f = argument_int(0);
  if (f < 1 || f > p.face_count) return refuse(msg_face_limit, p.face_count);
  polygon_face& face = p.faces[f - 1];
  const int given[4] = {argument_int(1), argument_int(2), argument_int(3), argument_int(4)};
  for (int k = 0; k < 4; ++k) {
    const int n = k == 3 && given[3] == 0 ? given[0] : given[k];
    if (!vertex_in_use(p, std::abs(n))) {
      face.vertex[0] = 0;
      return refuse(msg_bad_vertex, std::abs(n));
    }
    face.vertex[k] = static_cast<std::int16_t>(n);
  }
  if (echo_on()) {
    print_entry_label("%s   ", cmd_face);
    sink::print_formatted("%3d", f);
    for (int k = 0; k < (given[3] != 0 ? 4 : 3); ++k) sink::print_formatted("         %3d", given[k]);
    sink::print_newline();
  }
  return 0;
}

}  // namespace

int surface_drawing_command() {
  const int surface = current_surface;
  surface_record& r = surface_at(surface);
  quiet_when_generated quiet;
  switch (ccl_command) {
    case cmd_mode: return set_mode(r, surface);
    case cmd_ldp: {
      const int n = argument_int(0);
      r.LDP = static_cast<std::int16_t>(n >= 0 && n <= 255 ? n : 0);
      if (echo_on()) echo_entry_int("%s", cmd_ldp, r.LDP);
      return 0;
    }
    case cmd_new: return make_polygon(r);
    case cmd_delete: return delete_part(r);
    case cmd_vertex: return set_vertex(r);
    case cmd_face: return set_face(r);
    default: return 0;
  }
}
