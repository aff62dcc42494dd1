// Text arguments: trimming, string-preference references and the conversion of a typed
// text with the current choices and limits.

#include <cstring>
#include <string>

#include "base/status_codes.h"
#include "ccl_test_support.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"

namespace {

class text_arguments : public ccl_fixture {
 protected:
  void SetUp() override {
    ccl_fixture::SetUp();
    give_work_areas();
    std::vector<amo_list> lists(1);
    lists[0] = {"string_preferences", false, true, {{"{ver} version", std::to_string(pref_version_number)}}};
    write_amo(true, "alists.amo", amo_list_file_bytes(lists, 0, 22257));
    ASSERT_EQ(ccl_open_lists(0), 0);
  }
  static std::string version_text() {
    int32_t kind = 0;
    const char* text = static_cast<const char*>(pref_value_address(pref_version_number, &kind));
    return text ? text : "";
  }
};

TEST_F(text_arguments, Trimming) {
  const struct {
    const char* text;
    const char* kept;
  } cases[] = {
      {"  \"a b\"  ", "a b"}, {"\"open", "open"},       {"close\"", "close"},     {"\"", ""}, {"   ", ""},
      {"x\\\"", "x\\\""},     {"\x90word\x91", "\x90word\x91"}, {"\tplain\r\n", "plain"},
  };
  for (const auto& c : cases) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s", c.text);
    EXPECT_STREQ(strip_argument_text(buffer), c.kept) << c.text;
  }
}

TEST_F(text_arguments, StringPreferenceReferences) {
  const struct {
    const char* text;
    bool replaced;
    int status;
  } cases[] = {
      {"str_pref(version)", true, 0},
      {"STR_PREF( VER )", true, 0},
      {"str_pref  (version)", true, 0},
      {"str_pref(version) x", false, 0},
      {"str_pref(version______________________________________________)", false, 0},  // over 57: plain
      {"str_pref(nosuchpreference)", false, status_prepared},
  };
  for (const auto& c : cases) {
    std::array<char, ccl_string_buffer_size> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%s", c.text);
    EXPECT_EQ(ccl_resolve_str_pref(buffer.data()), c.status) << c.text;
    EXPECT_EQ(std::string(buffer.data()), c.replaced ? version_text() : std::string(c.text)) << c.text;
  }
}

TEST_F(text_arguments, ConversionWithChoicesAndLimits) {
  ccl_constants = {5.0};
  ccl_arg_descriptor text{};
  text.value_type = 0x13;
  text.upper_limit = 0x2000;  // constant 0: at most five characters
  ccl_arg_descriptor required = text;
  required.flags = 2;
  static const char* names[] = {"{r} red", "green"};
  static const char* texts[] = {"Red", nullptr};
  auto with_list = [&] {
    for (int i = 0; i < 2; ++i) ccl_list[i] = {names[i], texts[i], 0};
    ccl_list_count = 2;
  };
  const struct {
    const ccl_arg_descriptor* d;
    bool list;
    const char* typed;
    int status;
    const char* value;
  } cases[] = {
      {&text, true, "r", 0, "Red"},        {&text, true, "green", 0, "green"},
      {&text, true, "blue", 0, "blue"},    {&required, true, "blue", -21, ""},
      {&text, false, "abcde", 0, "abcde"}, {&text, false, "abcdef", status_prepared, ""},
  };
  for (const auto& c : cases) {
    ccl_list_count = 0;
    if (c.list) with_list();
    std::snprintf(ccl_field_buffer.data(), ccl_field_buffer.size(), "%s", c.typed);
    std::array<char, ccl_string_buffer_size> buffer{};
    ccl_value v;
    EXPECT_EQ(ccl_convert_text_argument(c.d, buffer.data(), v), c.status) << c.typed;
    if (c.status != 0) continue;
    EXPECT_STREQ(static_cast<const char*>(v.value.p), c.value) << c.typed;
    EXPECT_EQ(v.dim1, static_cast<int>(std::strlen(c.value)) + 1) << c.typed;
  }
}

}  // namespace
