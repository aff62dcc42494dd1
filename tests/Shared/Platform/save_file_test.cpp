#include "Platform/SaveFile.h"
#include "Platform/Profile.h"
#include "Platform/RegularFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <cstdio>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::FileSave;
using platform::save_file;

namespace {

class SaveFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(testing::TempDir()) /
              ("save_file_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  static std::string contents(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static void write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

  // Every entry of the folder: a save leaves no temporary file behind, whole or failed.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

TEST_F(SaveFileTest, ReplacesTheTargetOfALinkAndKeepsTheLink) {
  write(path("lens.len"), "old");
  fs::create_symlink("lens.len", path("link.len"));
  fs::create_symlink("link.len", path("chain.len"));
  ASSERT_TRUE(save_file(path("chain.len"), "new"));
  EXPECT_TRUE(fs::is_symlink(path("chain.len")));
  EXPECT_TRUE(fs::is_symlink(path("link.len")));
  EXPECT_EQ(contents(path("lens.len")), "new");
  EXPECT_EQ(entries(), (std::vector<std::string>{"chain.len", "lens.len", "link.len"}));
}

TEST_F(SaveFileTest, ALinkToAFileNotYetMadeMakesTheTarget) {
  fs::create_directories(folder_ / "sub");
  fs::create_symlink("sub/made.len", path("link.len"));
  ASSERT_TRUE(save_file(path("link.len"), "text"));
  EXPECT_TRUE(fs::is_symlink(path("link.len")));
  EXPECT_EQ(contents(path("sub/made.len")), "text");
}

TEST_F(SaveFileTest, KeepsTheModeOfTheFileItReplaces) {
  const mode_t modes[] = {0600, 0640, 0755};
  for (mode_t mode : modes) {
    SCOPED_TRACE(mode);
    write(path("kept.cdb"), "old");
    ASSERT_EQ(chmod(path("kept.cdb").c_str(), mode), 0);
    ASSERT_TRUE(save_file(path("kept.cdb"), "new"));
    struct stat st {};
    ASSERT_EQ(stat(path("kept.cdb").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

TEST_F(SaveFileTest, ANewFileGetsTheUsualMode) {
  const mode_t mask = umask(022);
  const bool saved = save_file(path("fresh.len"), "x");
  umask(mask);
  ASSERT_TRUE(saved);
  struct stat st {};
  ASSERT_EQ(stat(path("fresh.len").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(SaveFileTest, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  write(path("lens.len"), "old");
  {
    FileSave save(path("lens.len"));
    ASSERT_NE(save.stream(), nullptr);
    std::fputs("half a lens", save.stream());
    // Dropped without a commit, as when the writer gives up half way.
  }
  EXPECT_EQ(contents(path("lens.len")), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"lens.len"});
}

// Temporary files that killed saves left beside a file go with its next save: only names of
// its own pattern (another file's and look-alikes stay), and only files no running save holds.
TEST_F(SaveFileTest, ASaveRemovesTheTemporaryFilesOfEarlierSavesThatWereKilled) {
  const std::vector<std::string> planted = {".lens.len.keru-save-a1B2c3",  ".lens.len.keru-save-ZZZZZZ",
                                            ".other.len.keru-save-a1B2c3", ".lens.len.keru-save-a1B2c",
                                            ".lens.len.keru-save-a1B2c3~", "lens.len.keru-save-a1B2c3"};
  for (const std::string& name : planted) write(path(name), "left over");
  write(path("lens.len"), "old");
  ASSERT_TRUE(save_file(path("lens.len"), "new"));
  EXPECT_EQ(contents(path("lens.len")), "new");
  EXPECT_EQ(entries(),
            (std::vector<std::string>{".lens.len.keru-save-a1B2c", ".lens.len.keru-save-a1B2c3~",
                                      ".other.len.keru-save-a1B2c3", "lens.len", "lens.len.keru-save-a1B2c3"}));
}

// A name as long as the system allows leaves no room for the temporary file's own marks:
// the save still replaces the file whole and leaves nothing beside it.
TEST_F(SaveFileTest, AFileWithTheLongestNameIsSavedWhole) {
  const std::string name(NAME_MAX, 'n');
  write(path(name), "old");
  ASSERT_TRUE(save_file(path(name), "new"));
  EXPECT_EQ(contents(path(name)), "new");
  EXPECT_EQ(entries(), std::vector<std::string>{name});
}

// A save of another process is running (it has made its temporary file and waits): a save of
// the same file meanwhile leaves that file alone. Killed with SIGKILL in the middle of its
// save, the other process leaves the file behind, and the next save removes it.
TEST_F(SaveFileTest, ASaveRunningElsewhereKeepsItsTemporaryFileUntilItIsKilled) {
  write(path("lens.len"), "old");
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    FileSave save(path("lens.len"));
    std::fputs("half of a lens", save.stream());
    std::fflush(save.stream());
    char c = 1;
    (void)!::write(ready[1], &c, 1);
    (void)!::read(go[0], &c, 1);  // waits for good: it is killed here
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  const auto temporaries = [this] {
    std::vector<std::string> names = entries();
    names.erase(std::remove(names.begin(), names.end(), "lens.len"), names.end());
    return names;
  };
  const std::vector<std::string> running = temporaries();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(contents(path(running[0])), "half of a lens");

  ASSERT_TRUE(save_file(path("lens.len"), "saved meanwhile"));
  EXPECT_EQ(temporaries(), running);

  ASSERT_EQ(kill(writer, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(temporaries(), running);

  ASSERT_TRUE(save_file(path("lens.len"), "after the kill"));
  EXPECT_TRUE(temporaries().empty());
  EXPECT_EQ(contents(path("lens.len")), "after the kill");
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

TEST_F(SaveFileTest, RefusesWhatItCannotReplace) {
  fs::create_directories(folder_ / "folder.len");
  ASSERT_EQ(mkfifo(path("pipe.len").c_str(), 0600), 0);
  fs::create_symlink("a.len", path("b.len"));
  fs::create_symlink("b.len", path("a.len"));
  // No write bit for anyone is read-only for whoever saves: the tests may run as root.
  for (const auto& [name, mode] : {std::pair{"shut.len", 0444}, std::pair{"run.len", 0555}, std::pair{"own.len", 0400}}) {
    write(path(name), "old");
    ASSERT_EQ(chmod(path(name).c_str(), mode), 0);
  }
  const struct {
    std::string name;
    int error;
  } cases[] = {
      {"folder.len", EISDIR}, {"pipe.len", EINVAL}, {"a.len", ELOOP}, {"missing/x.len", ENOENT}, {"", EISDIR},
      {"shut.len", EACCES},   {"run.len", EACCES}, {"own.len", EACCES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errno = 0;
    EXPECT_FALSE(save_file(c.name.empty() ? "" : path(c.name), "text"));
    EXPECT_EQ(errno, c.error);
  }
  EXPECT_TRUE(fs::is_directory(folder_ / "folder.len"));
  for (const char* name : {"shut.len", "run.len", "own.len"}) EXPECT_EQ(contents(path(name)), "old") << name;
  EXPECT_EQ(entries(), (std::vector<std::string>{"a.len", "b.len", "folder.len", "own.len", "pipe.len", "run.len",
                                                 "shut.len"}));
}

// A procedure's file opened to write is held to the rule a save keeps: no write bit for
// anyone is read-only, for root too; reading it stays open to all.
TEST_F(SaveFileTest, AFileWithNoWriteBitIsOpenedOnlyToRead) {
  write(path("shut.txt"), "old");
  ASSERT_EQ(chmod(path("shut.txt").c_str(), 0444), 0);
  const struct {
    const char* mode;
    bool opened;
  } cases[] = {{"r", true}, {"r+", false}, {"w", false}, {"w+", false}, {"a", false}, {"ab", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    platform::ReadRefusal refusal = platform::ReadRefusal::none;
    errno = 0;
    std::FILE* file = platform::open_regular_file(path("shut.txt"), &refusal, c.mode);
    EXPECT_EQ(file != nullptr, c.opened);
    if (file) std::fclose(file);
    else EXPECT_EQ(errno, EACCES);
  }
  EXPECT_EQ(contents(path("shut.txt")), "old");
}

TEST_F(SaveFileTest, ProfileWritesGoThroughTheSameSave) {
  write(path("real.ini"), "[Program]\nA=1\n");
  ASSERT_EQ(chmod(path("real.ini").c_str(), 0600), 0);
  fs::create_symlink("real.ini", path("keru.ini"));
  ASSERT_TRUE(platform::write_profile_strings(path("keru.ini"), {{"Program", "A", "2"}, {"Lens", "B", "3"}}));
  EXPECT_TRUE(fs::is_symlink(path("keru.ini")));
  EXPECT_EQ(contents(path("real.ini")), "[Program]\nA=2\n[Lens]\nB=3\n");
  struct stat st {};
  ASSERT_EQ(stat(path("real.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_FALSE(platform::write_profile_strings(path("missing/keru.ini"), {{"Program", "A", "2"}}));
}

}  // namespace

// A log that the disk cannot take: the size limit stands in for a full disk (the signal it
// sends is ignored, as a write then fails with an error instead). Started afresh, the old log
// stays until a line has replaced it; appending, a line that does not fit goes whole, and
// nothing after it is written.
class FileAppendTest : public SaveFileTest {
 protected:
  void limit(rlim_t bytes) {
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit_), 0);
    saved_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit l{bytes, saved_limit_.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &l), 0);
    limited_ = true;
  }
  void TearDown() override {
    if (limited_) {
      setrlimit(RLIMIT_FSIZE, &saved_limit_);
      std::signal(SIGXFSZ, saved_signal_);
    }
    SaveFileTest::TearDown();
  }
  rlimit saved_limit_{};
  void (*saved_signal_)(int) = SIG_DFL;
  bool limited_ = false;
};

TEST_F(FileAppendTest, PiecesGoWholeOrNotAtAll) {
  write(path("old.log"), "the last run's log\n");
  write(path("grown.log"), "12345\n");
  limit(16);
  {
    platform::FileAppend log(path("old.log"), true);
    EXPECT_FALSE(log.append("a line longer than the limit lets through\n"));
    EXPECT_EQ(log.error(), EFBIG);
    EXPECT_FALSE(log.append("short\n")) << "a log that failed stays failed";
  }
  EXPECT_EQ(contents(path("old.log")), "the last run's log\n");
  {
    platform::FileAppend log(path("grown.log"), false);
    EXPECT_TRUE(log.append("678\n"));
    EXPECT_FALSE(log.append("abcdefghij\n"));
    EXPECT_EQ(log.error(), EFBIG);
  }
  EXPECT_EQ(contents(path("grown.log")), "12345\n678\n");
  {
    platform::FileAppend log(path("new.log"), true);
    EXPECT_TRUE(log.append("first\n"));
    EXPECT_TRUE(log.append("second\n"));
  }
  EXPECT_EQ(contents(path("new.log")), "first\nsecond\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{"grown.log", "new.log", "old.log"}));
}

// A link another user planted in a folder that others may write into names a file of the
// user's: no save, no log started afresh and no log appended to follows it, whichever way
// the folder is open (sticky for everybody as /tmp, or open to everybody without the sticky
// bit, or to the group); a link of the user's own there, and any link in a folder only its
// owner writes, is followed. Planting a link as another user needs root (lchown).
TEST_F(SaveFileTest, NoWriteFollowsALinkAnotherUserPlantedInAnOpenFolder) {
  const uid_t other = geteuid() == 65534 ? 65533 : 65534;
  const struct {
    const char* what;
    mode_t folder_mode;
    bool planted_by_other;
    bool followed;
  } cases[] = {
      {"sticky, open to all, another's link", 01777, true, false},
      {"open to all, another's link", 0777, true, false},
      {"open to the group, another's link", 0770, true, false},
      {"sticky, open to all, the user's link", 01777, false, true},
      {"the user's alone, another's link", 0755, true, true},
  };
  const std::function<bool(const std::string&)> writers[] = {
      [](const std::string& p) { return save_file(p, "written"); },
      [](const std::string& p) { return platform::FileAppend(p, true).append("written"); },
      [](const std::string& p) { return platform::FileAppend(p, false).append("written"); },
  };
  const fs::path victim = folder_ / "victim.len";
  const fs::path open = folder_ / "open";
  for (const auto& c : cases) {
    for (std::size_t w = 0; w < std::size(writers); ++w) {
      SCOPED_TRACE(std::string(c.what) + ", writer " + std::to_string(w));
      fs::remove_all(open);
      fs::create_directories(open);
      write(victim.string(), "the user's");
      const fs::path link = open / "planted.len";
      fs::create_symlink(victim, link);
      if (c.planted_by_other && lchown(link.c_str(), other, other) != 0) GTEST_SKIP() << "lchown needs root";
      ASSERT_EQ(chmod(open.c_str(), c.folder_mode), 0);
      errno = 0;
      const bool written = writers[w](link.string());
      EXPECT_EQ(written, c.followed);
      EXPECT_TRUE(fs::is_symlink(link));
      if (c.followed) {
        EXPECT_NE(contents(victim.string()), "the user's");
      } else {
        EXPECT_EQ(contents(victim.string()), "the user's");
        EXPECT_EQ(std::vector<std::string>{"planted.len"}, [&] {
          std::vector<std::string> names;
          for (const auto& e : fs::directory_iterator(open)) names.push_back(e.path().filename().string());
          return names;
        }());
      }
    }
  }
}
