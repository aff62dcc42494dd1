#include "msgfile/amo_message_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace amo_messages;

TEST(MessageFileFormat, ByteOrdersOfHeaderAndIndex) {
  std::vector<uint8_t> out;
  put_u16_be(out, 4017);
  put_u16_be(out, 258);
  put_u32_le(out, 258);
  EXPECT_EQ(out, (std::vector<uint8_t>{0x0F, 0xB1, 1, 2, 2, 1, 0, 0}));
  const uint8_t ffff[] = {255, 255};
  EXPECT_EQ(get_u16_be(ffff), 65535);
  const uint8_t minus_two[] = {0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(get_i32_le(minus_two), -2);

  // Offset 0x012345, length 7, level 2: bits 8-15, bits 0-7, length, level*4 + bits 16-17.
  const auto packed = pack_entry({0x012345, 7, 2});
  EXPECT_EQ(packed, (std::array<uint8_t, 4>{0x23, 0x45, 7, 2 * 4 + 1}));
  const index_entry back = unpack_entry(packed.data());
  EXPECT_EQ(back.offset, 0x012345u);
  EXPECT_EQ(back.length, 7);
  EXPECT_EQ(back.level, 2);
}

TEST(MessageFileFormat, BuiltFileReadsBackTextByText) {
  const std::map<int, message_text> entries{
      {0, {2, "Message not found."}},
      {3831, {2, "Can't open a required file."}},
      {3832, {1, "Can't find environment definitions."}},
      {3900, {0, ""}},
  };
  std::string error;
  const std::vector<uint8_t> bytes = build_file(stamp, entries, error);
  ASSERT_FALSE(bytes.empty()) << error;

  // Header: tag with its NUL, stamp little-endian, N big-endian; entry 0's text
  // starts the pool right after the 3901 index entries.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "amms_03");
  EXPECT_EQ(bytes[8] | bytes[9] << 8, stamp);
  EXPECT_EQ(get_u16_be(&bytes[12]), 3900);
  EXPECT_EQ(unpack_entry(&bytes[14]).offset, 14u + 4u * 3901u);

  message_file file;
  std::string detail;
  ASSERT_EQ(parse_file(bytes, stamp, file, detail), read_status::ok) << detail;
  EXPECT_EQ(file.runtime_message(-169), "Can't open a required file.");
  EXPECT_EQ(file.runtime_message(-168), "Can't find environment definitions.");
  EXPECT_EQ(file.level(3832), 1);
  // An empty text is one NUL byte of length 1 and reads as "".
  EXPECT_EQ(file.entry(3900).length, 1);
  EXPECT_EQ(file.text(3900), "");
  // Undefined entries and numbers outside 0..N read entry 0.
  for (int number : {-50, -4001, 1, -4000}) EXPECT_EQ(file.runtime_message(number), "Message not found.") << number;
  EXPECT_EQ(file.level(3850), 2);
}

TEST(MessageFileFormat, RefusesOffsetsBeyondEighteenBits) {
  // 1100 texts of 240 bytes need 264000 bytes of pool: the last ones cannot be indexed.
  std::map<int, message_text> entries;
  for (int e = 0; e < 1100; ++e) entries[e] = {0, std::string(240, char('a' + e % 26))};
  std::string error;
  EXPECT_TRUE(build_file(stamp, entries, error).empty());
  EXPECT_NE(error.find("18-bit"), std::string::npos) << error;
}

TEST(MessageFileFormat, ReaderRefusesDamagedFiles) {
  std::string error;
  const std::vector<uint8_t> good = build_file(stamp, {{0, {2, "zero"}}, {5, {0, "five"}}}, error);
  ASSERT_FALSE(good.empty());
  struct damage_case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t expected_stamp;
    read_status status;
  };
  std::vector<damage_case> cases;
  cases.push_back({"intact", good, stamp, read_status::ok});
  cases.push_back({"other build", good, stamp + 1, read_status::wrong_tag_or_stamp});
  auto tag = good;
  tag[6] = '4';
  cases.push_back({"other tag", tag, stamp, read_status::wrong_tag_or_stamp});
  auto no_entries = good;
  no_entries[12] = no_entries[13] = 0;
  cases.push_back({"N = 0", no_entries, stamp, read_status::damaged});
  cases.push_back({"cut in the index", {good.begin(), good.begin() + 20}, stamp, read_status::damaged});
  cases.push_back({"cut in the pool", {good.begin(), good.end() - 2}, stamp, read_status::damaged});
  auto before_pool = good;
  before_pool[14 + 4 * 5] = 0;
  before_pool[14 + 4 * 5 + 1] = 3;  // offset 3 lies inside the header
  cases.push_back({"offset before the pool", before_pool, stamp, read_status::damaged});
  auto beyond = good;
  beyond[14 + 4 * 5 + 3] |= 3;  // offset + 0x30000
  cases.push_back({"offset beyond the file", beyond, stamp, read_status::damaged});
  for (const damage_case& c : cases) {
    message_file file;
    std::string detail;
    EXPECT_EQ(parse_file(c.bytes, c.expected_stamp, file, detail), c.status) << c.what;
  }
}

TEST(MessageFileFormat, AtomicWriteKeepsTheOldFileWhenAStepFails) {
  scratch_folder folder;
  const std::string path = folder.write("bin/amo/keusmsgs.amo", "old contents");
  std::string error;
  const std::vector<uint8_t> bytes{1, 2, 3};

  EXPECT_EQ(write_file_atomically(folder.path() + "/missing/keusmsgs.amo", bytes, error), write_status::cannot_create);

  // The target is a folder: nothing is written into it and nothing stays beside it.
  folder.write("blocked/keusmsgs.amo/inside", "x");
  EXPECT_EQ(write_file_atomically(folder.path() + "/blocked/keusmsgs.amo", bytes, error), write_status::cannot_create);
  EXPECT_EQ(folder_entries(folder.path() + "/blocked"), std::vector<std::string>{"keusmsgs.amo"});

  // A link to the output is written through, and the output keeps its mode.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  const std::string link = folder.path() + "/bin/amo/link.amo";
  ASSERT_EQ(::symlink("keusmsgs.amo", link.c_str()), 0);
  EXPECT_EQ(write_file_atomically(link, bytes, error), write_status::ok);
  EXPECT_EQ(read_file_bytes(path), bytes);
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(folder_entries(folder.path() + "/bin/amo"), (std::vector<std::string>{"keusmsgs.amo", "link.amo"}));
}
