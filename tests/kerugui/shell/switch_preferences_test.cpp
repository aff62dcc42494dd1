// The output log's file name: where a requested name puts the log.

#include <gtest/gtest.h>

#include "shell/switch_preferences.h"

namespace {

TEST(LogFilePath, RelativeNamesGoToThePrivateFolderAbsoluteOnesStay) {
  struct row {
    const char* name;
    const char* path;
  };
  const row rows[] = {
      {"kelog.txt", "/home/u/private/kelog.txt"},
      {"/var/log/keru.txt", "/var/log/keru.txt"},
      {"logs/today.txt", "/home/u/private/logs/today.txt"},
      {"", ""},
  };
  for (const row& r : rows) EXPECT_EQ(make_log_file_path(r.name, "/home/u/private"), r.path) << r.name;
}

}  // namespace
