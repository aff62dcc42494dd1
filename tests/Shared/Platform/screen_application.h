// The application of a test program that runs with a display, Qt's offscreen platform
// standing in for the screen, and never headless. The program decides once whether it has a
// display, so this comes before anything else of the layer, once per program.
#pragma once

#include "Platform/Application.h"

#include <cstdlib>
#include <memory>
#include <string>

inline std::unique_ptr<platform::Application> screen_application(const std::string& program_name) {
  unsetenv("KERU_HEADLESS");
  setenv("DISPLAY", ":0", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt keeps the arguments for the application's life.
  static std::string name;
  static int argc = 1;
  static char* argv[2];
  name = program_name;
  argv[0] = name.data();
  return std::make_unique<platform::Application>(argc, argv);
}
