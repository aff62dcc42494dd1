// The reader: headers and versions, files that are no lens, lines that fail, and what a
// read that stops leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "../recording_sink.h"
#include "lens_files_fixture.h"
#include "lensfiles/lens_channel.h"
#include "lensfiles/lens_reader.h"
#include "lensentry/row_check.h"
#include "ccl/call_machinery.h"
#include "ccl/definitions.h"

namespace {

using reader = lens_files_test;

const std::vector<std::string> two_lens = {"LEN NEW \"two\"", "NXT",   "GLA N-BK7", "RD 40", "TH 4", "NXT",
                                           "RD -40",          "TH 50", "NXT",       "END"};

TEST_F(reader, HeaderGivesTheVersionAndItsSyntax) {
  const struct {
    const char* header;
    const char* version;
    int old;
  } cases[] = {
      {"KERU 5.1 1 0 0", "3.00", 1},            // a bare header never names the version
      {"// KERU 6.0.0.0 1 0 0", "6.0.0.0", 0},  // 6 is above 5.2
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
  const std::string header = "// KERU 22.2.0.5 0 0 0\n";
  const std::string whole = "LEN NEW \"x\" 0 3\nNXT\nRD 7.5\nTH 2.0\nNXT\nRD -40.0\nNXT\nEND  3\n";
  std::string many_surfaces;
  for (int s = 0; s < 400; ++s) many_surfaces += "NXT\n";
  const struct {
    const char* name;
    std::string text;
    int message;
  } cases[] = {
      {"not a lens", "hello\nLEN NEW \"x\" 0 2\nEND\n", -3780},
      {"too many surfaces", header + "LEN NEW \"x\" 0 99999\nEND\n", -474},
      // A second LEN NEW row is a second lens, whatever it counts.
      {"a second lens after rows ran", header + "LEN NEW \"x\" 0 3\nNXT\nRD 7\nLEN NEW \"y\" 0 99999\n", -3770},
      // Rows are data: another command after a ';', or a call in an argument, runs nothing.
      {"a command after a semicolon",
       header + "LEN NEW \"x\" 0 2\nNXT\nTH 5; file_delete lens current . \"v\"\nNXT\nEND  2\n", -3762},
      {"a call in an argument", header + "LEN NEW \"x\" 0 2\nNXT\nRD file_remove(\"v\")\nNXT\nEND  2\n", -3762},
      {"a command of no lens row", header + "LEN NEW \"x\" 0 2\nNXT\nquit\nNXT\nEND  2\n", -3762},
      // A row runs as the text before a NUL: this one would be read as RD 4. The refusal
      // names the line and the NUL.
      {"a NUL inside a row", header + "LEN NEW \"x\" 0 2\nNXT\nRD 4" + std::string(1, '\0') + "0\nNXT\nEND  2\n",
       -3768},
      {"a line of NULs", header + "LEN NEW \"x\" 0 2\nNXT\n" + std::string(3, '\0') + "\nNXT\nEND  2\n", -3768},
      {"a line longer than any row", header + "LEN NEW \"x\" 0 2\nRD " + std::string(300, '1') + "\nNXT\nNXT\nEND  2\n",
       -3761},
      // No row the compiler can read: its rows would run into the lens before it.
      {"an unclosed title quote", header + "LEN NEW \"x 0 3\nNXT\nRD 7.5\nNXT\nNXT\nEND  3\n", -3768},
      // More surfaces than the lens holds: refused whole, with a count or without one.
      {"too many surfaces without a count", header + "LEN NEW \"x\"\n" + many_surfaces + "END\n", -474},
      // Rows of a surface after the lens's END row: an extra surface, a radius, a glass.
      {"a surface after END", header + whole + "NXT\nRD 5.0\n", -3781},
      {"a radius after END", header + whole + "RD 5.0\n", -3781},
      {"a note after END", header + whole + "NOT \"after\"\n", -3781},
      // Cut short by a full disk or a bad copy.
      {"cut inside a row", header + whole.substr(0, whole.find("RD -40.0") + 5), -3764},
      {"cut at a row's end", header + whole.substr(0, whole.find("NXT\nEND")), -3764},
      // Without the optimizer, which this fixture leaves out, the VAR NEW row fails first.
      {"cut inside a block", header + whole + "VAR NEW\nV 1 1 0 CV\n", -3768},
      {"a surface count below 0", header + "LEN NEW \"x\" 0 -1\nNXT\nNXT\nEND  2\n", -3766},
      {"fewer surfaces than announced", header + "LEN NEW \"x\" 0 5\nNXT\nNXT\nNXT\nEND  5\n", -3766},
      // END 1 names an image surface below a new lens's two only where the rows stop there.
      {"more surfaces than an END 1 announces", header + "LEN NEW \"x\" 0 1\nNXT\nNXT\nEND  1\n", -3766},
      {"empty", "", -3765},
      // Sums that count blocks after the lens (conditions, operands) the file does not hold.
      {"no operand block", "// KERU 22.2.0.5 1 7 0\n" + whole, -3782},
      {"no conditions", "// KERU 22.2.0.5 1 0 7\n" + whole, -3782},
      // Sums of a program's file that do not match, and a last row without its line end.
      {"cut inside the last row", "// KERU 22.2.0.5 1 0 0\n" + whole.substr(0, whole.size() - 3), -3783},
      {"header only", header, -3765},
      {"carriage returns only", "\r\n\r\n\r\n", -3780},
      {"a blank line after the header only", header + "\r\n", -3765},
  };
  for (const auto& c : cases) {
    recorded_output.clear();
    EXPECT_EQ(read_path(write_file("bad.len", c.text)), -9998) << c.name;
    EXPECT_TRUE(reported("formatted", c.message)) << c.name << recorded_output;
    EXPECT_EQ(lens_text(), before) << c.name;
    EXPECT_STREQ(pref_string(pref_lens_file), "/somewhere/two.len") << c.name;
  }
}

// A row that fails refuses the file with its line and why, wherever it stands: the lens as
// it was stays, whatever came before the row.
TEST_F(reader, FailingRowsRefuseTheFile) {
  type(two_lens);
  const std::string before = lens_text();
  const struct {
    const char* name;
    std::string text;
    int message;
  } cases[] = {
      {"a value the compiler cannot read", "LEN NEW \"x\" 0 2\nNXT\nRD fifty\nTH 3\nNXT\nEND  2\n", -3768},
      {"a row without its value", "LEN NEW \"x\" 0 2\nNXT\nTH 3\nTH\nNXT\nEND  2\n", -3769},
      {"a failing row in a block", "LEN NEW \"x\" 0 2\nNXT\nNXT\nEND  2\nVAR NEW\nzz 1\nEND\n", -3768},
  };
  for (const auto& c : cases) {
    recorded_output.clear();
    EXPECT_EQ(read_path(write_file("partly.len", "// KERU 22.2.0.5 0 0 0\n" + c.text)), -9998) << c.name;
    EXPECT_TRUE(reported("formatted", c.message)) << c.name << recorded_output;
    EXPECT_EQ(lens_text(), before) << c.name;
  }
}

// A failing row inside the open command gives back the nesting it took: after a file of
// failing rows the next one reads.
TEST_F(reader, ARefusedFileLeavesTheNextOneReadable) {
  std::string text = "// KERU 22.2.0.5 0 0 0\nLEN NEW \"full\"\nNXT\n";
  for (int s = 0; s < pref_int(pref_max_surfaces) + 130; ++s) text += "TH 1; TH\n";
  text += "TH 7.25\nNXT\nEND\n";
  write_file("full.len", text);
  write_file("good.len", "// KERU 22.2.0.5 0 0 0\nLEN NEW \"good\"\nNXT\nTH 7.25\nNXT\nEND\n");
  for (int k = 0; k < 130; ++k) EXPECT_NE(run("open lens current . full.len no"), 0);
  recorded_output.clear();
  EXPECT_EQ(run("open lens current . good.len no"), 0) << recorded_output;
  EXPECT_EQ(surface(1).TH, 7.25);
}

// Hand-edited files are legitimate: sums that differ from the rows only get a warning; a
// file written without sums (all zero) gets none.
TEST_F(reader, HeaderSumsThatDifferOnlyWarn) {
  type(two_lens);
  const std::string written = lens_text();
  const std::string rows = written.substr(written.find('\n') + 1);
  const struct {
    const char* name;
    std::string text;
    bool warned;
  } cases[] = {
      {"as written", written, false},
      {"edited", "// KERU 22.2.0.5 1 0 0\n" + rows, true},
      {"without sums", "// KERU 22.2.0.5 0 0 0\n" + rows, false},
  };
  for (const auto& c : cases) {
    recorded_output.clear();
    EXPECT_EQ(read_path(write_file("sums.len", c.text)), 0) << c.name;
    EXPECT_EQ(reported("box", -3767), c.warned) << c.name << recorded_output;
    EXPECT_EQ(lens_text(), written) << c.name;
  }
}

TEST_F(reader, CommentAfterTheHeaderIsHandedBack) {
  std::string comment = "untouched";
  ASSERT_EQ(
      open_lens_input(write_file("c.len", "// KERU 22.2.0.5 0 0 0\n// /home/a/lens.len\nLEN NEW \"c\" 0 2\nEND\n")), 0);
  EXPECT_EQ(read_lens_file(&comment), 0);
  EXPECT_EQ(comment, "/home/a/lens.len");
}

TEST_F(reader, OnlyRegularFilesAreRead) {
  const std::string fifo = folder_ + "/fifo.len";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = folder_ + "/zero.len";
  ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
  for (const std::string& path : {fifo, zero, folder_}) {
    recorded_output.clear();
    EXPECT_EQ(open_lens_input(path), -9998) << path;
    EXPECT_TRUE(reported("formatted", -3760)) << path << recorded_output;
  }
}

}  // namespace

namespace {

// What the fuzz target watches, on its seeds: a read runs lens rows only, whatever the file
// holds (the hostile seed included).
std::vector<int> watched_calls;

TEST_F(reader, ReadsOfTheFuzzSeedsRunLensRowsOnly) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KERU_SOURCE_DIR "/fuzz/corpus/lens_file")) {
    SCOPED_TRACE(entry.path().filename().string());
    ASSERT_EQ(open_lens_input(entry.path().string()), 0);
    watched_calls.clear();
    ccl_call_observer = [](int id) { watched_calls.push_back(id); };
    read_lens_file();
    ccl_call_observer = nullptr;
    for (const int id : watched_calls) EXPECT_TRUE(!(id & ccl_function_id) && lens_row_command(id)) << id;
    ++files;
  }
  EXPECT_GE(files, 10);
}

}  // namespace
