// Saving and opening through the file commands: sums recorded, the modified test, atomic
// saves, recent files, deletion and file lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform/CommonDialogs.h"
#include "ccl/choice_lists.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "../recording_sink.h"
#include "lens_files_fixture.h"
#include "lensfiles/file_choice.h"
#include "lensfiles/lens_files.h"
#include "lensfiles/lens_writer.h"

namespace fs = std::filesystem;

namespace {

using file_state = lens_files_test;

const std::vector<std::string> singlet = {
    "LEN NEW \"singlet\"", "NXT", "GLA N-BK7", "RD 51.5", "TH 4", "NXT", "RD -51.5", "TH 48", "NXT", "END"};

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(file_state, SavedHeaderHoldsTheSumsOfTheChecksumPass) {
  type(singlet);
  ASSERT_EQ(run("file_save_under lens current . one.len"), 0) << recorded_output;
  const auto sums = lens_checksum_pass();
  unsigned len = 0, ope = 1, opc = 1;
  char version[32];
  ASSERT_EQ(std::sscanf(contents(folder_ + "/one.len").c_str(), "// KERU %31s %u %u %u", version, &len, &ope, &opc), 4);
  EXPECT_EQ(len, sums[0]);
  EXPECT_NE(len, 0u);
  EXPECT_EQ(ope, sums[1]);
  EXPECT_EQ(opc, sums[2]);
  EXPECT_EQ(std::string(pref_string(pref_lens_file)), folder_ + "/one.len");
  EXPECT_EQ(std::string(pref_string(pref_mru_file_1)), folder_ + "/one.len");
}

TEST_F(file_state, ModifiedFollowsTheSumsNotTheHistory) {
  type(singlet);
  ASSERT_EQ(run("file_save_under lens current . one.len"), 0);
  ASSERT_EQ(run("open lens current . one.len no"), 0) << recorded_output;
  EXPECT_FALSE(lens_modified());
  ASSERT_EQ(run("rd 1 60"), 0);
  EXPECT_TRUE(lens_modified());
  ASSERT_EQ(run("rd 1 51.5"), 0);
  EXPECT_FALSE(lens_modified());
}

TEST_F(file_state, NewLensWithoutANameIsNotModified) {
  type({"LEN NEW \"\"", "END"});
  set_pref_string(pref_lens_file, "");
  take_new_lens_checksums();
  EXPECT_FALSE(lens_modified());
  ASSERT_EQ(run("rd 1 10"), 0);
  EXPECT_TRUE(lens_modified());
}

TEST_F(file_state, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
  type(singlet);
  ASSERT_EQ(run("file_save_under lens current . one.len"), 0);
  const std::string saved = contents(folder_ + "/one.len");
  ASSERT_EQ(run("rd 1 60"), 0);
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  if (std::ofstream(folder_ + "/probe")) GTEST_SKIP() << "running with rights over every folder";
  expect_failed_save_kept_everything(folder_ + "/one.len");
  EXPECT_EQ(contents(folder_ + "/one.len"), saved);
}

TEST_F(file_state, SaveOverAFolderFailsWithoutLeavingATemporaryFile) {
  type(singlet);
  ASSERT_EQ(run("file_save_under lens current . one.len"), 0);
  ASSERT_EQ(run("rd 1 60"), 0);
  fs::remove(folder_ + "/one.len");
  fs::create_directories(folder_ + "/one.len/inside");
  expect_failed_save_kept_everything(folder_ + "/one.len");
  EXPECT_TRUE(fs::is_directory(folder_ + "/one.len/inside"));
}

TEST_F(file_state, RecentFilesMoveTheOpenedOneFirst) {
  const char* const before[] = {"/a.len", "/b.len", "/c.len", "/d.len"};
  for (int i = 0; i < 4; ++i) set_pref_string(pref_mru_file_1 + i, before[i]);
  update_recent_files("/c.len");
  const char* const moved[] = {"/c.len", "/a.len", "/b.len", "/d.len"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(pref_string(pref_mru_file_1 + i), moved[i]);
  update_recent_files("/new.len");
  EXPECT_STREQ(pref_string(pref_mru_file_1), "/new.len");
  EXPECT_STREQ(pref_string(pref_mru_file_1 + 4), "/d.len");
}

TEST_F(file_state, DeletingAMissingFileCreatesNothing) {
  recorded_output.clear();
  EXPECT_EQ(run("file_delete lens current . gone.len"), -9998);
  EXPECT_TRUE(reported("formatted", -1486)) << recorded_output;
  EXPECT_FALSE(fs::exists(folder_ + "/gone.len"));
  write_file("there.len", "x");
  EXPECT_EQ(run("file_delete lens current . there.len"), 0);
  EXPECT_FALSE(fs::exists(folder_ + "/there.len"));
}

TEST_F(file_state, FileListsSortFoldersAndFilesByMode) {
  fs::create_directory(folder_ + "/b");
  fs::create_directory(folder_ + "/a");
  write_file("x.len", "");
  write_file("y.ker", "");
  write_file("z.txt", "");
  const struct {
    int mode;
    std::vector<std::string> names;
  } cases[] = {
      {0, {"x.len", "y.ker"}},
      {1, {".", "a", "b"}},
      {2, {"[a]", "[b]", "x.len", "y.ker"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    ASSERT_EQ(choose_file_sorted("*.len", "*.ker", names, folder_, 1500, true, c.mode, 0), 0);
    EXPECT_EQ(names, c.names) << c.mode;
    ASSERT_EQ(ccl_list_count, int(c.names.size()));
    EXPECT_EQ(std::string(ccl_list[0].name), c.names[0]);
  }
}

}  // namespace

namespace {

TEST_F(file_state, SaveAsTakesTheNameFromTheDialog) {
  type(singlet);
  platform::queue_dialog_answer(folder_ + "/chosen.len");
  EXPECT_EQ(run("file_save_as"), 0) << recorded_output;
  EXPECT_TRUE(fs::exists(folder_ + "/chosen.len"));
  EXPECT_EQ(std::string(pref_string(pref_lens_file)), folder_ + "/chosen.len");
}

}  // namespace
