// Start-up's fonts: a fonts file in the private folder gives the text areas their font and
// cell size; without it, or for a role it does not hold whole, the stock fonts stay.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "qt_test_environment.h"
#include "shell/font_choice.h"
#include "shell/font_file.h"
#include "shell/program_folders.h"
#include "textout/text_area.h"
#include "base/program_folders.h"

namespace {

namespace fs = std::filesystem;

class font_choice : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    char pattern[] = "/tmp/keru_fonts_XXXXXX";
    root_ = mkdtemp(pattern);
    saved_private_ = private_directory;
    private_directory = root_;
    fs::create_directories(root_ + "/bin");
  }
  void TearDown() override {
    reset_program_fonts();
    private_directory = saved_private_;
    fs::remove_all(root_);
    PlatformTest::TearDown();
  }
  void write_file(std::size_t keep) {
    platform::FontSpec fixed, variable;
    fixed.face = "Mono";
    fixed.height = -14;
    fixed.fixed_pitch = true;
    variable.face = "Sans";
    variable.height = -12;
    std::vector<unsigned char> bytes = encode_fonts_file(fixed, variable);
    bytes.resize(std::min(keep, bytes.size()));
    std::ofstream(root_ + "/bin/fonts.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static const text_area& area_after_start() {
    load_program_fonts();
    EXPECT_EQ(create_text_area(platform::no_window, 1, 10, 0, 0), 0);
    return *area_record(1);
  }
  std::string root_, saved_private_;
};

TEST_F(font_choice, StartUpTakesTheFileFontsAndKeepsTheStockOnesWithoutThem) {
  const text_area& stock = area_after_start();
  EXPECT_EQ(stock.char_width, 8) << "no file: the areas' own cells";
  EXPECT_EQ(stock.char_height, 16);
  EXPECT_TRUE(text_font_spec().face.empty());

  write_file(2 * 92);
  const text_area& chosen = area_after_start();
  EXPECT_EQ(text_font_spec().face, "Mono");
  EXPECT_EQ(control_font_spec().face, "Sans");
  ASSERT_TRUE(platform::deterministic_font_metrics());
  // Headless metrics of a font of character height 14: cell h = (6*14 + 2)/5 = 17, each
  // character (3*17 + 2)/5 = 10 wide, ascent (4*17 + 2)/5 = 14.
  EXPECT_EQ(chosen.char_height, 17);
  EXPECT_EQ(chosen.char_width, 10);
  EXPECT_EQ(chosen.baseline, 14);
  EXPECT_EQ(chosen.row_height, 18);

  write_file(150);  // the second record cut short
  area_after_start();
  EXPECT_EQ(text_font_spec().face, "Mono");
  EXPECT_TRUE(control_font_spec().face.empty()) << "the variable font falls back to the stock one";

  write_file(40);
  const text_area& cut = area_after_start();
  EXPECT_TRUE(text_font_spec().face.empty());
  EXPECT_EQ(cut.char_height, 16);
}

}  // namespace
