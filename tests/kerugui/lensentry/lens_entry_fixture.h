// A lens database and a command-language run time brought up as the program does, with the
// lens-entry built-ins installed and the public glass catalogs loaded, so that tests type
// command lines and look at the lens and at what was printed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lens/lens_globals.h"
#include "lens/surface_record.h"

class lens_entry_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Tests type lens after lens: the save question before each new one (LEN NEW, new_lens
  // new) is answered No, as by a user who means to start again; the sessions ask it and
  // answer each way. Set again after the lens files' links are installed anew.
  static void answer_no_before_new_lens();
  // Runs one typed line; the run time's status.
  static int run(const std::string& line);
  // Runs the lines in order, each expected to succeed.
  static void type(const std::vector<std::string>& lines);
  static surface_record& surface(int s);
  // Everything printed (echo and message stand-ins) since the last call.
  static std::string printed();
  // Message numbers the stand-ins were asked to format, print or show, in order.
  static bool reported(const char* kind, int number);
  static inline std::vector<std::string> boxes;  // what the run time showed the user
  std::string private_;
};
