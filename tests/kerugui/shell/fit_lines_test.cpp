// A one-line text broken into lines for a window's room: between its parts first, then
// between words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/fit_lines.h"

namespace {

// One pixel a character.
int characters(const std::string& s) { return static_cast<int>(s.size()); }

using lines = std::vector<std::string>;

TEST(fit_lines, ATextThatFitsStaysOneLineWithoutItsOuterBlanks) {
  EXPECT_EQ(fit_lines("   Keru Stock Optics KSBX25-050   diameter 25.400  ", 80, characters),
            lines({"Keru Stock Optics KSBX25-050   diameter 25.400"}));
}

TEST(fit_lines, TheStatusLineBreaksBetweenItsPartsNotInsideThem) {
  const std::string status = "          Keru Stock Optics KSBX25-050   diameter 25.400   focal length 50.000   48.392";
  EXPECT_EQ(fit_lines(status, 50, characters),
            lines({"Keru Stock Optics KSBX25-050   diameter 25.400", "focal length 50.000   48.392"}));
  EXPECT_EQ(fit_lines(status, 30, characters),
            lines({"Keru Stock Optics KSBX25-050", "diameter 25.400", "focal length 50.000   48.392"}));
}

TEST(fit_lines, APartWiderThanTheRoomBreaksBetweenWords) {
  EXPECT_EQ(fit_lines("An interactive workbench for optical design and analysis.", 26, characters),
            lines({"An interactive workbench", "for optical design and", "analysis."}));
}

TEST(fit_lines, AWordWiderThanTheRoomStandsAlone) {
  EXPECT_EQ(fit_lines("a KSBX25-050-LONG b", 5, characters), lines({"a", "KSBX25-050-LONG", "b"}));
}

TEST(fit_lines, NothingGivesNoLines) {
  EXPECT_TRUE(fit_lines("", 10, characters).empty());
  EXPECT_TRUE(fit_lines("    ", 10, characters).empty());
  EXPECT_EQ(fit_text("ab  cd", 3, characters), "ab\ncd");
}

}  // namespace
