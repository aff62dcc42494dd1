#include "qt_test_environment.h"

#include <memory>

namespace {

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override { app_ = std::make_unique<platform::Application>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "platform_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<platform::Application> app_;
};

const auto* registered = testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
