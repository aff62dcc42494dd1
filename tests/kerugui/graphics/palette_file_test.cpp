// The shipped colour lists: every colour the pens and the analysis maps use is defined on
// both backgrounds, pens stand out from their background and the ramps run the right way.

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using rgb = std::array<int, 3>;

// list number -> colour index -> colour
std::map<int, std::map<int, rgb>> read_palette(const std::string& path) {
  std::map<int, std::map<int, rgb>> lists;
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::string line;
  int list = -1;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("list ", 0) == 0) {
      list = std::stoi(line.substr(5));
      continue;
    }
    std::array<int, 4> v{};
    const char* p = line.data();
    const char* end = line.data() + line.size();
    for (int& x : v) {
      while (p < end && *p == ' ') ++p;
      const auto r = std::from_chars(p, end, x);
      EXPECT_EQ(r.ec, std::errc()) << line;
      p = r.ptr;
    }
    EXPECT_EQ(p, end) << line;
    EXPECT_NE(list, -1) << line;
    EXPECT_TRUE(lists[list].emplace(v[0], rgb{v[1], v[2], v[3]}).second) << "index given twice: " << line;
  }
  return lists;
}

// Relative luminance and contrast ratio of the web accessibility guidelines (sRGB).
double luminance(const rgb& c) {
  auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
}
double contrast(const rgb& a, const rgb& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(palette_file, BothBackgroundsDefineThePensAndTheMapRamps) {
  const auto lists = read_palette(KERU_BIN_DIR "/public/ccl/palette.txt");
  ASSERT_EQ(lists.size(), 2u);
  struct background {
    int list;
    rgb colour;
  };
  for (const background bg : {background{205, {0, 0, 0}}, background{206, {255, 255, 255}}}) {
    SCOPED_TRACE(bg.list);
    ASSERT_TRUE(lists.count(bg.list));
    const auto& colours = lists.at(bg.list);
    for (const auto& [index, c] : colours) {
      EXPECT_GE(index, 2);
      EXPECT_LE(index, 255);
      for (int v : c) EXPECT_TRUE(v >= 0 && v <= 255) << index;
    }
    for (int index = 2; index <= 41; ++index) EXPECT_TRUE(colours.count(index)) << index;
    for (int index = 138; index <= 185; ++index) EXPECT_TRUE(colours.count(index)) << index;
    // Pens: at least the 3:1 contrast asked of graphics against their background.
    for (int index = 2; index <= 8; ++index) EXPECT_GE(contrast(colours.at(index), bg.colour), 3.0) << index;
    // Fringes are drawn by intensity: the ramp gets lighter at every step.
    for (int index = 10; index <= 41; ++index)
      EXPECT_GT(luminance(colours.at(index)), luminance(colours.at(index - 1))) << index;
    // The 48-band scale: violet for the lowest value, yellow in the middle, dark red on top.
    EXPECT_EQ(colours.at(185), (rgb{102, 0, 162}));
    EXPECT_EQ(colours.at(185 - 27), (rgb{254, 254, 0}));
    EXPECT_EQ(colours.at(138), (rgb{128, 0, 0}));
  }
}

}  // namespace
