#include "Platform/DeviceContext.h"
#include "Platform/GlContext.h"
#include "Platform/Painting.h"
#include "Platform/Window.h"
#include "qt_test_environment.h"

#include <QImage>

#include <GL/gl.h>
#include <GL/glu.h>

using namespace platform;

namespace {

class GlContextTest : public PlatformTest {};

constexpr Colour background = rgb(255, 255, 255);

// A red triangle over the lower half of the window, in a window whose top left pixel
// carries a line drawn before: the picture must land upright and keep that line.
TEST_F(GlContextTest, TriangleRendersIntoTheWindowCanvas) {
  register_class({"graphics", nullptr, 0, background});
  const Window w = create_window({"graphics", "gl", style_visible, rect_of_size(0, 0, 100, 100)});
  DeviceContext& dc = window_dc(w);
  dc.select_pen({LineStyle::solid, 1, rgb(0, 0, 255)});
  dc.move_to({0, 2});
  dc.line_to({100, 2});

  GlContext gl;
  ASSERT_TRUE(gl.valid());
  ASSERT_TRUE(gl.make_current(w));
  glViewport(0, 0, 100, 100);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, 100, 0, 100);  // y up, as OpenGL counts
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glColor3f(1, 0, 0);
  glBegin(GL_TRIANGLES);
  glVertex2f(10, 10);
  glVertex2f(90, 10);
  glVertex2f(50, 45);
  glEnd();
  glEndList();
  glCallList(list);
  gl.release();

  EXPECT_EQ(canvas_pixel(w, {50, 80}), rgb(255, 0, 0)) << "near the bottom of the window";
  EXPECT_EQ(canvas_pixel(w, {50, 20}), background) << "the top half stays as it was";
  EXPECT_EQ(canvas_pixel(w, {50, 2}), rgb(0, 0, 255)) << "earlier drawing survives";
  EXPECT_EQ(qAlpha(canvas(w).pixel(50, 80)), 255);
}

TEST_F(GlContextTest, SharedContextsCallTheSameLists) {
  Bitmap first(20, 20, background), second(20, 20, background);
  GlContext a;
  ASSERT_TRUE(a.make_current(first));
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glColor3f(0, 1, 0);
  glRectf(-1, -1, 1, 1);
  glEndList();
  glCallList(list);
  a.release();

  GlContext b(32, &a);
  ASSERT_TRUE(b.make_current(second));
  glViewport(0, 0, 20, 20);
  glCallList(list);
  b.release();
  EXPECT_EQ(QColor(first.image().pixel(10, 10)), QColor(0, 255, 0));
  EXPECT_EQ(QColor(second.image().pixel(10, 10)), QColor(0, 255, 0));
}

}  // namespace

namespace {

TEST_F(GlContextTest, OutlineGlyphListsDrawTextAndAdvance) {
  Bitmap picture(200, 100, background);
  GlContext gl;
  ASSERT_TRUE(gl.make_current(picture));
  const Font font(character_font(12));
  constexpr unsigned base = 300001;  // window 3's glyph lists
  ASSERT_TRUE(build_outline_glyph_lists(font, base));
  glViewport(0, 0, 200, 100);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, 200, 0, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(10, 20, 0);
  glScaled(60, 60, 1);  // one em is 60 pixels
  glColor3f(0, 0, 0);
  const char text[] = "HH";
  for (const char c : std::string(text)) glCallList(base + static_cast<unsigned>(c - 32));
  GLdouble matrix[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, matrix);
  gl.release();

  const double advance = font.text_width("H") / 12.0 * 60;
  EXPECT_NEAR(matrix[12], 10 + 2 * advance, 1e-6) << "each list moves on by its character";
  // The left stem of the first H: a column of black pixels from the baseline up.
  int stem = 0;
  for (int x = 10; x < 20; ++x) stem += QColor(picture.image().pixel(x, 60)) == QColor(0, 0, 0);
  EXPECT_GT(stem, 2);
  EXPECT_EQ(QColor(picture.image().pixel(5, 60)), QColor(255, 255, 255));
}

}  // namespace
