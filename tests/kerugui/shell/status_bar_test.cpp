// The status bar's texts by field code, its cache (equal texts redraw nothing) and the
// widths of its parts.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "shell/status_bar.h"
#include "shell/status_texts.h"

namespace {

class status_texts : public testing::Test {
 protected:
  void SetUp() override { pref_store_layout(); }
  void TearDown() override {
    free_pref_store();
    lens_unit_mm = 1;
    ray_aim_mode = 1;
  }
  void set_fields(std::vector<int> codes) {
    codes.resize(status_field_count, 0);
    for (int k = 0; k < status_field_count; ++k)
      set_pref_int(pref_status_bar_field, codes[static_cast<std::size_t>(k)], k);
  }
  char fields[status_field_count][status_text_size];
};

TEST_F(status_texts, DefaultFieldsShowThreeSwitches) {
  set_fields({1, 2, 6});
  set_pref_bool(pref_output_text, 1);
  set_pref_bool(pref_output_page_mode, 0);
  set_pref_bool(pref_graphics_autoclear, 1);
  EXPECT_EQ(status_bar_callback(fields), 3);
  EXPECT_STREQ(fields[0], "Text output: On");
  EXPECT_STREQ(fields[1], "Page mode: Off");
  EXPECT_STREQ(fields[2], "Graphics autoclear: On");
  EXPECT_STREQ(fields[3], "");
}

// Every code of the table shows a text of its own, "--" where the value cannot be shown
// (no lens is set up here); codes outside it leave the field empty and uncounted.
TEST_F(status_texts, EveryCodeOfTheTableShowsItsText) {
  const std::int32_t surfaces = image_surface;
  image_surface = 0;
  struct row {
    int code;
    const char* text;
  };
  const row rows[] = {
      {12, "Aper div: --"},
      {13, "Focal length: --"},
      {17, "Ang mag: --"},
      {24, "FBY: 0.00"},
      {26, "Srf 1 to entr pup: --"},
      {27, "Exit pup rad: --"},
      {28, "Srf -1 to exit pup: --"},
  };
  for (const row& r : rows) {
    set_fields({0, r.code});
    EXPECT_EQ(status_bar_callback(fields), 2) << r.code;
    EXPECT_STREQ(fields[1], r.text);
  }
  const char* const modes[] = {"Entrance pupil mode",       "Central reference ray mode", "Rim reference rays mode",
                               "Wide angle mode",           "Extended aperture mode",     "Telecentric pupil mode",
                               "Central reference ray mode"};
  set_fields({10});
  for (int mode = 0; mode <= 6; ++mode) {
    ray_aim_mode = mode;
    status_bar_callback(fields);
    EXPECT_STREQ(fields[0], modes[mode]);
  }
  for (int code = 1; code <= 41; ++code) {
    set_fields({code});
    EXPECT_EQ(status_bar_callback(fields), 1) << code;
    EXPECT_STRNE(fields[0], "") << code;
  }
  for (const int code : {0, 42, 99, 101}) {
    set_fields({code});
    EXPECT_EQ(status_bar_callback(fields), 0) << code;
    EXPECT_STREQ(fields[0], "");
  }
  image_surface = surfaces;
}

TEST_F(status_texts, UnitsByName) {
  struct row {
    double mm;
    const char* text;
  };
  const row rows[] = {
      {25.4, "Units: in"}, {1, "Units: mm"}, {1000, "Units: m"}, {0.001, "Units: mu"}, {2, "Units: 2 mm/unit"}};
  set_fields({0, 11});
  for (const row& r : rows) {
    lens_unit_mm = r.mm;
    EXPECT_EQ(status_bar_callback(fields), 2);
    EXPECT_STREQ(fields[1], r.text);
  }
}

TEST_F(status_texts, UserTextCountsEvenWhenEmpty) {
  set_fields({0, 0, 100});
  EXPECT_EQ(status_bar_callback(fields), 3);
  EXPECT_STREQ(fields[2], "");
  set_pref_string(pref_status_bar_1 + 2, "Mine");
  status_bar_callback(fields);
  EXPECT_STREQ(fields[2], "Mine");
}

TEST(StatusBarCache, EqualTextsRedrawOnceAnEmptiedTextCounts) {
  status_text_cache cache;
  std::array<std::string, status_bar_fields> texts{"Text output: On", "Page mode: Off"};
  EXPECT_TRUE(cache.take(texts));
  EXPECT_FALSE(cache.take(texts));
  texts[1].clear();
  EXPECT_TRUE(cache.take(texts));
  EXPECT_FALSE(cache.take(texts));
}

TEST(StatusBarParts, WidthsOfTheTextsAndTheLastReachingTheEnd) {
  const auto width = [](const std::string& s) { return 6 * static_cast<int>(s.size()); };
  std::array<std::string, status_bar_fields> texts{"abcd", "", "ef"};
  std::vector<std::string> shown;
  // gap 2: padding 6; extra 5. "abcd" 24 + 11 = 35; "ef" 35 + 12 + 11 + 2 = 60.
  EXPECT_EQ(status_part_edges(texts, 3, width, 2, 5, 1000, shown), (std::vector<int>{35, 60}));
  EXPECT_EQ(shown, (std::vector<std::string>{"abcd", "ef"}));
  EXPECT_EQ(status_part_edges(texts, 3, width, 2, 5, 50, shown), (std::vector<int>{35, -1}));
  EXPECT_EQ(status_part_edges(texts, 1, width, 2, 5, 10, shown), (std::vector<int>{-1}));
  const std::array<std::string, status_bar_fields> none{};
  EXPECT_EQ(status_part_edges(none, 16, width, 2, 5, 100, shown), (std::vector<int>{-1}));
  EXPECT_EQ(shown, (std::vector<std::string>{""}));
}

}  // namespace
