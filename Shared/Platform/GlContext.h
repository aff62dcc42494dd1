// Legacy OpenGL (1.x with GLU and display lists) rendered by Mesa into memory: a context
// binds to a window's canvas or to a bitmap, and what it draws lands there, over what was
// drawn with a device context. Works the same with and without a display.
#pragma once

#include "Platform/Messages.h"

#include <memory>

class QImage;

namespace platform {

class Bitmap;
class Font;

class GlContext {
 public:
  // depth_bits as the pixel format asks; share: a context whose display lists this one
  // uses too (printing and export reuse a window's lists).
  explicit GlContext(int depth_bits = 32, const GlContext* share = nullptr);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;
  bool valid() const;

  // Makes the context current, drawing into the window's canvas (top row first, as the
  // window shows it). False when the window or the context does not exist.
  bool make_current(Window w);
  bool make_current(Bitmap& target);
  // Finishes the drawing, shows it and leaves no context current.
  void release();

 private:
  bool bind(QImage& target);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// With a context current: display lists base .. base + count - 1 draw the characters
// first .. first + count - 1 of the font as filled outlines in the z = 0 plane, one em
// high, and then move the model-view origin by the character's advance, so that calling
// the lists of a text draws it. False when the font has no outlines to give.
bool build_outline_glyph_lists(const Font& font, unsigned base, int first = 32, int count = 96);

}  // namespace platform
