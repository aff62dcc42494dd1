// The level chart's characters and pens: steps rounded half away from zero, digits up,
// letters down, and values beyond the characters' range shown as '+' or '-' rather than as
// the stroke font's marker escape or a letter that would read as a smaller step.
#include <gtest/gtest.h>

#include <string>

#include "anagraphics/wavefront_windows.h"

namespace {

TEST(wavefront_levels, characters_and_pens_by_step) {
  struct row {
    double steps;
    const char* character;
    int pen;
  };
  const row rows[] = {
      {0, "0", 1},   {0.49, "0", 1}, {0.5, "1", 2},   {-0.5, "A", 2},  {-0.49, "0", 1},
      {8.4, "8", 1}, {9, "9", 2},    {10, ":", 3},    {15.4, "?", 8},  {15.5, "+", 1},
      {-2, "B", 3},  {-26, "Z", 3},  {-26.5, "-", 4}, {1e300, "+", 1}, {-1e300, "-", 1},
  };
  for (const row& r : rows) {
    EXPECT_EQ(wavefront_level_character(r.steps), r.character) << r.steps;
    EXPECT_EQ(wavefront_level_pen(r.steps), r.pen) << r.steps;
  }
}

}  // namespace
