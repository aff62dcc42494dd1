#pragma once
// A graphics window drawn into an off-screen picture of 1000 x 625 pixels (the default
// aspect 0.625), with the shipped colours on a black background and the built stroke font;
// reports are kept instead of shown (font_fixture).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "Platform/DeviceContext.h"
#include "ccl/ccl_runtime.h"
#include "font_fixture.h"
#include "offscreen_window.h"
#include "ccl/messages.h"
#include "ccl/runtime_host.h"
#include "graphics/gfx_state.h"
#include "graphics/list_items.h"
#include "graphics/stroke_font.h"

class gfx_fixture : public font_fixture {
 protected:
  static constexpr int width = 1000;
  static constexpr int height = 625;

  void SetUp() override {
    font_fixture::SetUp();
    gfx_reset_subsystem();
    ASSERT_EQ(ccl_load_definitions(0), 0);
    ASSERT_EQ(amo_load_messages(), 0);
    ASSERT_EQ(gfx_load_stroke_font(), 0);
    create_graphics_palette(KERU_SOURCE_DIR "/public/ccl/palette.txt", false);
    open_window(1);
  }
  void TearDown() override {
    gfx_reset_subsystem();
    font_fixture::TearDown();
  }

  // Window n drawn into a picture of its own, made the output window.
  void open_window(int n) { pictures_[static_cast<size_t>(n)].attach(width, height, n); }
  platform::Bitmap& picture(int n = 1) { return *pictures_[static_cast<size_t>(n)].bitmap; }
  platform::Colour pixel(int x, int y, int n = 1) { return pictures_[static_cast<size_t>(n)].dc->pixel({x, y}); }

  // The display list of the output window up to and including its terminating zero.
  static std::vector<int> words() {
    std::vector<int> out;
    for (int i = 0; i <= gfx_cur->list_end; ++i) out.push_back(gfx_cur->list_start[i]);
    return out;
  }

 private:
  std::array<offscreen_window, gfx_window_count> pictures_;
};
