// The output channel: CRC-16 sums over rows ended by a carriage return, the header with
// its fixed-width sums, and line input that takes Windows line ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "lens_files_fixture.h"
#include "lensfiles/lens_channel.h"

namespace {

using channel = lens_files_test;

std::uint16_t crc_of(const std::string& text, std::uint16_t sum = 0) {
  for (const char c : text) sum = crc16_step(sum, static_cast<unsigned char>(c));
  return sum;
}

TEST_F(channel, CrcIsTheXmodemCheckValue) {
  EXPECT_EQ(crc_of("123456789"), 0x31C3);
  // Texts are summed two bytes at a time: every length, odd and even, from any sum.
  const std::string text = "RD -25.4;TH 3\r\xff\x80//";
  for (std::size_t n = 0; n <= text.size(); ++n)
    EXPECT_EQ(crc16_update(0x1d0f, text.substr(0, n)), crc_of(text.substr(0, n), 0x1d0f)) << n;
}

TEST_F(channel, EachRowIsSummedWithACarriageReturnInItsChannel) {
  checksum_channel = sum_opc;
  checksum_only = 1;
  emit_lens_row("RD   25.0");
  emit_lens_row("AST ");
  checksum_only = 0;
  EXPECT_EQ(lens_checksums[2], crc_of("RD   25.0\rAST \r"));
  EXPECT_EQ(lens_checksums[0], 0);
  EXPECT_EQ(lens_checksums[1], 0);
}

TEST_F(channel, ChannelNoneWritesRowsButSumsNothing) {
  ASSERT_EQ(open_lens_output(folder_ + "/x.len"), 0);
  checksum_channel = sum_none;
  emit_lens_row("AIR ");
  EXPECT_EQ(lens_output_text(), "AIR \n");
  EXPECT_EQ(lens_checksums[0] | lens_checksums[1] | lens_checksums[2], 0);
}

TEST_F(channel, HeaderSumsFillFiveCharacters) {
  ASSERT_EQ(open_lens_output(folder_ + "/x.len"), 0);
  write_lens_header();
  const std::string blank = lens_output_text();
  EXPECT_EQ(blank, "// KERU 22.2.0.5     0     0     0\n");
  lens_checksums[0] = 65535;
  lens_checksums[1] = 7;
  lens_checksums[2] = 123;
  write_lens_header();
  const std::string summed = lens_output_text();
  EXPECT_EQ(summed, "// KERU 22.2.0.5 65535     7   123\n");
  EXPECT_EQ(summed.size(), blank.size());
}

TEST_F(channel, LongRowsAreWrittenWholeUpToTheReadersLimit) {
  ASSERT_EQ(open_lens_output(folder_ + "/x.len"), 0);
  checksum_channel = sum_len;
  const std::string row120(120, 'a'), row300(300, 'b');
  emit_lens_row(row120);
  emit_lens_row(row300);
  EXPECT_EQ(lens_output_text(), row120 + "\n" + std::string(254, 'b') + "\n");
}

TEST_F(channel, LinesEndInNewlineOrCarriageReturnNewline) {
  const std::string path = write_file("in.len", "one\r\ntwo\n" + std::string(255, 'x') + "\nlast");
  ASSERT_EQ(open_lens_input(path), 0);
  std::string line;
  bool too_long = false;
  const struct {
    const char* text;
    bool too_long;
  } expected[] = {{"one", false}, {"two", false}, {nullptr, true}, {"last", false}};
  for (const auto& e : expected) {
    ASSERT_TRUE(read_lens_line(line, too_long));
    if (e.text) {
      EXPECT_EQ(line, e.text);
    }
    EXPECT_EQ(too_long, e.too_long);
  }
  EXPECT_FALSE(read_lens_line(line, too_long));
  EXPECT_FALSE(lens_input_failed());
}

// The file is read in blocks: lines that cross a block's end, a line end split between two
// blocks and a line longer than a block come as they stand in the file.
TEST_F(channel, LinesCrossingTheReadBlocksComeWhole) {
  constexpr std::size_t block = 1 << 16;
  const std::string first(block - 5, 'a');  // too long; its "\r\n" ends the block
  const std::string endless(3 * block, 'e');
  const std::string text = first + "\r\n" + "TH 3\n" + endless + "\nRD 25\r\n" + std::string(250, 'x') + "\r\nEND";
  ASSERT_EQ(write_file("blocks.len", text), folder_ + "/blocks.len");
  ASSERT_EQ(open_lens_input(folder_ + "/blocks.len"), 0);
  const struct {
    std::string text;
    bool too_long, ended;
  } expected[] = {{first.substr(0, 256), true, true},
                  {"TH 3", false, true},
                  {endless.substr(0, 256), true, true},
                  {"RD 25", false, true},
                  {std::string(250, 'x'), false, true},
                  {"END", false, false}};
  std::string line;
  bool too_long = false;
  for (const auto& e : expected) {
    ASSERT_TRUE(read_lens_line(line, too_long)) << e.text.substr(0, 8);
    EXPECT_EQ(line, e.text);
    EXPECT_EQ(too_long, e.too_long);
    EXPECT_EQ(lens_line_ended(), e.ended);
  }
  EXPECT_FALSE(read_lens_line(line, too_long));
  EXPECT_FALSE(lens_input_failed());
}

}  // namespace
