#pragma once
// A graphics window drawn into a picture in memory rather than on a screen: black until
// drawn on, and the output window from the moment it is attached.

#include <QImage>

#include <memory>

#include "Platform/DeviceContext.h"
#include "graphics/gfx_window.h"

struct offscreen_window {
  std::unique_ptr<platform::Bitmap> bitmap;
  std::unique_ptr<platform::DeviceContext> dc;

  // Window n of the graphics subsystem drawn into a new picture of the given size.
  void attach(int width, int height, int n = 1) {
    bitmap = std::make_unique<platform::Bitmap>(width, height, platform::rgb(0, 0, 0));
    dc = std::make_unique<platform::DeviceContext>(&bitmap->image());
    gfx_window_attach(n, width, height, platform::no_window, dc.get());
    gfx_set_output_window(n);
  }
};
