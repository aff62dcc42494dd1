#pragma once
// The run time reads the font from a public folder; the fixture points it at the built
// one (or at a folder of its own for broken files) and keeps reports instead of showing them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccl/ccl_runtime.h"
#include "ccl/runtime_host.h"
#include "graphics/stroke_font.h"
#include "base/program_folders.h"
#include "../sink_answers.h"

class font_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ccl_reset_subsystem();
    gfx_reset_stroke_font();
    public_directory = KERU_BIN_DIR "/public";
    record_text_boxes([](const char* text) {
      reports().push_back(text);
      return 0;
    });
    reports().clear();
  }
  void TearDown() override {
    ccl_reset_subsystem();
    gfx_reset_stroke_font();
  }

  static std::vector<std::string>& reports() {
    static std::vector<std::string> shown;
    return shown;
  }
};
