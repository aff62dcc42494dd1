// Every stroke of a lens or ray drawing passes here as the start, the next vertex or the end
// of a polyline, and goes to the graphics window, the DXF text or the IGES store
// by the output mode. Points arrive in global lens coordinates.

#include <array>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <numbers>

#include "drawing/drawing_state.h"
#include "drawing/iges_writer.h"
#include "drawing/solid_model.h"
#include "graphics/graphics.h"
#include "lens/lens.h"

int cad_output_mode = cad_screen;
std::string* cad_file = nullptr;
int cad_layer = 0;
double cad_last_point[3] = {0, 0, 0};
bool cad_polyline_open = false;
int cad_polyline_vertices = 0;

namespace {

// Group lines gathered on the stack and added to the file in one piece: an entity's
// codes, texts and numbers are written straight into it, so no line calls out to copy.
class dxf_text {
 public:
  dxf_text() = default;
  dxf_text(const dxf_text&) = delete;
  dxf_text& operator=(const dxf_text&) = delete;
  ~dxf_text() { flush(); }

  // Constant text, lines and their ends included.
  template <std::size_t n>
  dxf_text& operator<<(const char (&text)[n]) {
    make_room();
    std::memcpy(text_.data() + size_, text, n - 1);
    size_ += n - 1;
    return *this;
  }
  dxf_text& text(std::string_view t) {
    if (size_ + t.size() > text_.size()) flush();
    if (t.size() > text_.size()) {
      if (cad_file) *cad_file += t;
      return *this;
    }
    std::memcpy(text_.data() + size_, t.data(), t.size());
    size_ += t.size();
    return *this;
  }
  dxf_text& layer() {
    make_room();
    size_ = static_cast<std::size_t>(cad_int_chars(cad_layer, text_.data() + size_) - text_.data());
    return *this;
  }
  dxf_text& coordinate(double v) {
    if (std::fabs(v) < 1e-40) return *this << "0.0";
    make_room();
    size_ = static_cast<std::size_t>(cad_number_chars(v, text_.data() + size_) - text_.data());
    return *this;
  }

 private:
  void make_room() {
    if (size_ + cad_text_room > text_.size()) flush();
  }
  void flush() {
    if (cad_file) cad_file->append(text_.data(), size_);
    size_ = 0;
  }
  std::array<char, 512> text_;
  std::size_t size_ = 0;
};

void dxf_line(std::string_view code, std::string_view value) {
  dxf_text t;
  t.text(code) << "\n";
  t.text(value) << "\n";
}

void set_last_point(const point3& p, bool mapped) {
  const point3 q = mapped ? apply_lens_view(p) : p;
  for (int k = 0; k < 3; ++k) cad_last_point[k] = q[k];
}

bool dxf_mapped() { return current_drawing_conditions().dlcv != 0; }

void dxf_vertex(double x, double y, double z) {
  dxf_text t;
  t << "  0\nVERTEX\n  8\n";
  t.layer() << "\n 10\n";
  t.coordinate(x) << "\n 20\n";
  t.coordinate(y) << "\n 30\n";
  t.coordinate(z) << "\n 70\n    32\n";
}

// The layers the drawing puts its surfaces and fans on, declared before they are used: a
// reader that checks its input refuses a layer no table declares. Layer n takes colour n
// (layer 0 the drawing colour, 7).
void dxf_layer_table() {
  dxf_text t;
  t << "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n     8\n";
  for (int layer = 0; layer < cad_layer_count; ++layer) {
    t << "  0\nLAYER\n  2\n";
    t.text(cad_int_text(layer)) << "\n 70\n     0\n 62\n";
    t.text(cad_int_text(layer == 0 ? 7 : layer)) << "\n  6\nCONTINUOUS\n";
  }
  t << "  0\nENDTAB\n  0\nENDSEC\n";
}

}  // namespace

void dxf_comment(const std::string& text) { dxf_line("999", text); }

void dxf_write_faces(int first, int end, int s1, int s2) {
  dxf_comment("Surface Range: " + cad_int_text(s1) + " to " + cad_int_text(s2));
  static const char* const codes[4][3] = {
      {" 10", " 20", " 30"}, {" 11", " 21", " 31"}, {" 12", " 22", " 32"}, {" 13", " 23", " 33"}};
  for (int i = first; i < end; ++i) {
    dxf_text t;
    t << "  0\n3DFACE\n  8\n";
    t.layer() << "\n";
    const mesh_face& f = solid_mesh.faces[static_cast<std::size_t>(i)];
    for (int k = 0; k < 4; ++k) {
      const point3& v = solid_mesh.vertices[static_cast<std::size_t>(std::abs(f[static_cast<std::size_t>(k)]))];
      for (int c = 0; c < 3; ++c) {
        t.text(codes[k][c]) << "\n";
        t.coordinate(v[static_cast<std::size_t>(c)]) << "\n";
      }
    }
    t << " 70\n0\n";
  }
}

void dxf_writer(int op) {
  if (op == 0) {
    dxf_comment("KERU Optical Design Program DXF Output, Version 6.03");
    dxf_comment(std::string("Lens ID: ") + lens_title);
    dxf_comment(std::string("Designer: ") + lens_designer);
    dxf_comment("mm per LENS UNIT (1=mm, 25.4=inches, etc.): " + cad_number_text(lens_unit_mm));
    dxf_layer_table();
    dxf_line("  0", "SECTION");
    dxf_line("  2", "ENTITIES");
    cad_layer = 0;
  } else if (op == 12) {
    if (!cad_polyline_open) return;
    if (cad_polyline_vertices == 1) {
      dxf_vertex(cad_last_point[0], cad_last_point[1],
                 current_drawing_conditions().dlcv == 2 ? 0.0 : cad_last_point[2]);
      ++cad_polyline_vertices;
    }
    dxf_text t;
    t << "  0\nSEQEND\n  8\n";
    t.layer() << "\n";
    cad_polyline_open = false;
  } else if (op == 13) {
    // A polyline left open would lose its SEQEND and make the file unreadable.
    dxf_writer(12);
    dxf_line("  0", "ENDSEC");
    dxf_line("  0", "EOF");
  }
}

void cad_polyline_start(const point3& p) {
  if (cad_output_mode == cad_dxf) {
    if (cad_polyline_open) dxf_writer(12);
    set_last_point(p, dxf_mapped());
    {
      dxf_text t;
      t << "  0\nPOLYLINE\n  8\n";
      t.layer() << "\n 66\n     1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n     8\n";
    }
    dxf_vertex(cad_last_point[0], cad_last_point[1], cad_last_point[2]);
    cad_polyline_open = true;
    cad_polyline_vertices = 1;
    return;
  }
  if (cad_output_mode == cad_iges) return iges_store_start(p);
  // The hidden-line view hands over points already in view coordinates.
  if (drawing.view_kind == 5) return gfx_move(p[0], p[1]);
  set_last_point(p, true);
  gfx_move(cad_last_point[0], cad_last_point[1]);
}

void cad_polyline_vertex(const point3& p) {
  if (cad_output_mode == cad_dxf) {
    const int dlcv = current_drawing_conditions().dlcv;
    set_last_point(p, dlcv != 0);
    dxf_vertex(cad_last_point[0], cad_last_point[1], dlcv == 2 ? 0.0 : cad_last_point[2]);
    ++cad_polyline_vertices;
    return;
  }
  if (cad_output_mode == cad_iges) return iges_store_vertex(p);
  if (drawing.view_kind == 5) return gfx_draw(p[0], p[1]);
  set_last_point(p, true);
  gfx_draw(cad_last_point[0], cad_last_point[1]);
}

void cad_polyline_end() {
  if (cad_output_mode == cad_dxf) dxf_writer(12);
  else if (cad_output_mode == cad_iges) iges_writer(12);
  else gfx_flush(0);
}

arrow_barbs segment_arrow_barbs(double ax, double ay, double bx, double by, double length) {
  arrow_barbs out;
  const double dx = ax - bx, dy = ay - by;
  if (std::fabs(dx) <= 1e-6 && std::fabs(dy) <= 1e-6) return out;
  const double theta = std::atan2(dy, dx) + std::numbers::pi;
  out.drawn = true;
  out.tip[0] = (ax + bx) / 2;
  out.tip[1] = (ay + by) / 2;
  out.first[0] = out.tip[0] + length * std::cos(theta - std::numbers::pi / 6);
  out.first[1] = out.tip[1] + length * std::sin(theta - std::numbers::pi / 6);
  out.second[0] = out.tip[0] + length * std::cos(theta + std::numbers::pi / 6);
  out.second[1] = out.tip[1] + length * std::sin(theta + std::numbers::pi / 6);
  return out;
}

void draw_segment_arrow(const point3& p1, const point3& p2, double length) {
  if (cad_output_mode == cad_dxf || cad_output_mode == cad_iges || drawing.view_kind == 5) return;
  const point3 a = apply_lens_view(p1);
  const point3 b = apply_lens_view(p2);
  for (int k = 0; k < 3; ++k) cad_last_point[k] = a[k];
  const arrow_barbs barbs = segment_arrow_barbs(a[0], a[1], b[0], b[1], length);
  if (!barbs.drawn) return;
  gfx_move(barbs.first[0], barbs.first[1]);
  gfx_draw(barbs.tip[0], barbs.tip[1]);
  gfx_move(barbs.second[0], barbs.second[1]);
  gfx_draw(barbs.tip[0], barbs.tip[1]);
  gfx_move(a[0], a[1]);
}
