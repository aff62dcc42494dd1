// A lens database brought up as the program does at start-up, from an INI file of the
// test's own (none by default), and torn down again so that no test sees another's state.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class LensDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the database again reading the given INI file.
  void start_from(const std::string& ini_path);
  // A fresh INI file path in a folder of this test.
  std::string ini_path(const std::string& name = "keru.ini");
  std::filesystem::path folder_;
};

// The current built-in's arguments as the run time holds them: eight numbers, 0 until set.
void set_call_argument(int i, double value);
void set_call_argument_int(int i, int value);
