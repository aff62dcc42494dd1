#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "ccl/ccl_runtime.h"
#include "../recording_sink.h"
#include "base/program_folders.h"

namespace {

namespace fs = std::filesystem;

// Tools that append their name, their arguments after the prefix and the two data folders
// of their environment to a log, then exit with the code in the file exit_code (0 when
// absent) or sleep when the file sleep exists.
class Recompile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("keru_recompile_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "tools");
    fs::create_directories(folder_ / "public/ccl");
    fs::create_directories(folder_ / "private/ccl");
    fs::create_directories(folder_ / "private/bin/amo");
    for (const char* tool : {"cst", "cli", "ccl"}) {
      const fs::path path = folder_ / "tools" / tool;
      std::ofstream(path) << "#!/bin/sh\n"
                             "f=$(dirname \"$0\")\n"
                             "shift 2\n"
                             "echo \"$(basename \"$0\") $*\" | sed 's| -r [^ ]* -u [^ ]*||' >> \"$f/calls\"\n"
                             "echo \"$KEROOT $KEDATA\" > \"$f/environment\"\n"
                             "[ -f \"$f/sleep\" ] && sleep 30\n"
                             "echo \"diagnostic of $(basename \"$0\")\"\n"
                             "exit $(cat \"$f/exit_code\" 2>/dev/null || echo 0)\n";
      fs::permissions(path, fs::perms::owner_all);
    }
    public_directory = (folder_ / "public").string();
    private_directory = (folder_ / "private").string();
    ccl_tool_folder = (folder_ / "tools").string();
  }
  void TearDown() override {
    ccl_reset_subsystem();
    install_recording_sink();
    fs::remove_all(folder_);
  }
  std::string read(const char* name) {
    std::ifstream in(folder_ / "tools" / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void tool_exits_with(int code) { std::ofstream(folder_ / "tools/exit_code") << code; }
  std::string source(const std::string& relative) { return (folder_ / relative).string(); }
  fs::path folder_;
};

TEST_F(Recompile, ASavedSourceNamesItsBuild) {
  const struct {
    const char* path;
    int kind;
    int private_build;
  } cases[] = {
      {"private/ccl/A_LIST_mine.CCL", recompile_lists, 1}, {"private/ccl/a_menu_x.ccl", recompile_menus, 1},
      {"public/ccl/a_string.ccl", recompile_strings, 0},   {"public/ccl/optics.ccl", recompile_code, 0},
      {"elsewhere/ccl/optics.ccl", recompile_none, 0},     {"private/ccl/notes.txt", recompile_none, 0},
  };
  for (const auto& c : cases) {
    ccl_recompile_kind = recompile_none;
    ccl_recompile_private = 0;
    ccl_classify_source(source(c.path).c_str());
    EXPECT_EQ(ccl_recompile_kind, c.kind) << c.path;
    EXPECT_EQ(ccl_recompile_private, c.private_build) << c.path;
  }
}

TEST_F(Recompile, APublicBuildIsFollowedByThePrivateOne) {
  ccl_classify_source(source("public/ccl/a_string.ccl").c_str());
  EXPECT_EQ(ccl_recompile(), 0);
  EXPECT_EQ(read("calls"), "cst\ncst -p\n");
}

TEST_F(Recompile, EverythingRunsTheThreeToolsInOrder) {
  ccl_recompile_kind = recompile_everything;
  ccl_recompile_private = 1;
  EXPECT_EQ(ccl_recompile(), 0);
  EXPECT_EQ(read("calls"), "cst -p\ncli -p\nccl -p\n");
  ccl_recompile_kind = recompile_everything;
  ccl_recompile_private = 0;
  fs::remove(folder_ / "tools/calls");
  EXPECT_EQ(ccl_recompile(), 0);
  EXPECT_EQ(read("calls"), "cst\ncst -p\ncli\ncli -p\nccl\nccl -p\n");
}

TEST_F(Recompile, AFailedToolStopsTheSequenceAndIsReported) {
  const struct {
    int exit_code;
    const char* report;
  } cases[] = {
      {3, "<box -69><message -50>\n<message -355>\ndiagnostic of cst\n"},
      {8, "<box -69><message -50>\ndiagnostic of cst\n"},
  };
  for (const auto& c : cases) {
    recorded_output.clear();
    fs::remove(folder_ / "tools/calls");
    tool_exits_with(c.exit_code);
    ccl_recompile_kind = recompile_everything;
    ccl_recompile_private = 1;
    EXPECT_EQ(ccl_recompile(), -1);
    EXPECT_EQ(read("calls"), "cst -p\n");
    EXPECT_NE(recorded_output.find(c.report), std::string::npos) << recorded_output;
  }
}

TEST_F(Recompile, AToolStillRunningAtTheLimitIsStopped) {
  std::ofstream(folder_ / "tools/sleep").close();
  ccl_tool_time_limit = 1;
  ccl_recompile_kind = recompile_code;
  ccl_recompile_private = 1;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ccl_recompile(), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_NE(recorded_output.find("<message -358>"), std::string::npos) << recorded_output;
}

TEST_F(Recompile, ToolsSeeTheDataFolders) {
  setenv("KEROOT", "/data/public", 1);
  setenv("KEDATA", "/data/private", 1);
  ccl_recompile_kind = recompile_lists;
  ccl_recompile_private = 1;
  EXPECT_EQ(ccl_recompile(), 0);
  EXPECT_EQ(read("environment"), "/data/public /data/private\n");
}

// A link planted in place of the compile folder, or a folder others may write into, is
// refused in words before the log is emptied or a tool runs; nothing lands where the link
// leads.
TEST_F(Recompile, ACompileFolderNotTheUsersOwnIsRefused) {
  static std::string shown;
  record_text_boxes([](const char* text) {
    shown += text;
    return 0;
  });
  const fs::path amo = folder_ / "private/bin/amo";
  const fs::path elsewhere = folder_ / "elsewhere";
  for (const bool link : {true, false}) {
    shown.clear();
    fs::remove_all(amo);
    fs::remove_all(elsewhere);
    fs::remove(folder_ / "tools/calls");
    fs::create_directories(elsewhere);
    if (link) {
      fs::create_directory_symlink(elsewhere, amo);
    } else {
      fs::create_directories(amo);
      fs::permissions(amo, fs::perms::all);
    }
    ccl_recompile_kind = recompile_code;
    ccl_recompile_private = 1;
    EXPECT_EQ(ccl_recompile(), -1) << link;
    EXPECT_EQ(shown, "The compile folder " + amo.string() +
                         " is not a folder of the user's own that only the user can write to.");
    EXPECT_FALSE(fs::exists(folder_ / "tools/calls")) << link;
    EXPECT_TRUE(fs::is_empty(elsewhere)) << link;
    EXPECT_TRUE(link || fs::is_empty(amo));
  }
  fs::remove_all(amo);
  ccl_recompile_kind = recompile_code;
  ccl_recompile_private = 1;
  EXPECT_EQ(ccl_recompile(), 0);
  EXPECT_EQ(fs::status(amo).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
