// The frame and the slot windows on the offscreen platform, over a fresh preference store
// and text output, the run time told that the main loop runs; every test ends with none of
// them. Fixtures of the shell's windows build on it.
#pragma once

#include <gtest/gtest.h>

#include "ccl/runtime_host.h"
#include "lens/preferences.h"
#include "qt_test_environment.h"
#include "shell/shell_windows.h"
#include "shell/slot_windows.h"
#include "textout/textout.h"

class shell_windows_test : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    reset_text_output();
    ASSERT_EQ(pref_store_layout(), 0);
    ccl_host.main_loop_running = [] { return true; };
    create_main_window();
    ASSERT_EQ(create_slot_windows(), 0);
  }
  void TearDown() override {
    reset_shell_windows();
    reset_text_output();
    free_pref_store();
    PlatformTest::TearDown();
  }
};
