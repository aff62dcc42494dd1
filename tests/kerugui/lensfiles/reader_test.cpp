// The reader: headers and versions, files that are no lens, lines that fail, and what a
// read that stops leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lens/lens_services.h"
#include "lens_files_fixture.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_reader.h"

namespace {

using reader = lens_files_test;

const std::vector<std::string> two_lens = {"LEN NEW \"two\"", "NXT", "GLA N-BK7", "RD 40", "TH 4", "NXT", "RD -40", "TH 50", "NXT", "END"};

TEST_F(reader, HeaderGivesTheVersionAndItsSyntax) {
  const struct {
    const char* header;
    const char* version;
    int old;
  } cases[] = {
      {"KERU 5.1 1 2 3", "3.00", 1},           // a bare header never names the version
      {"// KERU 6.0.0.0 1 2 3", "6.0.0.0", 0},  // 6 is above 5.2
      {"// KERU 5.2 0 0 0", "5.2", 1},
      {"// KERU 22.2.0.5 0 0 0", "22.2.0.5", 0},
  };
  for (const auto& c : cases) {
    const std::string path = write_file("v.len", std::string(c.header) + "\nLEN NEW \"v\" 0 2\nEND  2\n");
    EXPECT_EQ(read_path(path), 0) << c.header;
    EXPECT_EQ(lens_file_version, c.version) << c.header;
    EXPECT_EQ(old_lens_syntax, c.old) << c.header;
    EXPECT_STREQ(lens_title, "v");
  }
}

TEST_F(reader, AReadThatStopsPutsTheOldLensBackWhole) {
  type(two_lens);
  const std::string before = lens_text();
  set_pref_string(pref_lens_file, "/somewhere/two.len");
  const struct {
    const char* name;
    std::string text;
    int message;
  } cases[] = {
      {"not a lens", "hello\nLEN NEW \"x\" 0 2\nEND\n", -1579},
      {"too many surfaces", "// KERU 22.2.0.5 0 0 0\nLEN NEW \"x\" 0 99999\nEND\n", -474},
      {"too many after rows ran", "// KERU 22.2.0.5 0 0 0\nLEN NEW \"x\" 0 3\nNXT\nRD 7\nLEN NEW \"y\" 0 99999\n", -474},
  };
  for (const auto& c : cases) {
    service_output.clear();
    EXPECT_EQ(read_path(write_file("bad.len", c.text)), -9998) << c.name;
    EXPECT_TRUE(reported("formatted", c.message)) << c.name << service_output;
    EXPECT_EQ(lens_text(), before) << c.name;
    EXPECT_STREQ(pref_string(pref_lens_file), "/somewhere/two.len") << c.name;
  }
}

TEST_F(reader, FailingLinesAreListedAndTheRestIsRead) {
  const std::string text = "// KERU 22.2.0.5 0 0 0\nLEN NEW \"x\" 0 2\nNXT\nRD fifty\nTH 3\nfile_delete_lens\n" +
                           ("RD " + std::string(260, '1')) + "\nNXT\nEND  2\n";
  EXPECT_EQ(read_path(write_file("partly.len", text)), 0);
  EXPECT_EQ(lens_read_failed_lines, 3);
  const std::string out = printed();
  for (const int line : {4, 6, 7}) EXPECT_NE(out.find("Error at line " + std::to_string(line) + ":"), std::string::npos) << out;
  EXPECT_EQ(image_surface, 2);
  EXPECT_EQ(surface(1).TH, 3.0);
  EXPECT_EQ(surface(1).CV, 0.0);
}

TEST_F(reader, CommentAfterTheHeaderIsHandedBack) {
  std::string comment = "untouched";
  ASSERT_EQ(open_lens_input(write_file("c.len", "// KERU 22.2.0.5 0 0 0\n// /home/a/lens.len\nLEN NEW \"c\" 0 2\nEND\n")), 0);
  EXPECT_EQ(read_lens_file(&comment), 0);
  EXPECT_EQ(comment, "/home/a/lens.len");
}

TEST_F(reader, EmptyFileReadsAsNothing) {
  type(two_lens);
  EXPECT_EQ(read_path(write_file("empty.len", "")), 0);
  EXPECT_EQ(image_surface, 3);
}

}  // namespace
