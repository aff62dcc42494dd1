// Every test of the layer runs with one QApplication (offscreen under CTest) and starts
// from an empty layer: no windows, classes, timers or queued messages.
#pragma once

#include "Platform/Application.h"
#include "Platform/DeviceContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

class PlatformTest : public testing::Test {
 protected:
  void SetUp() override { platform::reset_for_tests(); }
  void TearDown() override { platform::reset_for_tests(); }
};

// A fixed-pitch font of the given cell height, and a font of the given character height.
inline platform::FontSpec cell_font(int height) {
  platform::FontSpec s;
  s.height = height;
  s.fixed_pitch = true;
  return s;
}

inline platform::FontSpec character_font(int height) {
  platform::FontSpec s;
  s.height = -height;
  return s;
}

// A folder of this test process's own under the temporary folder, ending in '/': test
// programs run side by side and must not meet in each other's files.
inline std::string scratch_folder() {
  const std::string folder = testing::TempDir() + "keru-platform-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(folder);
  return folder;
}
