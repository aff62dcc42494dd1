#include "record_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

namespace {

class RecordStore : public ::testing::Test {
 protected:
  void SetUp() override { DBTreset(); }
  void TearDown() override { DBTreset(); }

  static std::string data_of(const std::string& key, int table = 0) {
    const char* data = static_cast<const char*>(DBTfind(key.c_str(), table));
    return data ? data : "<absent>";
  }
  static int insert(const std::string& key, const std::string& data, int table = 0) {
    return DBTinsert(key.c_str(), data.c_str(), table, int(data.size()) + 1);
  }
};

}  // namespace

TEST_F(RecordStore, MacroTableHoldsFiveHundredEntries) {
  ASSERT_EQ(DBTsetup(0, 1, 500), 0);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(insert("m" + std::to_string(i), std::to_string(i)), 0) << i;
  EXPECT_EQ(insert("one-too-many", "x"), DBT_NO_ROOM);
  EXPECT_EQ(DBTcount(0), 500);
  EXPECT_EQ(data_of("m499"), "499");
  EXPECT_EQ(data_of("one-too-many"), "<absent>");
  // A deleted entry's slot is reused.
  EXPECT_EQ(DBTdelete("m17", 0), 0);
  EXPECT_EQ(insert("one-too-many", "x"), 0);
  EXPECT_EQ(DBTcount(0), 500);
}

TEST_F(RecordStore, DuplicatesAndSetUpRules) {
  ASSERT_EQ(DBTsetup(0, 1, 500), 0);
  EXPECT_EQ(insert("name", "first"), 0);
  EXPECT_EQ(insert("name", "second"), DBT_DUPLICATE);
  EXPECT_EQ(data_of("name"), "first");
  EXPECT_EQ(insert("Name", "upper"), 0);  // keys are case-sensitive
  EXPECT_EQ(DBTsetup(0, 1, 500), DBT_DUPLICATE);
  EXPECT_EQ(DBTclear(0), 0);
  EXPECT_EQ(data_of("name"), "<absent>");
  EXPECT_EQ(DBTsetup(0, 1, 500), 0);
  EXPECT_EQ(DBTsetup(12, 1, 500), DBT_BAD_TABLE);
  EXPECT_EQ(DBTsetup(1, 9, 500), DBT_BAD_SETUP);
  EXPECT_EQ(DBTdelete("absent", 0), DBT_NOT_FOUND);
  EXPECT_EQ(insert("k", "v", 12), DBT_BAD_TABLE);
  EXPECT_EQ(DBTfind("k", 12), nullptr);
}

TEST_F(RecordStore, DataFollowsTheKeyAtTheTablesAlignment) {
  // Default set-up on first use: alignment 4. Key "abc": 3 + 9 = 12 bytes, a multiple of 4.
  ASSERT_EQ(DBTinsert("abc", nullptr, 3, 0), 0);
  ASSERT_EQ(DBTinsert("abcd", "xy", 3, 3), 0);
  const char* key_only = static_cast<const char*>(DBTfind("abc", 3));
  const char* with_data = static_cast<const char*>(DBTfind("abcd", 3));
  ASSERT_NE(key_only, nullptr);
  EXPECT_STREQ(key_only - 4, "abc");  // the entry ends right after the padded key
  EXPECT_STREQ(with_data, "xy");
  EXPECT_STREQ(with_data - 8, "abcd");  // 4 + 9 = 13, padded to 16
}

TEST_F(RecordStore, DeletingTheRootOfThreeKeepsTheOthers) {
  ASSERT_EQ(DBTsetup(0, 1, 500), 0);
  for (const char* key : {"b", "a", "c"}) ASSERT_EQ(insert(key, std::string(key) + "!"), 0);
  EXPECT_EQ(DBTdelete("b", 0), 0);
  EXPECT_EQ(data_of("a"), "a!");
  EXPECT_EQ(data_of("c"), "c!");
  EXPECT_EQ(data_of("b"), "<absent>");
  EXPECT_EQ(DBTcount(0), 2);
}

TEST_F(RecordStore, RandomInsertsAndDeletesAgreeWithAMap) {
  ASSERT_EQ(DBTsetup(2, 2, 2000), 0);
  std::map<std::string, std::string> expected;
  std::mt19937 random(12345);
  for (int step = 0; step < 20000; ++step) {
    const std::string key = "k" + std::to_string(random() % 1500);
    if (random() % 3 == 0) {
      const int result = DBTdelete(key.c_str(), 2);
      EXPECT_EQ(result, expected.erase(key) ? 0 : DBT_NOT_FOUND) << step;
    } else {
      const std::string data = std::to_string(step);
      const int result = insert(key, data, 2);
      EXPECT_EQ(result, expected.count(key) ? DBT_DUPLICATE : 0) << step;
      expected.emplace(key, data);
    }
    if (step % 1000 == 0) {
      for (int k = 0; k < 1500; ++k) {
        const std::string probe = "k" + std::to_string(k);
        const auto found = expected.find(probe);
        ASSERT_EQ(data_of(probe, 2), found == expected.end() ? "<absent>" : found->second) << step;
      }
      ASSERT_EQ(DBTcount(2), int(expected.size()));
    }
  }
  for (const auto& [key, data] : expected) ASSERT_EQ(DBTdelete(key.c_str(), 2), 0);
  EXPECT_EQ(DBTcount(2), 0);
}
