#include "Platform/GlContext.h"
#include "Platform/DeviceContext.h"
#include "Platform/Painting.h"
#include "platform_state.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <GL/osmesa.h>

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <deque>

namespace platform {

struct GlContext::Impl {
  OSMesaContext context = nullptr;
  Window window;
  int width = 0;
  int height = 0;
  QImage* target = nullptr;
};

GlContext::GlContext(int depth_bits, const GlContext* share) : impl_(std::make_unique<Impl>()) {
  // The canvases hold 0xffRRGGBB words, which lie in memory as B, G, R, A.
  const int depth = depth_bits > 24 ? 24 : depth_bits;
  impl_->context =
      OSMesaCreateContextExt(OSMESA_BGRA, depth, 0, 0, share && share->impl_ ? share->impl_->context : nullptr);
}

GlContext::~GlContext() {
  if (impl_->context) {
    if (OSMesaGetCurrentContext() == impl_->context) OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    OSMesaDestroyContext(impl_->context);
  }
}

bool GlContext::valid() const { return impl_->context != nullptr; }

bool GlContext::bind(QImage& target) {
  if (!impl_->context || target.isNull() || target.format() != QImage::Format_RGB32) return false;
  if (!OSMesaMakeCurrent(impl_->context, target.bits(), GL_UNSIGNED_BYTE, target.width(), target.height()))
    return false;
  const GLint row_length = static_cast<GLint>(target.bytesPerLine() / 4);
  OSMesaPixelStore(OSMESA_ROW_LENGTH, row_length);
  OSMesaPixelStore(OSMESA_Y_UP, 0);
  impl_->width = target.width();
  impl_->height = target.height();
  impl_->target = &target;
  // Mesa renders into a buffer of its own and copies all of it out when done, so the
  // picture already drawn goes in first: OpenGL then draws over it, as over a window.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  for (GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_TEXTURE_2D, GL_BLEND, GL_ALPHA_TEST, GL_FOG, GL_STENCIL_TEST,
                     GL_SCISSOR_TEST, GL_DITHER})
    glDisable(cap);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelZoom(1.0f, -1.0f);  // the canvas holds its top row first
  glWindowPos2i(0, impl_->height);
  glDrawPixels(impl_->width, impl_->height, GL_BGRA, GL_UNSIGNED_BYTE, target.constBits());
  glPopClientAttrib();
  glPopAttrib();
  return true;
}

bool GlContext::make_current(Window w) {
  if (!is_window(w)) return false;
  impl_->window = w;
  return bind(canvas_for_drawing(w));
}

bool GlContext::make_current(Bitmap& target) {
  impl_->window = no_window;
  return bind(target.image());
}

void GlContext::release() {
  if (OSMesaGetCurrentContext() != impl_->context) return;
  glFinish();
  OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
  // The canvas stays opaque whatever alpha the pictures wrote.
  if (QImage* t = impl_->target) {
    for (int y = 0; y < t->height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(t->scanLine(y));
      for (int x = 0; x < t->width(); ++x) row[x] |= 0xff000000u;
    }
  }
  impl_->target = nullptr;
  if (detail::WindowRecord* r = detail::record_of(impl_->window)) detail::refresh_screen(*r);
  impl_->window = no_window;
}

namespace {

// Vertices the tessellator makes where outlines cross; they live until the list is made.
std::deque<std::array<GLdouble, 3>>* combined_vertices = nullptr;

void GLAPIENTRY tess_combine(const GLdouble coords[3], void* [4], const GLfloat[4], void** out) {
  combined_vertices->push_back({coords[0], coords[1], coords[2]});
  *out = combined_vertices->back().data();
}

}  // namespace

bool build_outline_glyph_lists(const Font& font, unsigned base, int first, int count) {
  GLUtesselator* tess = gluNewTess();
  if (!tess) return false;
  gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<void(GLAPIENTRY*)()>(&glBegin));
  gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<void(GLAPIENTRY*)()>(&glVertex3dv));
  gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<void(GLAPIENTRY*)()>(&glEnd));
  gluTessCallback(tess, GLU_TESS_COMBINE, reinterpret_cast<void(GLAPIENTRY*)()>(&tess_combine));
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessNormal(tess, 0, 0, 1);

  const QFont& qfont = font.qfont();
  const TextMetrics metrics = font.metrics();
  const double em = std::max(1, metrics.height - metrics.internal_leading);
  bool any_outline = false;
  for (int i = 0; i < count; ++i) {
    const char32_t c = static_cast<char32_t>(first + i);
    QPainterPath path;
    path.addText(0, 0, qfont, QString::fromUcs4(&c, 1));
    std::deque<std::array<GLdouble, 3>> points;
    std::deque<std::array<GLdouble, 3>> combined;
    combined_vertices = &combined;
    glNewList(base + static_cast<unsigned>(i), GL_COMPILE);
    glNormal3d(0, 0, 1);
    const QList<QPolygonF> outlines = path.toSubpathPolygons();
    if (!outlines.isEmpty()) {
      any_outline = true;
      gluTessBeginPolygon(tess, nullptr);
      for (const QPolygonF& outline : outlines) {
        gluTessBeginContour(tess);
        for (const QPointF& p : outline) {
          // Pixels with y down become ems with y up.
          points.push_back({p.x() / em, -p.y() / em, 0.0});
          gluTessVertex(tess, points.back().data(), points.back().data());
        }
        gluTessEndContour(tess);
      }
      gluTessEndPolygon(tess);
    }
    const std::string utf8 = QString::fromUcs4(&c, 1).toStdString();
    glTranslated(font.text_width(utf8) / em, 0, 0);
    glEndList();
    combined_vertices = nullptr;
  }
  gluDeleteTess(tess);
  return any_outline;
}

}  // namespace platform
