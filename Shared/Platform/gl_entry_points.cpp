// The OpenGL and OSMesa entry points the program calls, defined here and forwarded to Mesa's
// off-screen library, which is opened when the first of them runs (gl_library.h). Callers,
// GLU's matrix helpers included, bind to these rather than to the desktop's OpenGL dispatcher
// that Qt loads, whose entry points draw nothing without a context of its own. An entry point
// the program starts to call is added to the list; the compiler checks each against Mesa's
// headers.
#include "gl_library.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/osmesa.h>

namespace {

template <typename Result>
Result without_library() {
  return Result();
}

}  // namespace

#define KERU_GL_ENTRY_POINTS(X)                                                                                      \
  X(void, glBegin, (GLenum mode), (mode))                                                                            \
  X(void, glCallList, (GLuint list), (list))                                                                         \
  X(void, glCallLists, (GLsizei n, GLenum type, const GLvoid* lists), (n, type, lists))                              \
  X(void, glClear, (GLbitfield mask), (mask))                                                                        \
  X(void, glClearDepth, (GLclampd depth), (depth))                                                                   \
  X(void, glColor3f, (GLfloat red, GLfloat green, GLfloat blue), (red, green, blue))                                 \
  X(void, glColor3ub, (GLubyte red, GLubyte green, GLubyte blue), (red, green, blue))                                \
  X(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), (red, green, blue, alpha)) \
  X(void, glColorMaterial, (GLenum face, GLenum mode), (face, mode))                                                 \
  X(void, glDeleteLists, (GLuint list, GLsizei range), (list, range))                                                \
  X(void, glDisable, (GLenum cap), (cap))                                                                            \
  X(void, glDrawPixels, (GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels),           \
    (width, height, format, type, pixels))                                                                           \
  X(void, glEnable, (GLenum cap), (cap))                                                                             \
  X(void, glEnd, (void), ())                                                                                         \
  X(void, glEndList, (void), ())                                                                                     \
  X(void, glFinish, (void), ())                                                                                      \
  X(void, glFlush, (void), ())                                                                                       \
  X(void, glFrontFace, (GLenum mode), (mode))                                                                        \
  X(GLuint, glGenLists, (GLsizei range), (range))                                                                    \
  X(void, glGetDoublev, (GLenum pname, GLdouble * params), (pname, params))                                          \
  X(void, glLineWidth, (GLfloat width), (width))                                                                     \
  X(void, glListBase, (GLuint base), (base))                                                                         \
  X(void, glLoadIdentity, (void), ())                                                                                \
  X(void, glMatrixMode, (GLenum mode), (mode))                                                                       \
  X(void, glMultMatrixd, (const GLdouble* m), (m))                                                                   \
  X(void, glNewList, (GLuint list, GLenum mode), (list, mode))                                                       \
  X(void, glNormal3d, (GLdouble nx, GLdouble ny, GLdouble nz), (nx, ny, nz))                                         \
  X(void, glOrtho,                                                                                                   \
    (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val),             \
    (left, right, bottom, top, near_val, far_val))                                                                   \
  X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))                                                \
  X(void, glPixelZoom, (GLfloat xfactor, GLfloat yfactor), (xfactor, yfactor))                                       \
  X(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))                                                   \
  X(void, glPopAttrib, (void), ())                                                                                   \
  X(void, glPopClientAttrib, (void), ())                                                                             \
  X(void, glPushAttrib, (GLbitfield mask), (mask))                                                                   \
  X(void, glPushClientAttrib, (GLbitfield mask), (mask))                                                             \
  X(void, glRectf, (GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2), (x1, y1, x2, y2))                               \
  X(void, glScaled, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))                                                 \
  X(void, glShadeModel, (GLenum mode), (mode))                                                                       \
  X(void, glTranslated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))                                             \
  X(void, glVertex2d, (GLdouble x, GLdouble y), (x, y))                                                              \
  X(void, glVertex2f, (GLfloat x, GLfloat y), (x, y))                                                                \
  X(void, glVertex3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))                                               \
  X(void, glVertex3dv, (const GLdouble* v), (v))                                                                     \
  X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))                      \
  X(void, glWindowPos2i, (GLint x, GLint y), (x, y))                                                                 \
  X(OSMesaContext, OSMesaCreateContextExt,                                                                           \
    (GLenum format, GLint depthBits, GLint stencilBits, GLint accumBits, OSMesaContext sharelist),                   \
    (format, depthBits, stencilBits, accumBits, sharelist))                                                          \
  X(void, OSMesaDestroyContext, (OSMesaContext ctx), (ctx))                                                          \
  X(OSMesaContext, OSMesaGetCurrentContext, (void), ())                                                              \
  X(GLboolean, OSMesaMakeCurrent, (OSMesaContext ctx, void* buffer, GLenum type, GLsizei width, GLsizei height),     \
    (ctx, buffer, type, width, height))                                                                              \
  X(void, OSMesaPixelStore, (GLint pname, GLint value), (pname, value))

// An entry point of ours that calls the library's, found by lookup at its first call.
#define KERU_FORWARD(lookup, result, name, parameters, arguments)                                                \
  extern "C" GLAPI result GLAPIENTRY name parameters {                                                           \
    static const auto entry = reinterpret_cast<result(GLAPIENTRY*) parameters>(platform::detail::lookup(#name)); \
    return entry ? entry arguments : without_library<result>();                                                  \
  }
#define KERU_GL_FORWARD(...) KERU_FORWARD(gl_entry_point, __VA_ARGS__)

KERU_GL_ENTRY_POINTS(KERU_GL_FORWARD)

// GLU's, forwarded to GLU, opened at the first of them; GLU's own calls of OpenGL bind to
// the entry points above.
#define KERU_GLU_ENTRY_POINTS(X)                                                                                  \
  X(void, gluDeleteTess, (GLUtesselator * tess), (tess))                                                          \
  X(GLUtesselator*, gluNewTess, (void), ())                                                                       \
  X(void, gluOrtho2D, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top), (left, right, bottom, top)) \
  X(void, gluPerspective, (GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar),                        \
    (fovy, aspect, zNear, zFar))                                                                                  \
  X(void, gluTessBeginContour, (GLUtesselator * tess), (tess))                                                    \
  X(void, gluTessBeginPolygon, (GLUtesselator * tess, GLvoid * data), (tess, data))                               \
  X(void, gluTessCallback, (GLUtesselator * tess, GLenum which, _GLUfuncptr callback), (tess, which, callback))   \
  X(void, gluTessEndContour, (GLUtesselator * tess), (tess))                                                      \
  X(void, gluTessEndPolygon, (GLUtesselator * tess), (tess))                                                      \
  X(void, gluTessNormal, (GLUtesselator * tess, GLdouble x, GLdouble y, GLdouble z), (tess, x, y, z))             \
  X(void, gluTessProperty, (GLUtesselator * tess, GLenum which, GLdouble data), (tess, which, data))              \
  X(void, gluTessVertex, (GLUtesselator * tess, GLdouble * location, GLvoid * data), (tess, location, data))

#define KERU_GLU_FORWARD(...) KERU_FORWARD(glu_entry_point, __VA_ARGS__)

KERU_GLU_ENTRY_POINTS(KERU_GLU_FORWARD)
