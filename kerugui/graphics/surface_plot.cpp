// The false-colour surface picture. Vertices lie on the plot square (the larger grid
// dimension spans -1 to 1); the colour bar stands at x 1.1 .. 1.2 with eleven labels.
#include "graphics/surface_plot.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "base/base.h"
#include "graphics/gfx_state.h"
#include "graphics/gfx_window.h"
#include "numerics/numerics.h"

namespace {

constexpr double missing_limit = 1e20;
constexpr double tiny = 1e-40;
constexpr int entries = 48;

const std::array<std::array<unsigned char, 3>, entries> scale = {{
    {102, 0, 162}, {94, 0, 167},  {87, 0, 172},  {82, 0, 178},  {71, 0, 185},  {61, 0, 193},  {51, 0, 203},
    {33, 0, 221},  {15, 0, 239},  {0, 0, 254},   {0, 41, 246},  {0, 82, 236},  {0, 122, 229}, {0, 147, 218},
    {0, 172, 208}, {0, 198, 198}, {0, 208, 175}, {0, 218, 152}, {0, 229, 128}, {0, 236, 84},  {0, 254, 43},
    {0, 254, 0},   {66, 254, 0},  {132, 254, 0}, {198, 254, 0}, {208, 254, 0}, {218, 254, 0}, {254, 254, 0},
    {254, 236, 0}, {254, 221, 0}, {254, 203, 0}, {254, 185, 0}, {254, 170, 0}, {254, 152, 0}, {254, 134, 0},
    {254, 120, 0}, {254, 102, 0}, {254, 69, 0},  {254, 33, 0},  {254, 0, 0},   {239, 0, 0},   {221, 0, 0},
    {203, 0, 0},   {188, 0, 0},   {172, 0, 0},   {157, 0, 0},   {142, 0, 0},   {128, 0, 0},
}};

bool valid(double v) { return std::fabs(v) < missing_limit; }

double decibels(double v) { return v > tiny ? 10 * std::log10(v) : -1e40; }

// How a sample is painted: the colour of its value, or the contrast colour when missing.
struct painter {
  surface_range range;
  double factor;
  bool decibel, colour;
  float contrast;
  void operator()(double v) const {
    if (!valid(v)) {
      glColor3f(contrast, contrast, contrast);
      return;
    }
    if (decibel) v = decibels(v);
    if (colour) {
      const auto& c = scale[static_cast<size_t>(surface_colour_entry(v, range))];
      glColor3ub(c[0], c[1], c[2]);
    } else {
      const auto g = static_cast<float>((v - range.low) * factor);
      glColor3f(g, g, g);
    }
  }
};

void colour_bar(bool smooth, bool colour) {
  const auto quad = [](double y0, double y1) {
    glVertex2d(1.1, y0);
    glVertex2d(1.1, y1);
    glVertex2d(1.2, y1);
    glVertex2d(1.2, y0);
  };
  if (!colour && smooth) {
    glBegin(GL_QUADS);
    glColor3f(0, 0, 0);
    glVertex2d(1.1, -1);
    glColor3f(1, 1, 1);
    glVertex2d(1.1, 1);
    glVertex2d(1.2, 1);
    glColor3f(0, 0, 0);
    glVertex2d(1.2, -1);
    glEnd();
  } else if (!colour) {
    glBegin(GL_QUADS);
    for (int j = 0; j < 256; ++j) {
      glColor3ub(static_cast<GLubyte>(j), static_cast<GLubyte>(j), static_cast<GLubyte>(j));
      quad(-1 + j / 128.0, -1 + (j + 1) / 128.0);
    }
    glEnd();
  } else if (smooth) {
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j < entries; ++j) {
      const auto& c = scale[static_cast<size_t>(j)];
      glColor3ub(c[0], c[1], c[2]);
      const float y = -1.0f + static_cast<float>(j) * (2.0f / 47.0f);
      // Right edge first: the strip's quads then turn clockwise, the front face's way.
      glVertex2f(1.2f, y);
      glVertex2f(1.1f, y);
    }
    glEnd();
  } else {
    glBegin(GL_QUADS);
    for (int j = 0; j < entries; ++j) {
      const auto& c = scale[static_cast<size_t>(j)];
      glColor3ub(c[0], c[1], c[2]);
      quad(-1 + j * (2.0 / 48), -1 + (j + 1) * (2.0 / 48));
    }
    glEnd();
  }
}

constexpr double label_left = 1.21, label_size = 0.125;

// The text of label i (0 at the foot of the bar, 10 at its head).
std::string bar_label(const surface_range& range, int i) {
  char text[40];
  std::snprintf(text, sizeof text, "% -7.4g", round_significant(range.low + 0.1 * (range.high - range.low) * i, 7));
  return text;
}

// Eleven values up the bar, drawn with the window's outline glyphs. The glyphs are wound
// counter-clockwise, so neither culling nor the back faces' point mode may apply to them.
void bar_labels(const surface_range& range, float contrast, bool bar) {
  glPushAttrib(GL_LIST_BIT | GL_POLYGON_BIT);
  glDisable(GL_CULL_FACE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glListBase(static_cast<GLuint>(gfx_output_window * 100000 + 1 - 32));
  glColor3f(contrast, contrast, contrast);
  if (!bar) {
    const GLubyte space = ' ';
    glCallLists(1, GL_UNSIGNED_BYTE, &space);
  }
  for (int i = 0; bar && i <= 10; ++i) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(label_left, -1.04 + 0.2 * i, 0);
    glScaled(label_size, label_size, label_size);
    const std::string text = bar_label(range, i);
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
  }
  glPopAttrib();
  glLoadIdentity();
}

}  // namespace

const std::array<std::array<unsigned char, 3>, 48>& surface_colour_scale() { return scale; }

surface_range surface_plot_range(const double* const* z, int rows, int cols, bool decibel, double low, double high) {
  if (std::fabs(high - low) >= tiny) return {low, high};
  low = 1e40;
  high = -1e40;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (valid(z[r][c])) low = std::min(low, z[r][c]), high = std::max(high, z[r][c]);
  if (std::fabs(high - low) < tiny) low -= 1e-20, high += 1e-20;
  if (decibel) low = decibels(low), high = decibels(high);
  return {low, high};
}

double surface_labels_right(const surface_range& range) {
  std::size_t widest = 0;
  for (int i = 0; i <= 10; ++i) {
    const std::string text = bar_label(range, i);
    widest = std::max(widest, text.find_last_not_of(' ') + 1);
  }
  return label_left + label_size * gfx_glyph_advance() * static_cast<double>(widest);
}

int surface_colour_entry(double v, const surface_range& range) {
  const double r = range.high - range.low;
  const double k = std::fabs(r) < tiny ? 1 : 47 / r;
  return static_cast<int>(std::clamp(std::floor((v - range.low) * k + 0.5), 0.0, 47.0));
}

int plot_surface_gl(const double* const* z, int rows, int cols, int decibel, double low, double high, int smooth,
                    int colour, int bar) {
  std::vector<float> x, y;
  try {
    x.resize(static_cast<size_t>(std::max(rows, 0)));
    y.resize(static_cast<size_t>(std::max(cols, 0)));
  } catch (const std::bad_alloc&) {
    return status_no_room;
  }
  const surface_range range = surface_plot_range(z, rows, cols, decibel != 0, low, high);
  const double r = range.high - range.low;
  const double factor = std::fabs(r) < tiny ? 1 : (colour ? 47 : 1) / r;
  const bool white = gfx_white_background != (gfx_cur && gfx_cur->swap_colours);
  const float contrast = white ? 0.0f : 1.0f;
  const painter paint{range, factor, decibel != 0, colour != 0, contrast};
  // Positions accumulated step by step from -1, as single-precision vertices.
  const float u = 2.0f / static_cast<float>(std::max(std::max(rows, cols) - 1, 1));
  float p = -1;
  for (float& v : x) v = p, p += u;
  p = -1;
  for (float& v : y) v = p, p += u;

  glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
  glFrontFace(GL_CW);
  glPolygonMode(GL_FRONT, GL_FILL);
  glPolygonMode(GL_BACK, GL_POINT);
  glEnable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  if (smooth) {
    for (int j = 1; j < cols; ++j) {
      glBegin(GL_QUAD_STRIP);
      for (int i = 0; i < rows; ++i) {
        paint(z[i][j - 1]);
        glVertex2f(x[static_cast<size_t>(i)], y[static_cast<size_t>(j - 1)]);
        paint(z[i][j]);
        glVertex2f(x[static_cast<size_t>(i)], y[static_cast<size_t>(j)]);
      }
      glEnd();
    }
  } else {
    glBegin(GL_QUADS);
    const float half = u / 2;
    for (int j = 0; j < cols; ++j)
      for (int i = 0; i < rows; ++i) {
        // Half a step around the sample, not beyond the outer rows and columns.
        const float x0 = std::max(x[static_cast<size_t>(i)] - half, x.front()),
                    x1 = std::min(x[static_cast<size_t>(i)] + half, x.back());
        const float y0 = std::max(y[static_cast<size_t>(j)] - half, y.front()),
                    y1 = std::min(y[static_cast<size_t>(j)] + half, y.back());
        paint(z[i][j]);
        glVertex2f(x0, y0);
        glVertex2f(x0, y1);
        glVertex2f(x1, y1);
        glVertex2f(x1, y0);
      }
    glEnd();
  }
  if (bar) colour_bar(smooth != 0, colour != 0);
  bar_labels(range, contrast, bar != 0);
  glDisable(GL_CULL_FACE);
  return 0;
}
