// The command table file: one record at a time, kept until another command's is asked for.

#include <filesystem>

#include "ccl_test_support.h"

namespace {

class command_table : public ccl_fixture {
 protected:
  void SetUp() override {
    ccl_fixture::SetUp();
    load_file_messages();
  }
  static std::vector<std::optional<amo_ctable_record>> sample() {
    std::vector<std::optional<amo_ctable_record>> records(6);
    records[2] = amo_ctable_record{5, true, {{"ti", "Spot diagram"}, {"h1", "first\nsecond"}}};
    records[4] = amo_ctable_record{12, false, {}};
    return records;
  }
};

TEST_F(command_table, CountOfARecordWithoutItsFlagBit) {
  write_amo(true, "ctable.amo", amo_command_table_bytes(sample(), 22257));
  const std::string path = amo_file_path(true, "ctable.amo");
  {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<unsigned char> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    const long offset = amo_get_u24be(&bytes[12 + 3 * 2]);
    EXPECT_EQ(bytes[offset + 2], 0x85);
  }
  EXPECT_EQ(ccl_ctable_entry(2), 5);
  EXPECT_STREQ(command_text_by_key('t', 'i'), "Spot diagram");
  EXPECT_STREQ(command_text_by_key('h', '1'), "first\nsecond");
  EXPECT_EQ(command_text_by_key('x', 'x'), nullptr);
  // The record is held: asking again reads no file.
  std::filesystem::remove(path);
  EXPECT_EQ(ccl_ctable_entry(2), 5);
  EXPECT_EQ(ccl_ctable_entry(4), -1);
  EXPECT_EQ(command_text_by_key('t', 'i'), nullptr);
}

TEST_F(command_table, CommandsWithoutRecords) {
  write_amo(true, "ctable.amo", amo_command_table_bytes(sample(), 22257));
  EXPECT_EQ(ccl_ctable_entry(4), 12);
  EXPECT_EQ(ccl_ctable_entry(3), -1);
  EXPECT_EQ(ctable_command, -1);
  EXPECT_EQ(ccl_ctable_entry(6), -1);
  EXPECT_EQ(ccl_ctable_entry(5000), -1);
  EXPECT_EQ(ccl_ctable_entry(-2), -1);
  write_amo(true, "ctable.amo", amo_command_table_bytes(sample(), 22000));
  EXPECT_EQ(ccl_ctable_entry(2), -1);
  EXPECT_TRUE(reports().empty());
}

TEST_F(command_table, RecordLongerThanTheBufferIsRefused) {
  std::vector<std::optional<amo_ctable_record>> records(1);
  records[0] = amo_ctable_record{1, false, {{"tx", std::string(2700, 'a')}}};
  EXPECT_THROW(amo_command_table_bytes(records, 22257), std::length_error);

  amo_bytes bytes = amo_command_table_bytes(sample(), 22257);
  const long offset = amo_get_u24be(&bytes[12 + 3 * 2]);
  bytes[offset] = 0x0B;  // announces 0x0B.. bytes, more than the 2608 the buffer holds
  write_amo(true, "ctable.amo", bytes);
  EXPECT_EQ(ccl_ctable_entry(2), -1);
  EXPECT_TRUE(reported("(record of command 2 is too long)"));
}

}  // namespace
