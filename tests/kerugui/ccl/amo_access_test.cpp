// Opening .amo files and the record readers every loader reads through.

#include "ccl_test_support.h"

#include <algorithm>

namespace {

using amo_access = ccl_fixture;

TEST_F(amo_access, OpenTestsTagAndStamp) {
  EXPECT_EQ(amo_open(true, "x.amo", "amzz_01"), -7);
  EXPECT_EQ(amo_path, amo_file_path(true, "x.amo"));
  write_amo(true, "x.amo", {'a', 'm', 'z', 'z'});
  EXPECT_EQ(amo_open(true, "x.amo", "amzz_01"), -8);
  EXPECT_EQ(amo_file, nullptr);
  // Bytes after the tag's zero are not compared.
  amo_bytes header = amo_header_bytes("amzz_01", 22257);
  header[7] = 'q';
  write_amo(true, "x.amo", header);
  EXPECT_EQ(amo_open(true, "x.amo", "amzz_01"), -6);
  header = amo_header_bytes("amzz_01", 22257);
  write_amo(false, "x.amo", header + amo_bytes{1, 2});
  ASSERT_EQ(amo_open(false, "x.amo", "amzz_01"), 0);
  EXPECT_EQ(std::ftell(amo_file), 12);
  write_amo(true, "x.amo", amo_header_bytes("amzz_01", 22256));
  EXPECT_EQ(amo_open(true, "x.amo", "amzz_01"), -6);
  ASSERT_EQ(amo_open(true, "x.amo", nullptr), 0);
  EXPECT_EQ(std::ftell(amo_file), 0);
}

TEST_F(amo_access, VersionedOpenPrefersATaggedPrivateCopy) {
  const std::string& version = ccl_host.version_text;
  amo_bytes text(version.size() + 1);
  text[0] = static_cast<unsigned char>(version.size());
  std::copy(version.begin(), version.end(), text.begin() + 1);
  write_amo(true, "v.amo", amo_header_bytes("amzz_01", 22257) + text);
  write_amo(false, "v.amo", amo_header_bytes("amzz_01", 22257) + text);
  ASSERT_EQ(amo_open_versioned("v.amo", "amzz_01"), 0);
  EXPECT_EQ(amo_definitions_source, 0);
  // Without a tag nothing shows the private copy is of this build: the public one is read.
  write_amo(true, "u.amo", text);
  write_amo(false, "u.amo", text);
  ASSERT_EQ(amo_open_versioned("u.amo", nullptr), 0);
  EXPECT_EQ(amo_definitions_source, 1);
  EXPECT_EQ(amo_path, amo_file_path(true, "u.amo"));
}

TEST_F(amo_access, ShortReadClosesTheSlot) {
  write_amo(true, "r.amo", {0xFE, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x12, 0x34, 0x56});
  amo_handle slot = std::fopen(amo_file_path(true, "r.amo").c_str(), "rb");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(amo_read_i16(&slot), -2);
  EXPECT_EQ(amo_read_i32(&slot), 0x04030201);
  EXPECT_EQ(amo_read_u16be(&slot), 0x1234);
  EXPECT_EQ(amo_read_u16be(&slot), 0);  // one byte left: short
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(amo_read_stamp(&slot), 0);
  unsigned char b[2];
  EXPECT_EQ(amo_read_exact(&slot, b, 2), 0);
  EXPECT_EQ(amo_read(&slot, b, 0), 0u);
}

TEST_F(amo_access, BlocksLongerThanTheFileAreReportedShort) {
  write_messages(true, "rtmsgs.amo", {{-8, 2, "Short file: %s"}});
  ASSERT_EQ(amo_load_messages(), 0);
  write_amo(true, "b.amo", amo_header_bytes("amzz_01", 22257) + amo_bytes(10, 7));
  ASSERT_EQ(amo_open(true, "b.amo", "amzz_01"), 0);
  std::vector<unsigned char> block;
  EXPECT_FALSE(amo_read_block(block, 0));
  EXPECT_TRUE(reports().empty());
  ASSERT_TRUE(amo_read_block(block, 4));
  EXPECT_EQ(block, amo_bytes(4, 7));
  EXPECT_FALSE(amo_read_block(block, 100000));
  EXPECT_EQ(amo_file, nullptr);
  EXPECT_TRUE(reported("Short file: " + amo_file_path(true, "b.amo")));
}

}  // namespace
