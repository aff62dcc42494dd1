// A save killed at any moment (a crash, a power cut, a kill from outside) leaves the old file
// or the new one, whole: never a file cut short, never a mixture. What the killed saves left
// beside the file goes with the next save.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "lens_files_fixture.h"
#include "lensfiles/lens_writer.h"

namespace {

using kill_during_save = lens_files_test;

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST_F(kill_during_save, AKilledSaveLeavesTheOldFileOrTheNewOneWhole) {
  // A lens of many surfaces, so that one save takes long enough to be hit in the middle.
  std::vector<std::string> lines = {"LEN NEW \"many\""};
  for (int s = 1; s <= 100; ++s)
    for (const std::string& row : {std::string("NXT"), "RD " + std::to_string(20 + s) + ".125",
                                   std::string("TH 1.0625"), std::string("GLA N-BK7")})
      lines.push_back(row);
  lines.push_back("NXT");
  lines.push_back("END");
  type(lines);
  // The two files the child writes in turn: the same lens, with and without a comment row.
  const std::string old_text = lens_file_text(nullptr);
  const std::string new_text = lens_file_text("the new one");
  ASSERT_NE(old_text, new_text);
  const std::string path = folder_ + "/victim.len";

  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < 10; ++k) ASSERT_EQ(write_lens_to_path(path, k % 2 ? "the new one" : nullptr), 0);
  const auto save_time = (std::chrono::steady_clock::now() - start) / 10;

  std::mt19937 random(59);
  std::uniform_int_distribution<long> moment(
      0, 3 * std::chrono::duration_cast<std::chrono::microseconds>(save_time).count() + 50);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(write_lens_to_path(path, nullptr), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int k = 1;; ++k) write_lens_to_path(path, k % 2 ? "the new one" : nullptr);
    }
    usleep(static_cast<useconds_t>(moment(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string found = file_bytes(path);
    EXPECT_TRUE(found == old_text || found == new_text) << found.size() << " bytes of " << old_text.size();
  }
  ASSERT_EQ(write_lens_to_path(path, nullptr), 0);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    if (entry.path().filename().string().rfind(".victim.len.keru-save-", 0) == 0) left.push_back(entry.path().string());
  EXPECT_TRUE(left.empty()) << left.size() << " temporary files left, the first " << left.front();
}

}  // namespace
