// The list file: which copy opens, expansion into the choice list and the record cache.

#include "ccl_test_support.h"

namespace {

class choice_lists : public ccl_fixture {
 protected:
  void SetUp() override {
    ccl_fixture::SetUp();
    load_file_messages();
  }

  // A list whose record is about size bytes long.
  static amo_list sized_list(const std::string& name, std::size_t size) {
    amo_list list{name, false, true, {}};
    const std::size_t items = size / 200;
    for (std::size_t i = 0; i < items; ++i) list.items.push_back({name + std::to_string(i), std::string(190, 'x')});
    return list;
  }
};

TEST_F(choice_lists, ItemsOfAList) {
  std::vector<amo_list> lists(4);
  lists[0] = {"units", false, true, {{"mm", "Millimetres"}, {"{i}in", "Inches"}}};
  lists[1] = {"", false, false, {}};
  lists[2] = {"file_menu", true, true, {{"open", "&Open"}}};
  lists[3] = {"empty", false, true, {}};
  write_amo(true, "alists.amo", amo_list_file_bytes(lists, 300, 22257));
  ASSERT_EQ(ccl_open_lists(0), 0);
  EXPECT_EQ(menu_text_size, 300);
  EXPECT_EQ(menu_text_capacity, 300);

  ccl_load_list(0);
  ASSERT_EQ(ccl_list_count, 2);
  EXPECT_EQ(ccl_list_loaded, 0);
  EXPECT_STREQ(ccl_list[1].name, "{i}in");
  EXPECT_STREQ(ccl_list[1].text, "Inches");
  EXPECT_EQ(ccl_list[1].mark, 0);

  ccl_load_list(2);  // a menu loads like a list
  ASSERT_EQ(ccl_list_count, 1);
  EXPECT_STREQ(ccl_list[0].text, "&Open");

  for (int n : {1, 4, -1}) {
    ccl_load_list(n);
    EXPECT_EQ(ccl_list_count, 0) << n;
    EXPECT_EQ(ccl_list_loaded, -1) << n;
  }
  ccl_load_list(3);
  EXPECT_EQ(ccl_list_count, 0);
  EXPECT_EQ(ccl_list_loaded, 3);
}

TEST_F(choice_lists, RepeatedListIsReadOnce) {
  std::vector<amo_list> lists = {{"a", false, true, {{"one", "One"}}}, {"b", false, true, {{"two", "Two"}}}};
  const std::string path = amo_file_path(true, "alists.amo");
  write_amo(true, "alists.amo", amo_list_file_bytes(lists, 0, 22257));
  ASSERT_EQ(ccl_open_lists(0), 0);
  ccl_load_list(0);
  ccl_load_list(1);
  // The open file is changed in place: a list read again from it would show the new text.
  {
    amo_bytes changed = amo_list_file_bytes({{"a", false, true, {{"uno", "Uno"}}}, lists[1]}, 0, 22257);
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fwrite(changed.data(), 1, changed.size(), f);
    std::fclose(f);
  }
  ccl_load_list(0);
  EXPECT_STREQ(ccl_list[0].name, "one");
}

TEST_F(choice_lists, CacheIsEmptiedWholeWhenARecordDoesNotFit) {
  std::vector<amo_list> lists = {sized_list("a", 8000), sized_list("b", 8000), sized_list("c", 8000)};
  write_amo(true, "alists.amo", amo_list_file_bytes(lists, 0, 22257));
  ASSERT_EQ(ccl_open_lists(0), 0);
  ccl_load_list(0);
  ccl_load_list(1);
  EXPECT_EQ(list_cache_offsets[1], list_cache_offsets[0] + static_cast<int>(amo_list_record_bytes(lists[0]).size()));
  ccl_load_list(2);
  EXPECT_EQ(list_cache_offsets[0], -1);
  EXPECT_EQ(list_cache_offsets[1], -1);
  EXPECT_EQ(list_cache_offsets[2], 0);
  EXPECT_EQ(list_cache_fill, static_cast<int>(amo_list_record_bytes(lists[2]).size()));
  EXPECT_STREQ(ccl_list[39].name, "c39");
  ccl_load_list(0);
  EXPECT_STREQ(ccl_list[0].name, "a0");
}

TEST_F(choice_lists, RecordsThatDoNotFitAreRefusedWithAMessage) {
  EXPECT_THROW(amo_list_file_bytes({sized_list("big", 21000)}, 0, 22257), std::length_error);
  amo_list many{"many", false, true, {}};
  many.items.assign(1501, {"n", "t"});
  EXPECT_THROW(amo_list_record_bytes(many), std::length_error);

  // A damaged index entry announcing 32768 bytes.
  std::vector<amo_list> lists = {{"a", false, true, {{"one", "One"}}}};
  amo_bytes bytes = amo_list_file_bytes(lists, 0, 22257);
  const std::size_t names = amo_get_u16be(&bytes[14]);
  bytes[18 + names] = 0x80;
  bytes[19 + names] = 0x00;
  write_amo(true, "alists.amo", bytes);
  ASSERT_EQ(ccl_open_lists(0), 0);
  ccl_load_list(0);
  EXPECT_EQ(ccl_list_count, 0);
  EXPECT_TRUE(reported("(list 0 is larger than the list cache)"));
}

TEST_F(choice_lists, WhichFileOpens) {
  const std::vector<amo_list> public_lists = {{"pub", false, true, {{"p", "P"}}}};
  const std::vector<amo_list> private_lists = {{"own", false, true, {{"o", "O"}}}};
  EXPECT_EQ(ccl_open_lists(0), -1);
  EXPECT_TRUE(reported("Cannot open " + amo_file_path(true, "alists.amo")));

  write_amo(true, "alists.amo", amo_list_file_bytes(public_lists, 0, 22257));
  ASSERT_EQ(ccl_reopen_lists(0), 0);
  EXPECT_EQ(find_name_id(list_name_index, "pub"), 0);

  write_amo(false, "ulists.amo", amo_list_file_bytes(private_lists, 0, 22000));
  ASSERT_EQ(ccl_reopen_lists(0), 0);  // a private file of another build is passed over
  EXPECT_EQ(find_name_id(list_name_index, "pub"), 0);

  write_amo(false, "ulists.amo", amo_list_file_bytes(private_lists, 0, 22257));
  ASSERT_EQ(ccl_reopen_lists(0), 0);
  EXPECT_EQ(find_name_id(list_name_index, "own"), 0);

  write_amo(false, "ulists.amo", amo_list_file_bytes({}, 0, 22257));
  EXPECT_EQ(ccl_reopen_lists(0), -1);  // no lists at all: refused with a message
  EXPECT_TRUE(reported("(list name index)") || reported("(list index)"));
}

TEST_F(choice_lists, MenuTextStoreGrowsOnlyAtStartUp) {
  write_amo(true, "alists.amo", amo_list_file_bytes({{"a", false, true, {{"x", "X"}}}}, 500, 22257));
  ASSERT_EQ(ccl_open_lists(1), 0);
  EXPECT_EQ(menu_text_size, 500);
  EXPECT_EQ(menu_text_capacity, 0);
  EXPECT_EQ(reset_list_buffer(), 0);
  EXPECT_EQ(menu_text_capacity, 500);
  menu_text_fill = 40;
  EXPECT_EQ(reset_list_buffer(), 0);
  EXPECT_EQ(menu_text_fill, 0);
}

}  // namespace
