#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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

// A first start offers the private folder beside the program where the user may write
// there (or it is there already), else a folder of the user's own under XDG_CONFIG_HOME.
TEST(OfferedPrivateFolder, BesideAWritableProgramElseInTheUsersConfiguration) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "keru_offered_private";
  fs::remove_all(root);
  fs::create_directories(root / "program");
  fs::create_directories(root / "config");
  const char* kept = std::getenv("XDG_CONFIG_HOME");
  const std::string kept_value = kept ? kept : "";
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  EXPECT_EQ(offered_private_folder((root / "program").string()), (root / "program" / "private").string());
  // No folder the user can write: an installed program's, here one that is not there.
  const std::string offered = offered_private_folder((root / "installed" / "bin").string());
  EXPECT_EQ(offered.rfind((root / "config").string() + "/", 0), 0u) << offered;
  EXPECT_EQ(fs::path(offered).filename(), "private");
  EXPECT_TRUE(fs::is_directory(fs::path(offered).parent_path()));
  if (kept) setenv("XDG_CONFIG_HOME", kept_value.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(root);
}

TEST(IniFilePath, RelativePathsJoinTheCurrentFolder) {
  EXPECT_EQ(absolute_ini_path("/etc/keru.ini"), "/etc/keru.ini");
  const std::string joined = absolute_ini_path("test.ini");
  EXPECT_EQ(joined.front(), '/');
  EXPECT_EQ(joined.substr(joined.size() - 9), "/test.ini");
}

TEST(IniFileCheck, OnlyTheProgramsOwnSectionsAndEntries) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "keru_ini_check";
  std::filesystem::create_directories(folder);
  const struct {
    const char* what;
    std::string text;
    bool ours;
  } cases[] = {
      {"empty", "", true},
      {"the master copy's", "[Program]\nPublic_directory=\nPrivate_directory=\n", true},
      {"sections of any case, comments, blank lines, CRLF", "; mine\r\n\r\n[program]\r\n  A=1\r\n", true},
      {"text after a section", "[Graphics]x\n", false},
      {"every section the program reads",
       "# c\n[PROGRAM]\nA=1\n[Graphics]\n[Lens]\n[Optimization]\nB = 2\n"
       "[General]\nLanguage=en\n[Update]\nC=\n",
       true},
      {"a lens file", "LEN \"Singlet\"\nUNI MM\nWV 0.5876\nEND\n", false},
      {"an entry before any section", "A=1\n[Program]\n", false},
      {"a section of another program", "[Program]\nA=1\n[Database]\nB=2\n", false},
      {"a line without =", "[Program]\nA=1\nroot:x:0:0\n", false},
      {"an unclosed section", "[Program\n", false},
      {"binary", std::string("[Program]\nA=\0\n", 14), false},
  };
  for (const auto& c : cases) {
    const std::string path = (folder / "case.ini").string();
    std::ofstream(path, std::ios::binary) << c.text;
    EXPECT_EQ(is_program_ini_file(path), c.ours) << c.what;
  }
  EXPECT_FALSE(is_program_ini_file(folder.string())) << "a folder";
  EXPECT_FALSE(is_program_ini_file("/dev/zero")) << "a device";
  std::filesystem::remove_all(folder);
}

}  // namespace
