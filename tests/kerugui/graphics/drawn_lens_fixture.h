#pragma once
// A lens typed as a user types it and drawn into a graphics window in memory, with the
// message texts and the stroke font loaded. The window is attached by each test's own set-up,
// at the size its pictures need.

#include <gtest/gtest.h>

#include "ccl/messages.h"
#include "graphics/stroke_font.h"
#include "lens_entry_fixture.h"
#include "offscreen_window.h"

class drawn_lens_test : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    gfx_reset_subsystem();
    ASSERT_EQ(amo_load_messages(), 0);
    ASSERT_EQ(gfx_load_stroke_font(), 0);
  }
  void TearDown() override {
    gfx_reset_subsystem();
    lens_entry_test::TearDown();
  }

  offscreen_window window_;
};
