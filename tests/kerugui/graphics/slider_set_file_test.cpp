// Slider-set files: what the reader takes, what it refuses (the set then stays as it was),
// the files' names, and the text the writer makes.

#include <gtest/gtest.h>

#include <vector>

#include "graphics/slider_set_file.h"

namespace {

TEST(slider_set_file, ReadsTheSettingsAndEntries) {
  slider_set_settings set;
  std::string error;
  ASSERT_TRUE(parse_slider_set("14,0,1,0,1,0,0,2\n1,0,1,0\n3,2,20,4\n", set, error)) << error;
  EXPECT_EQ(set.plot_choice, 14);
  EXPECT_EQ(set.plot_scale, 0);
  EXPECT_TRUE(set.three_fields);
  EXPECT_TRUE(set.track);
  EXPECT_FALSE(set.user_callback);
  EXPECT_EQ(set.entries, (std::vector<slider_set_file_entry>{{1, 0, 1, 0}, {3, 2, 20, 4}}));
  // Flags read as set when not zero; a count below the lines present reads that many.
  ASSERT_TRUE(parse_slider_set("10,2.5,7,-0.7,0,3,5,1\r\n1,0,1,0\r\n9,9,9,9\r\n", set, error)) << error;
  EXPECT_TRUE(set.three_fields);
  EXPECT_FALSE(set.track);
  EXPECT_TRUE(set.user_callback);
  EXPECT_EQ(set.plot_scale, 2.5);
  EXPECT_EQ(set.plot_field, -0.7);
  EXPECT_EQ(set.callback_number, 5);
  EXPECT_EQ(set.entries.size(), 1u);
}

TEST(slider_set_file, RefusesDamagedFilesAndKeepsTheSet) {
  const std::string long_line = "11,0,0,0,1,0,0,1\n" + std::string(256, '1') + "\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"count above 32", "11,0,0,0,1,0,0,40\n1,0,1,0\n"},
      {"negative count", "11,0,0,0,1,0,0,-1\n"},
      {"short of lines", "11,0,0,0,1,0,0,3\n1,0,1,0\n2,0,1,0\n"},
      {"seven numbers", "11,0,0,0,1,0,0\n"},
      {"a word for a number", "11,0,0,zero,1,0,0,0\n"},
      {"a real for a whole number", "11,0,0,0,1.5,0,0,0\n"},
      {"trailing text", "11,0,0,0,1,0,0,1\n1,0,1,0x\n"},
      {"entry beyond a short", "11,0,0,0,1,0,0,1\n70000,0,1,0\n"},
      {"negative surface", "11,0,0,0,1,0,0,1\n-1,0,1,0\n"},
      {"choice beyond 16", "17,0,0,0,1,0,0,0\n"},
      {"not a number scale", "11,nan,0,0,1,0,0,0\n"},
      {"line over 255", long_line},
  };
  for (const auto& c : cases) {
    slider_set_settings set;
    set.plot_choice = 12;
    set.entries = {{5, 0, 3, 0}};
    std::string error;
    EXPECT_FALSE(parse_slider_set(c.text, set, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(set.plot_choice, 12) << c.what;
    EXPECT_EQ(set.entries.size(), 1u) << c.what;
  }
}

TEST(slider_set_file, WritesWhatItReads) {
  slider_set_settings set;
  set.plot_choice = 15;
  set.plot_scale = 0.125;
  set.plot_field = 0.7;
  set.track = false;
  set.user_callback = true;
  set.callback_number = 3;
  set.entries = {{2, 1, 24, 12}};
  const std::string text = format_slider_set(set);
  EXPECT_EQ(text.substr(0, 6), "15,0.1");
  EXPECT_NE(text.find(",0,1,3,1\n2,1,24,12\n"), std::string::npos) << text;
  slider_set_settings again;
  std::string error;
  ASSERT_TRUE(parse_slider_set(text, again, error)) << error;
  EXPECT_EQ(again.plot_scale, 0.125);
  EXPECT_EQ(again.plot_field, 0.7);
  EXPECT_FALSE(again.track);
  EXPECT_TRUE(again.user_callback);
  EXPECT_EQ(again.entries, set.entries);
}

TEST(slider_set_file, NamesArePlainFileNames) {
  EXPECT_EQ(slider_set_path("/p", "demo"), "/p/bin/kew/demo.kew");
  EXPECT_EQ(slider_set_path("/p/", "demo.kew"), "/p/bin/kew/demo.kew");
  EXPECT_EQ(slider_set_path("/p", "demo.txt"), "/p/bin/kew/demo.txt");
  for (const std::string& bad : std::vector<std::string>{"", "../x", "a/b", "a\\b", "..", std::string(64, 'n')})
    EXPECT_EQ(slider_set_path("/p", bad), "") << bad;
  EXPECT_NE(slider_set_path("/p", std::string(63, 'n')), "");
}

}  // namespace
