// Matching typed names against the current choice list, given-argument prefixes, and the
// descriptor queries of the argument dialogs.

#include <string>

#include "ccl_test_support.h"

namespace {

class choice_matching : public ccl_fixture {
 protected:
  void set_list(std::initializer_list<std::pair<const char*, const char*>> items) {
    int i = 0;
    for (const auto& [name, text] : items) ccl_list[i++] = {name, text, 0};
    ccl_list_count = i;
  }
};

TEST_F(choice_matching, TypedNames) {
  set_list({{"@all", "A"},
            {"surf_", "S"},
            {"{id} Identity", "I"},
            {"@later", "L"},
            {"hidden", "$H"},
            {"plain", nullptr},
            {"s12a", "X"}});
  const struct {
    const char* typed;
    int index;
    const char* result;  // null: no text
  } cases[] = {
      {"surf12", 1, "S0012"},  {"SURF7", 1, "S0007"}, {"surf12345", -1, nullptr}, {"s12a", 6, "X"},
      {"surf_", -1, nullptr},  {"ID", 2, "I"},        {"identity", 2, "I"},       {"ident", -1, nullptr},
      {"all", 0, "A"},         {"@all", 0, "A"},      {"later", -1, nullptr},     {"@later", 3, "L"},
      {"hidden", -1, nullptr}, {"plain", 5, nullptr},
  };
  for (const auto& c : cases) {
    int index = -2;
    const char* result = resolve_list_choice(c.typed, &index);
    EXPECT_EQ(index, c.index) << c.typed;
    if (c.result) {
      ASSERT_NE(result, nullptr) << c.typed;
      EXPECT_STREQ(result, c.result) << c.typed;
    } else {
      EXPECT_EQ(result, nullptr) << c.typed;
    }
  }
}

// A beginning that only one item's name has chooses it, after every whole name; one that
// several names have chooses nothing and names them. A key is its item's short form, and a
// stem takes its number, so neither is chosen by a beginning.
TEST_F(choice_matching, Beginnings) {
  set_list({{"@all", "A"},
            {"On", "1"},
            {"Off", "0"},
            {"R_", "700"},
            {"RAYA", "730"},
            {"RAYF", "733"},
            {"SA", "711"},
            {"SAC", "722"},
            {"SPOT", "734"},
            {"{id} Identity", "I"},
            {"inverse", "V"},
            {"hidden", "$H"},
            {"Off", "9"}});
  const struct {
    const char* typed;
    int index;
    const char* result;  // null: nothing chosen
    bool by_beginning;
    const char* candidates;
  } cases[] = {
      {"Of", 2, "0", true, ""},
      {"OF", 2, "0", true, ""},
      {"o", -1, nullptr, false, "On, Off"},
      {"on", 1, "1", false, ""},
      {"sa", 6, "711", false, ""},
      {"sp", 8, "734", true, ""},
      {"ray", -1, nullptr, false, "RAYA, RAYF"},
      {"r", -1, nullptr, false, "R<number>, RAYA, RAYF"},
      {"r12", 3, "7000012", false, ""},
      {"al", 0, "A", true, ""},
      {"i", -1, nullptr, false, "id, inverse"},
      {"inv", 10, "V", true, ""},
      {"ident", -1, nullptr, false, ""},
      {"hid", -1, nullptr, false, ""},
      {"1", -1, nullptr, false, ""},
  };
  for (const auto& c : cases) {
    int index = -2;
    const char* result = resolve_list_choice(c.typed, &index);
    EXPECT_EQ(index, c.index) << c.typed;
    EXPECT_EQ(ccl_choice_by_beginning, c.by_beginning) << c.typed;
    EXPECT_EQ(ccl_choice_candidates, c.candidates) << c.typed;
    if (c.result) {
      ASSERT_NE(result, nullptr) << c.typed;
      EXPECT_STREQ(result, c.result) << c.typed;
    } else {
      EXPECT_EQ(result, nullptr) << c.typed;
    }
  }
}

TEST_F(choice_matching, GivenArgumentPrefix) {
  const char text[] = {1, 2, 5, 'v', 'a', 'l', 0};
  EXPECT_STREQ(ccl_read_given_mask(text), "val");
  EXPECT_EQ(ccl_given_mask, ~((1 << 2) | (1 << 5)));
  EXPECT_STREQ(ccl_read_given_mask("plain"), "plain");
  EXPECT_EQ(ccl_given_mask, 0);
}

TEST_F(choice_matching, DescriptorQueries) {
  give_work_areas();
  ccl_constants = {12.9};
  ccl_arg_descriptors.assign(6, ccl_arg_descriptor{});
  ccl_arg_descriptors[2].choice_source = 0x4000 | 1;
  ccl_arg_descriptors[3].choice_source = 0x2000 | 5;
  ccl_arg_descriptors[3].flags = 2;
  ccl_arg_descriptors[4].upper_limit = 0x2000;
  ccl_arg_descriptors[5].value_type = 1;
  ccl_arg_descriptors[5].choice_source = 0x2000 | 6;
  EXPECT_EQ(ccl_argument_list_kind(2), 1);
  EXPECT_EQ(ccl_argument_list_kind(3), 4);
  EXPECT_EQ(ccl_argument_list_kind(4), 0);
  EXPECT_EQ(ccl_argument_upper_limit(4), 12);
  EXPECT_EQ(ccl_argument_upper_limit(2), 0);

  // A required descriptor whose list source fills nothing gives -43.
  ccl_builtin_table[5] = [] { return 0; };
  EXPECT_EQ(ccl_load_descriptor_list(&ccl_arg_descriptors[3]), -43);

  // The selection marks the item equal to the value (the first item and no item alike).
  ccl_builtin_table[6] = [] {
    static const char* names[] = {"one", "two", "three"};
    static const char* texts[] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i) ccl_list[i] = {names[i], texts[i], 0};
    ccl_list_count = 3;
    return 0;
  };
  const struct {
    int value;
    int selection;
  } cases[] = {{3, 0xC000 | 2}, {1, 0xC000}, {7, 0xC000}};
  for (const auto& c : cases) {
    ccl_value v;
    v.value.i = c.value;
    EXPECT_EQ(ccl_select_argument_choice(5, v), 0);
    EXPECT_EQ(ccl_arg_descriptors[5].selection, c.selection) << c.value;
    EXPECT_EQ(ccl_arg_descriptors[5].prompt_style, 6);
  }
}

}  // namespace
