// The manufacturing drawing of one element: in the upper part its section on the optical
// axis from the surfaces' true sags, with edge, section marks, thickness and diameter
// dimensions, texture and datum symbols and the aspheric data; below, the ISO 10110
// indication table and the title block. Everything goes through the window's primitives,
// so the drawing is repainted, printed and exported like any plot.
#include "drawing/element_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "drawing/element_iso_texts.h"
#include "lens/lens.h"
#include "drawing/element_summary.h"
#include "graphics/graphics.h"
#include "graphics/whole_window.h"

namespace {

constexpr int msg_done = -979;

// The quantities of one drawing.
struct layout {
  int left_surface, right_surface;  // surfaces whose profiles are drawn left and right
  double t, a, u, v;
  double rl, rr, wl, wr;
  int left_kind, right_kind;
  double xl = 0, xr = 0, xe = 0;
  double c = 0;  // character width of the dimension texts
};

double side_sag(const layout& g, int side, double y) {
  return side == 0 ? element_sag(g.left_surface, g.rl, y) : element_sag(g.right_surface, g.rr, y);
}

void text_at(double x, double y, const std::string& text) {
  gfx_move(x, y);
  gfx_text_out(text);
}

// Headings and title-block texts stand centred in their cells (font code 5 centres them):
// the font and size serve one text, so each text sets them; a text wider than its cell is
// drawn smaller.
void cell_text(double x, double y, const std::string& text, double cell, double size) {
  gfx_text_font(5, 0);
  gfx_text_size(size, 0, 0);
  gfx_fit_text_size(text, cell);
  text_at(x, y, text);
}

void line(double x0, double y0, double x1, double y1) {
  gfx_move(x0, y0);
  gfx_draw(x1, y1);
}

bool drawn_as_curve(const layout& g, int side, bool flipped) {
  const double radius = side == 0 ? g.rl : g.rr;
  const int surface = side == 0 ? g.left_surface : g.right_surface;
  const int excluded = (side == 0) != flipped ? 3 : 2;
  return radius != 0 || (surface_array[surface].surface_type >= 2 && g.left_kind != excluded);
}

// One profile; returns the x of its ends at ±t.
double draw_profile(const layout& g, int side, bool flipped) {
  const double sign = side == 0 ? -1 : 1;
  const double w = side == 0 ? g.wl : g.wr;
  const auto x = [&](double y) { return side_sag(g, side, y) + sign * g.u; };
  if (!drawn_as_curve(g, side, flipped)) {
    line(sign * g.u, -g.t, sign * g.u, g.t);
    return sign * g.u;
  }
  gfx_move(x(-w), -g.t);
  if (g.t > w) gfx_draw(x(-w), -w);
  for (int i = 0; i <= 30; ++i) gfx_draw(x(-w + i * w / 15), -w + i * w / 15);
  if (g.t > w) gfx_draw(x(w), g.t);
  return x(w);
}

void section_marks(const layout& g, double size, bool split) {
  for (const double f : {0.2, 0.6}) {
    const double h = f * g.t;
    const double xl = side_sag(g, 0, h) - g.u, xr = side_sag(g, 1, h) + g.u;
    std::vector<double> xs;
    const auto place = [&](double from, double width) {
      if (width > g.t / 2) xs.insert(xs.end(), {from + 0.33 * width, from + 0.67 * width});
      else xs.push_back(from + 0.5 * width);
    };
    if (split) place(xl, -xl), place(0, xr);
    else place(xl, xr - xl);
    for (const double x : xs)
      for (const double y : {h, -h}) {
        gfx_move(x, y);
        gfx_marker(19, size);
      }
  }
}

void break_curve(double xb, double t) {
  gfx_draw(xb, -t);
  for (int i = 1; i <= 30; ++i) {
    const double y = -t + i * t / 15;
    gfx_draw(y < 0 ? xb - (0.4 / t) * y * (y + t) : xb + (0.4 / t) * y * (y - t), y);
  }
}

// A datum symbol on a curved surface leans with the surface's normal at its height.
void datum_text(double x, double height, double radius, const char* text) {
  const double angle = radius != 0 ? std::asin(std::clamp(height / radius, -1.0, 1.0)) * 57.29577951308232 : 0;
  gfx_text_font(0, static_cast<int>(std::lround(angle)));
  text_at(x, height, text);
}

void texture_symbol(const layout& g, const element_drawing_record& r, double x, double y, double w, int side) {
  if (side == 0) {
    text_at(x, y, texture_symbol_text(r, 2));
    return;
  }
  const bool right = side > 0;
  const double radius = right ? g.rr : g.rl;
  const double h =
      right ? (radius > 0 ? std::min(0.6 * y, w) : -0.2 * y) : (radius < 0 ? -std::min(0.6 * y, w) : 0.2 * y);
  gfx_text_font(0, right ? 90 : -90);
  text_at(x + side_sag(g, right ? 1 : 0, h), h, texture_symbol_text(r, right ? 1 : 0));
  const int datum = r.datum_axis;
  if (!right && (datum == 1 || datum == 3)) {
    const double dh = radius == 0 ? -0.4 * w : 0.8 * w;
    datum_text(x + side_sag(g, 0, dh), dh, radius, "@EA");
  }
  if (right && (datum == 2 || datum == 3)) {
    const double dh = radius <= 0 ? 0.3 * w : -0.3 * w;
    datum_text(x + side_sag(g, 1, dh), dh, radius, datum == 2 ? "@DA" : "@DB");
  }
  gfx_text_font(0, 0);
}

void diameter_dimension(const layout& g, double xe, double xd, double h, double d, double p, double m) {
  const double t = g.t, c = g.c;
  const bool reference = p < 0;
  const std::string main = reference ? "(@p " + indication_number(d, false) + ")" : "@p " + indication_number(d, false);
  const bool tolerances = (p > 0 && !reference) || m > 0;
  const bool equal = tolerances && p == m;
  const std::string plus = equal ? "@t" + indication_number(p, false) : "+" + indication_number(p, false);
  const std::string minus = "-" + indication_number(m, false);
  double text_x = xd - 0.03 * t;
  if (tolerances && !equal) xd += 0.6 * c, text_x += 0.2 * c;
  const double n = static_cast<double>(main.size());
  const double k = static_cast<double>(std::max(plus.size(), equal ? 0 : minus.size()));
  const double length = tolerances ? c * ((n - 1) + 1.1 * (k - 1.2) / 1.3) : c * (n - 1.4);
  const double reach = xe > xd ? xd - 0.08 * t : xd + 0.08 * t;
  line(xe, h, reach, h);
  line(xe, -h, reach, -h);
  gfx_text_font(0, 0);
  gfx_text_size(1.02, 0, 0);
  text_at(xd, -h, "@J");
  line(xd, -h, xd, h);
  text_at(xd, h, "@I");
  gfx_text_font(11, -90);
  gfx_text_size(1.1, 0, 0);
  text_at(text_x, -0.5 * length, main);
  double x, y;
  gfx_position(x, y);
  gfx_text_font(0, -90);
  gfx_text_size(0.94, 0, 0);
  // The text reads upwards (angle -90): on along it, 0.2 c past its end.
  const double along = y + 0.2 * c;
  if (!tolerances) return;
  if (equal) {
    text_at(text_x, along, plus);
  } else {
    text_at(text_x - 0.8 * c, along, plus);
    text_at(text_x + 0.6 * c, along, minus);
  }
}

void thickness_dimension(layout& g, bool reflective) {
  const double t = g.t, u = g.u, yd = -1.4 * t;
  const element_summary& e = current_element;
  if (!reflective) {
    line(-(u + 0.4 * t), yd, -u, yd);
    gfx_text_size(1.02, 0, 0);
    text_at(-u, yd, "@H");
    line(-u, yd, u, yd);
  }
  if (reflective) gfx_mark();
  gfx_text_font(11, 0);
  gfx_text_size(1.1, 0, 0);
  const std::string number = indication_number(e.thickness, false);
  text_at(u + 0.14 * t, yd + 0.024 * t, number);
  double x, y;
  gfx_position(x, y);
  g.c = (x - (u + 0.14 * t)) / static_cast<double>(number.size());
  if (reflective) {
    gfx_undo_to_mark();
    return;
  }
  if (e.thickness_tolerance != 0) {
    gfx_text_size(0.94, 0, 0);
    text_at(x + 0.2 * g.c, yd + 0.024 * t, "@t" + indication_number(e.thickness_tolerance, false));
    gfx_position(x, y);
  }
  gfx_text_font(0, 0);
  gfx_text_size(1.02, 0, 0);
  text_at(u, yd, "@G");
  line(u, yd, x + 0.1 * t, yd);
}

std::vector<std::string> aspheric_lines(int s, int side) {
  const surface_record& r = surface_array[s];
  std::vector<std::string> out;
  const asphere_record* a = r.asphere_record;
  if (r.CC == 0 && !a && !r.toric_axis) return out;
  const auto number = [](double x) {
    const std::string text = indication_number(x, false);
    return x >= 0 ? " " + text : text;
  };
  if (a) {
    static const char* const titles[] = {"Standard Asphere",
                                         "Symmetric\n General Asphere",
                                         "Asymmetric\n General Asphere",
                                         "ISO Symmetric\n Asphere",
                                         "ISO X-toric",
                                         "ISO Y-toric",
                                         "Biconic",
                                         "Anamorphic Asphere",
                                         "Symmetric Cone",
                                         "Asymmetric Cone",
                                         "Symmetric\n Zernike Sag",
                                         "Asymmetric\n Zernike Sag",
                                         "Symmetric Asphere\n (all orders)",
                                         "Asymmetric Asphere\n (abs. value)"};
    const std::string title = a->asphere_kind < 14 ? titles[a->asphere_kind] : "Aspheric Data";
    for (std::size_t start = 0, end; start <= title.size(); start = end + 1) {
      end = title.find('\n', start);
      if (end == std::string::npos) end = title.size();
      out.push_back(title.substr(start, end - start));
    }
  } else if (r.CC != 0) {
    out.push_back("Conic Surface");
  }
  if (r.toric_axis && (!a || a->asphere_kind != 4))
    out.push_back(std::string(a || r.CC != 0 ? " " : "") + (std::fabs(r.CVX) < 1e-40 ? "Cylinder" : "Y-toric"));
  if (r.CC != 0) out.push_back("CC " + number(r.CC));
  if (r.toric_axis || (r.surface_type == 8 && a && (a->asphere_kind == 6 || a->asphere_kind == 7))) {
    if (std::fabs(r.CVX) < 1e-40) {
      out.push_back("RX @K");
    } else {
      const double rx = 1 / r.CVX;
      out.push_back("RX " + indication_number(std::fabs(rx), false) + ((side == 0 ? rx < 0 : rx > 0) ? " CC" : " CX"));
    }
  }
  if (std::fabs(r.CCX) > 1e-40) out.push_back("CCX " + number(r.CCX));
  if (a && a->asphere_kind == 0) {
    static const char* const names[] = {"AD", "AE", "AF", "AG"};
    for (int i = 2; i < 6 && i < a->nominal_count; ++i)
      if (a->nominal && std::fabs(a->nominal[i]) > 1e-40)
        out.push_back(std::string(names[i - 2]) + " " + number(a->nominal[i]));
  }
  return out;
}

// Text settings serve one text: every line of the block sets its own.
void aspheric_block(const layout& g, int s, int side, double x) {
  double y = 1.75 * g.t;
  for (const std::string& text : aspheric_lines(s, side)) {
    gfx_text_font(1, 0);
    gfx_text_size(0.9, 0, 0);
    text_at(x, y, text);
    y -= 0.1 * g.t;
  }
}

double column_height(const element_surface_summary& s, const element_surface_part& p) {
  double h = s.kind != 0 ? 10.9 : 9.4;
  const int rms = (p.rmst != 0) + (p.rmsi != 0) + (p.rmsa != 0);
  if (rms > 1) h += rms - 1;
  const int terms =
      (p.imperfection_grade != 0) + (p.coating_grade != 0) + (p.long_scratch_grade != 0) + (p.edge_chip != 0);
  if (terms > 2) h += 1;
  return h;
}

// The table's texts: its user window is as tall as the table has lines, and its viewport
// a third of the page high and the page wide, so the text is drawn for the window's shape
// (the viewport names a default text height) and sized by the line pitch. Text size 1 is
// about half a line high.
constexpr double column_margin = 0.008;
double table_text_scale(double lines) { return 24 / lines; }

// A size set for a long text stays for the lines after it; a line wider than its column
// is drawn smaller, so that no text runs across the column rules. The lines stand a little
// in from the column's rule.
void draw_column(double x, double y, const std::vector<indication_line>& lines, double scale) {
  double size = 1.0;
  for (const indication_line& l : lines) {
    y -= l.step;
    if (l.size != 0) size = l.size;
    gfx_text_size(size * scale, 0, 0);
    gfx_fit_text_size(l.text, 0.33 - 2 * column_margin);
    text_at(x + column_margin, y, l.text);
  }
}

void table_and_title(const element_drawing_record& r, int left_kind) {
  const element_summary& e = current_element;
  const double h = std::max(column_height(e.sides[0], r.parts[0]), column_height(e.sides[1], r.parts[1]));
  gfx_view_rect viewport{0, 1, 0, 0.36, 10};
  gfx_window(1, 1, viewport);
  gfx_view_rect user{0, 1, 0, 6 + h, 0};
  gfx_window(1, 0, user);
  const double k = table_text_scale(6 + h);
  line(0, 5.94 + h, 1, 5.94 + h);
  line(0, 4 + h, 1, 4 + h);
  line(0, 4, 1, 4);
  line(0.5, 4, 0.5, 0);
  line(0, 2, 0.5, 2);
  line(0.25, 2, 0.25, 0);
  line(0.33, 4, 0.33, 5.94 + h);
  line(0.67, 4, 0.67, 5.94 + h);
  if (left_kind != 3) cell_text(0.165, 4.97 + h, "Left Surface:", 0.31, k);
  if (left_kind != 2 && left_kind != 3) cell_text(0.5, 4.97 + h, "Material Specification:", 0.31, k);
  if (left_kind != 2) cell_text(0.835, 4.97 + h, "Right Surface:", 0.31, k);
  const double top = 4 + h - 1.3;
  gfx_text_font(0, 0);
  if (left_kind != 3) draw_column(0, top, surface_indications(e.sides[0], r.parts[0], 0), k);
  gfx_text_font(0, 0);
  if (left_kind != 2 && left_kind != 3) draw_column(0.33, top, material_indications(e, r), k);
  gfx_text_font(0, 0);
  if (left_kind != 2) draw_column(0.67, top, surface_indications(e.sides[1], r.parts[1], 1), k);
  if (!r.title.empty()) cell_text(0.25, 3, r.title, 0.48, k);
  if (!r.part_number.empty()) cell_text(0.125, 1, r.part_number, 0.23, k);
  if (!r.date.empty()) cell_text(0.375, 1, "Ind. acc. ISO 10110", 0.23, k);
  const int addresses[] = {pref_address1, pref_address2, pref_address3};
  for (int i = 0; i < 3; ++i) {
    const char* address = pref_string(addresses[i]);
    if (address && *address) cell_text(0.75, 3 - i, address, 0.48, k);
  }
}

}  // namespace

int draw_element_drawing(int n) {
  if (gfx_ensure_output_window() < 0 || !gfx_cur) return 0;
  if (gfx_cur->held) {
    sink::msg_box(status_window_held);
    return 0;
  }
  const element_drawing_record& r = *surface_array[n].element_record;
  const element_summary& e = current_element;
  layout g{};
  const bool flipped = surface_array[n].TH < 0 && surface_array[n].medium_kind != medium_reflect;
  const bool single = surface_array[n].medium_kind == medium_reflect;
  g.left_surface = single ? n : (flipped ? n + 1 : n);
  g.right_surface = single ? n : (flipped ? n : n + 1);
  g.t = r.diameter / 2;
  g.a = 0.04 * g.t;
  g.v = g.t > 0 ? (e.thickness / 2) / g.t : 0;
  g.u = std::min(e.thickness / 2, 1.2 * g.t);
  g.rl = e.sides[0].radius, g.rr = e.sides[1].radius;
  g.left_kind = e.sides[0].kind, g.right_kind = e.sides[1].kind;
  const auto semi = [&](int side) {
    const double radius = side == 0 ? g.rl : g.rr;
    const int surface = side == 0 ? g.left_surface : g.right_surface;
    const bool narrow = side == 0 ? (radius < 0 || radius < g.t) : (radius > 0 || std::fabs(radius) < g.t);
    return surface_array[surface].surface_type == 1 && radius != 0 && narrow ? e.sides[side].full_diameter / 2 : g.t;
  };
  g.wl = semi(0), g.wr = semi(1);
  const bool reflective = g.left_kind == 2 || g.left_kind == 3;

  // The drawing is a whole page of small indications, unreadable in a window of the size a
  // new one opens at.
  gfx_size_window_for_page();
  gfx_clear(1);
  gfx_set_aspect(1.4);
  gfx_fill_viewport();
  gfx_view_rect viewport{0, 1, 0.36, 1, 0};
  gfx_window(1, 1, viewport);
  const double t = g.t;
  double x0 = -1.5 * t, x1 = 2.3 * t;
  if (0.96 * t > g.wl) x0 -= 0.16 * t, x1 -= 0.16 * t;
  if (g.rl < 0 && g.u - side_sag(g, 0, g.wl) > 1.6 * t) x0 = -1.675 * t, x1 = 2.125 * t;
  gfx_view_rect user{x0, x1, -1.9 * t, 1.9 * t, 1};
  gfx_window(1, 0, user);

  g.xl = draw_profile(g, 0, flipped);
  if (g.left_kind != 3) texture_symbol(g, r, -g.u, t, g.wl, -1);
  if (!reflective) line(-g.u, g.rl == 0 ? -(t + g.a) : -0.3 * t, -g.u, -1.5 * t);
  g.xr = draw_profile(g, 1, flipped);
  if (g.left_kind != 2) texture_symbol(g, r, g.u, t, g.wr, 1);
  if (!reflective) line(g.u, g.rr == 0 ? -(t + g.a) : -0.3 * t, g.u, -1.5 * t);

  if (g.v <= 1.2) {
    line(g.xl, t, g.xr, t);
    line(g.xl, -t, g.xr, -t);
    const double u = g.u;
    if (g.xr - g.xl > 0.2 * t) g.xe = (g.xl + g.xr) / 2;
    else g.xe = g.xr < 0 ? u + 0.7 * t : g.xr < 2 * u ? u + 0.82 * t : g.xr < 5 * u ? u + 0.94 * t : u + 1.12 * t;
  } else {
    gfx_move(g.xl, -t);
    break_curve(-0.05 * g.u, t);
    gfx_draw(g.xl, t);
    gfx_move(g.xr, -t);
    break_curve(0.05 * g.u, t);
    gfx_draw(g.xr, t);
    g.xe = 0.025 * g.u + 0.5 * g.xr;
  }
  if (!reflective) {
    if (g.v > 1.2) section_marks(g, 2.13, true);
    else if (g.v > 0.8) section_marks(g, 2.55, false);
    else if (g.v > 0.4) section_marks(g, 2.13, false);
    else section_marks(g, 1.7, false);
  }
  const char glyph = g.v < 0.3 ? 'L' : g.v < 0.45 ? 'M' : g.v < 0.6 ? 'N' : 'O';
  gfx_text_size(glyph == 'O' && g.v > 0.8 ? (g.v < 1.2 ? 4.78 * g.v : 5.74) : 3.82, 0, 0);
  gfx_text_font(0, 0);
  text_at(0, 0, std::string("@") + glyph);

  thickness_dimension(g, reflective);
  double xd = g.u + 0.86 * t;
  if (g.u + 0.86 * t - g.xr < 0.12 * t) xd = g.xr + 0.12 * t;
  if (0.96 * t > g.wr) diameter_dimension(g, g.xr + 0.04 * t, xd, g.wr, e.sides[1].full_diameter, -1, 0);
  diameter_dimension(g, g.xr + 0.04 * t, xd + 0.26 * t, t, r.diameter, r.tolerance_plus, r.tolerance_minus);
  gfx_text_font(0, 0);
  texture_symbol(g, r, g.xr + 0.14 * t, t, 0, 0);
  if (r.datum_axis == 1 || r.datum_axis == 2) text_at(g.xe, t, "@CB");
  if (0.96 * t > g.wl) {
    double xdl = -(g.u + 0.7 * t);
    if (g.xl + g.u + 0.7 * t < 0.12 * t) xdl = g.xl - 0.12 * t;
    diameter_dimension(g, g.xl - 0.04 * t, xdl, g.wl, e.sides[0].full_diameter, -1, 0);
  }
  if (reflective) {
    aspheric_block(g, n, g.left_kind == 3 ? 1 : 0, g.left_kind == 3 ? 1.6 * t : -1.65 * t);
  } else {
    aspheric_block(g, g.left_surface, 0, -1.65 * t);
    aspheric_block(g, g.right_surface, 1, 1.6 * t);
  }
  table_and_title(r, g.left_kind);
  gfx_flush(0);
  sink::msg_box(msg_done);
  return 0;
}
