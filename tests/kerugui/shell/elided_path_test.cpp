// A message naming a file cut to its room: the folders give way from the left, at folder
// boundaries, and the file's name stays whole.

#include <gtest/gtest.h>

#include <string>

#include "shell/elided_path.h"

namespace {

int characters(const std::string& text) { return static_cast<int>(text.size()); }

TEST(elide_path_folder, FoldersGiveWayFromTheLeft) {
  const std::string opened = "Lens opened from /tmp/keru-desktop-vsn23md7/private/cooke_triplet.len.";
  struct row {
    const char* text;
    int width;
    const char* shown;
  };
  const row rows[] = {
      // It fits: nothing is cut, at the width and beyond it.
      {opened.c_str(), static_cast<int>(opened.size()), opened.c_str()},
      {"Lens opened from /a/b.len.", 80, "Lens opened from /a/b.len."},
      // As many folders as fit, from the path's end.
      {opened.c_str(), 60, "Lens opened from .../private/cooke_triplet.len."},
      {opened.c_str(), 47, "Lens opened from .../private/cooke_triplet.len."},
      {opened.c_str(), 46, "Lens opened from .../cooke_triplet.len."},
      // Too narrow even for the name alone: the shortest form, name whole.
      {opened.c_str(), 10, "Lens opened from .../cooke_triplet.len."},
      // A long folder path of many levels.
      {"Saved as /home/user/a-folder-with-a-long-name/and-another-one/deeper/still/plan.len", 40,
       "Saved as .../deeper/still/plan.len"},
      // The last of two paths gives way; a relative path too.
      {"Copied /a/b/c.txt to /d/e/f/g.txt", 30, "Copied /a/b/c.txt to .../g.txt"},
      {"Read private/lenses/x.len", 20, "Read .../x.len"},
      // A path at the very start, and one of a file in the root folder (nothing to cut).
      {"/tmp/keru/private/x.len was saved", 25, ".../x.len was saved"},
      {"Written to /x.len and more words", 12, "Written to /x.len and more words"},
      // No path at all: the line as it is (it scrolls).
      {"A long message without any folder in it", 10, "A long message without any folder in it"},
  };
  for (const row& r : rows)
    EXPECT_EQ(elide_path_folder(r.text, r.width, characters), r.shown) << r.text << " in " << r.width;
}

}  // namespace
