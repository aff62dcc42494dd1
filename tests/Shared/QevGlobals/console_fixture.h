#pragma once
#include <gtest/gtest.h>

#include <sstream>

#include "QevGlobals/QevGlobals.h"

// A console handler over string streams, installed as the current handler, on a library
// that starts from its load-time state.
class ConsoleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetQevGlobals();
    CQevMessages::SetMessageHandler(&console);
  }
  void TearDown() override { ResetQevGlobals(); }

  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in;
  CDefaultQevMessages console{out, err, in};
};
