// The tips file: one tip per line, short lines left out, long lines split.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "shell/tip_window.h"

namespace {

std::string write_tips(const std::string& text) {
  const std::string path =
      testing::TempDir() + "keru-tips-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".txt";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(tips_file, LinesBecomeTipsAndShortOnesAreLeftOut) {
  EXPECT_EQ(read_tips(write_tips("First tip\n\nSecond tip\r\n")),
            (std::vector<std::string>{"First tip", "Second tip"}));
  EXPECT_EQ(read_tips(write_tips("x\nab\n")), (std::vector<std::string>{"ab"}));
  const std::vector<std::string> long_line = read_tips(write_tips(std::string(400, 'a') + "\n"));
  ASSERT_EQ(long_line.size(), 2u);
  EXPECT_EQ(long_line[0].size(), 384u);
  EXPECT_EQ(long_line[1].size(), 16u);
  EXPECT_TRUE(read_tips(testing::TempDir() + "no-such-tips.txt").empty());
}

TEST(tips_file, AStartNumberPastTheTipsStartsAtTheFirst) {
  EXPECT_EQ(first_tip(5, 3), 0);
  EXPECT_EQ(first_tip(2, 3), 2);
  EXPECT_EQ(first_tip(3, 3), 0);
  EXPECT_EQ(first_tip(-1, 3), 0);
  EXPECT_EQ(first_tip(0, 0), 0);
}

}  // namespace
