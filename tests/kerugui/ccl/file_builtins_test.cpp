// File slots and formatted reading from typed lines, on files in the test's own folder.
#include "general_builtins_fixture.h"

namespace {

// Drives the file built-ins as typed command lines that assign their result to result_int, then
// reads that variable back. The line itself must compile and run with status 0 even when a
// built-in refuses, so slot numbers, counts and negative codes all arrive as values. The tests
// pass the slot number from an open into the later calls, and the file position carries over from
// one call to the next. Files are written and looked up in the fixture's private folder, which is
// removed after each test.
class file_builtins : public general_builtins {
 protected:
  // Opens a file of the test folder and gives its slot number.
  int open(const std::string& name, const std::string& mode) {
    // Path and mode are pasted between the quotes of the typed line, so neither may contain a
    // quote. A refused open comes back as its negative code and is left to the caller to check.
    EXPECT_EQ(run("result_int = fopen(\"" + file_path(name) + "\", \"" + mode + "\")"), 0);
    return result_int();
  }
  int call(const std::string& expression) {
    EXPECT_EQ(run("result_int = " + expression), 0) << expression;
    return result_int();
  }
};

TEST_F(file_builtins, SlotsOpenUpToEightAndRefuseOtherModes) {
  write_file("a.txt", "abc\n");
  // The same file may be open in several slots at once; numbering starts at 1.
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(open("a.txt", "r"), k);
  // All eight slots are taken, so a ninth open fails with the same code as a bad mode.
  EXPECT_EQ(open("a.txt", "r"), -146);
  EXPECT_EQ(call("fclose(3)"), 0);
  EXPECT_EQ(call("fclose(3)"), -149);
  // Slot 3 is the only free one, so the new file must land there.
  EXPECT_EQ(open("a.txt", "rb"), 3);
  // Emptied first, so that the refusals below come from the mode or the missing file and not from
  // a full table.
  for (int k = 1; k <= 8; ++k) call("fclose(" + std::to_string(k) + ")");
  for (const char* mode : {"rw", "x", "r+b+", "rq", "", "rbbbbbbbb"}) EXPECT_EQ(open("a.txt", mode), -146) << mode;
  EXPECT_EQ(open("missing.txt", "r"), -146);
  EXPECT_EQ(call("fclose(9)"), -149);
}

TEST_F(file_builtins, BinaryTransfersOfWholeVariablesAndCounts) {
  double* m = doubles("matrix_3x2");
  for (int k = 0; k < 6; ++k) m[k] = k + 0.5;
  const int out = open("m.bin", "wb");
  EXPECT_EQ(call("fwrite(" + std::to_string(out) + ", &matrix_3x2)"), 6);
  EXPECT_EQ(call("fwrite(" + std::to_string(out) + ", &matrix_3x2, 2)"), 2);
  // The matrix has 3 x 2 = 6 elements, so a count of 7 is refused as a whole.
  EXPECT_EQ(call("fwrite(" + std::to_string(out) + ", &matrix_3x2, 7)"), -177);
  call("fclose(" + std::to_string(out) + ")");
  // 6 + 2 doubles of 8 bytes make 64, which also shows that the refused write left nothing behind.
  EXPECT_EQ(std::filesystem::file_size(file_path("m.bin")), 64u);

  const int in = open("m.bin", "r");
  // Cleared so that the values checked next can only come from the file; m[5] must stay 0 after a
  // read of five.
  for (int k = 0; k < 6; ++k) m[k] = 0.0;
  EXPECT_EQ(call("fread(" + std::to_string(in) + ", &matrix_3x2, 5)"), 5);
  EXPECT_EQ(m[4], 4.5);
  EXPECT_EQ(m[5], 0.0);
  // Reading goes on at the sixth double, 5.5.
  EXPECT_EQ(call("fread(" + std::to_string(in) + ", &result_double)"), 1);
  EXPECT_EQ(result_double(), 5.5);
  // Six of the eight doubles are consumed, so a whole-matrix read gives the short count 2, and the
  // next one 0 at the end of the file.
  EXPECT_EQ(call("fread(" + std::to_string(in) + ", &matrix_3x2)"), 2);
  EXPECT_EQ(call("fread(" + std::to_string(in) + ", &matrix_3x2)"), 0);
  EXPECT_EQ(call("fread(" + std::to_string(in) + ", &matrix_3x2, 13)"), -177);
  EXPECT_EQ(call("ftell(" + std::to_string(in) + ")"), 64);
  // Byte 8 from the start is the second double, 1.5.
  EXPECT_EQ(call("fseek(" + std::to_string(in) + ", 8, 0)"), 0);
  EXPECT_EQ(call("fread(" + std::to_string(in) + ", &result_double)"), 1);
  EXPECT_EQ(result_double(), 1.5);
  // Origins run from 0 to 2, as in C.
  EXPECT_EQ(call("fseek(" + std::to_string(in) + ", 0, 3)"), -148);
  EXPECT_EQ(call("fread(8, &result_double)"), -176);
}

TEST_F(file_builtins, LinesInTextAndBinaryMode) {
  write_file("lines.txt", "abc\r\nxy\n");
  const std::string text_slot = std::to_string(open("lines.txt", "rt"));
  // The count is the line's length without its end; in text mode the carriage return is dropped
  // too.
  EXPECT_EQ(call("fgets(" + text_slot + ", &work_text)"), 3);
  EXPECT_STREQ(text("work_text"), "abc");
  EXPECT_EQ(call("fgets(" + text_slot + ", &work_text)"), 2);
  // The end of the file gives -1 and also empties the text, so no earlier line lingers in it.
  EXPECT_EQ(call("fgets(" + text_slot + ", &work_text)"), -1);
  EXPECT_STREQ(text("work_text"), "");

  // Mode r decided by a binary read stays binary: the carriage return is the line's.
  const std::string slot = std::to_string(open("lines.txt", "r"));
  EXPECT_EQ(call("fread(" + slot + ", &result_int, 1)"), 1);  // 4 bytes: "abc\r"
  EXPECT_EQ(call("fseek(" + slot + ", 0, 0)"), 0);
  // A format of plain text alone converts nothing and returns 0, but it moves past "abc", leaving
  // "\r" as the rest of the line.
  EXPECT_EQ(call("fscanf(" + slot + ", \"abc\")"), 0);
  EXPECT_EQ(call("fgets(" + slot + ", &work_text)"), 1);
  EXPECT_STREQ(text("work_text"), "\r");
  // A line longer than the text is read in pieces that fit it.
  write_file("long.txt", "0123456789AB\n");
  const std::string long_slot = std::to_string(open("long.txt", "r"));
  EXPECT_EQ(call("fgets(" + long_slot + ", &short_text)"), 9);
  EXPECT_STREQ(text("short_text"), "012345678");
}

TEST_F(file_builtins, FormattedReadingByTheFormatsGrammar) {
  // Expected is the number of fields stored or a negative code. A failed field makes the whole
  // call negative: "12;3.5" gives -183, not a count of 1. 99999999999 fails because it does not
  // fit 32 bits.
  const struct {
    const char* input;
    const char* format;
    const char* variables;
    int expected;
  } cases[] = {
      {"  12,3.5", "%d,%f", "&result_int, &result_double", 2},
      {"12;3.5", "%d,%f", "&result_int, &result_double", -183},
      {"3.5", "%lf", "&result_double", -181},
      {"3", "%lf", "&result_int", -182},
      {"3.5", "%f", "&result_int", -181},
      {"0x10", "%d", "&result_int", 1},
      {"10", "%x", "&result_int", 1},
      {"1e4", "%f", "&result_double", 1},
      {"1e1234", "%f", "&result_double", -183},
      {"12abc", "%d", "&result_int", -183},
      {"99999999999", "%d", "&result_int", -183},
      {"", "%d", "&result_int", -183},
      {"5", "%*d", "&result_int", -182},
      {"5", "%.2d", "&result_int", -182},
      {"5", "%300d", "&result_int", -182},
      {"%50", "%%%d", "&result_int", 1},
      {"50%", "%d%%", "&result_int", -183},  // the field runs to the blank: 50%
      {"50 %%", "%d %%", "&result_int", 1},  // no variable left: each % is plain text
      {"hello world", "%s", "&short_text", 1},
      {"abcdefghijk", "%s", "&short_text", -181},
  };
  for (const auto& c : cases) {
    write_file("in.txt", c.input);
    const std::string slot = std::to_string(open("in.txt", "r"));
    // Where &result_int is the target, the returned count is assigned over the value read, so this
    // table checks counts and codes only.
    EXPECT_EQ(call(std::string("fscanf(") + slot + ", \"" + c.format + "\", " + c.variables + ")"), c.expected)
        << c.input << " with " << c.format;
    // There are more cases than the eight slots, so each one must give its slot back.
    call("fclose(" + slot + ")");
  }
  write_file("in.txt", "  12,3.5\n0x10 10\n  q");
  const std::string slot = std::to_string(open("in.txt", "r"));
  // A second integer variable keeps the value read apart from the count, which goes to result_int.
  const std::int32_t& stored = ints("result_int_2")[0];
  EXPECT_EQ(call("fscanf(" + slot + ", \"%d,%f\", &result_int_2, &result_double)"), 2);
  EXPECT_EQ(stored, 12);
  EXPECT_EQ(result_double(), 3.5);
  // %d accepts the 0x prefix, so 0x10 is 16; the %x below reads a plain 10 as 16 too.
  EXPECT_EQ(call("fscanf(" + slot + ", \"%d \", &result_int_2)"), 1);
  EXPECT_EQ(stored, 16);
  EXPECT_EQ(call("fscanf(" + slot + ", \"%x\", &result_int_2)"), 1);
  EXPECT_EQ(stored, 16);
  // Unlike C's %c, this one skips the line end and the blanks before q, and it stores the
  // character code in an integer.
  EXPECT_EQ(call("fscanf(" + slot + ", \"%c\", &result_int_2)"), 1);
  EXPECT_EQ(stored, 'q');
  EXPECT_EQ(call("fscanf(" + slot + ", \"%d\", &result_int_2)"), -183);
  // Slot 7 is not open; fscanf reports that with its own code, where fread gives -176 and fclose
  // -149.
  EXPECT_EQ(call("fscanf(7, \"%d\", &result_int)"), -180);
}

TEST_F(file_builtins, RemoveAndRename) {
  write_file("old.txt", "x");
  EXPECT_EQ(call("file_rename(\"" + file_path("old.txt") + "\", \"" + file_path("new.txt") + "\")"), 0);
  EXPECT_TRUE(std::filesystem::exists(file_path("new.txt")));
  EXPECT_EQ(call("file_remove(\"" + file_path("new.txt") + "\")"), 0);
  // The file is gone by now, so this removal and the rename after it must both fail, each with its
  // own code.
  EXPECT_EQ(call("file_remove(\"" + file_path("new.txt") + "\")"), -214);
  EXPECT_EQ(call("file_rename(\"" + file_path("new.txt") + "\", \"" + file_path("x.txt") + "\")"), -215);
}

}  // namespace
