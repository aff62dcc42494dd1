// Message texts cleaned for use as control labels.

#include <gtest/gtest.h>

#include "graphics/gfx_window.h"

namespace {

TEST(label_text, MarkupBecomesBlanksAndLineBreaksAreCounted) {
  const struct {
    const char* text;
    const char* label;
    int breaks;
  } cases[] = {
      {"a@1b\n", "a 1b", 1},
      {"Focus shift:", "Focus shift", 0},
      {"Size:  \n", "Size", 1},
      {"Two\nlines\n", "Two lines", 2},
      {"Wave\\12length", "Wave   length", 0},
      {"Only one colon::", "Only one colon:", 0},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(clean_label_text(text), c.breaks) << c.text;
    EXPECT_EQ(text, c.label) << c.text;
  }
}

}  // namespace
