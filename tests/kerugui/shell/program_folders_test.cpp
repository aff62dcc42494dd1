#include <gtest/gtest.h>

#include "shell/program_folders.h"

namespace {

TEST(PrivateFolderText, BlanksAndTrailingSeparatorsGo) {
  const std::pair<const char*, const char*> cases[] = {
      {"  /home/u/keru/ ", "/home/u/keru"},
      {"\t/data\\lenses\\\\", "/data/lenses"},
      {"/home/u", "/home/u"},
      {"/", "/"},
      {"   ", ""},
  };
  for (const auto& [typed, cleaned] : cases) EXPECT_EQ(clean_folder_text(typed), cleaned) << typed;
}

TEST(IniFilePath, RelativePathsJoinTheCurrentFolder) {
  EXPECT_EQ(absolute_ini_path("/etc/keru.ini"), "/etc/keru.ini");
  const std::string joined = absolute_ini_path("test.ini");
  EXPECT_EQ(joined.front(), '/');
  EXPECT_EQ(joined.substr(joined.size() - 9), "/test.ini");
}

}  // namespace
