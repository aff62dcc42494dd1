// Message lookup by number and the error reports built from the texts.

#include "ccl_test_support.h"

#include <cstdio>

namespace {

class messages : public ccl_fixture {
 protected:
  static bool main_loop;
  void SetUp() override {
    ccl_fixture::SetUp();
    main_loop = false;
    ccl_host.main_loop_running = [] { return main_loop; };
    ccl_host.show_message_line = [](int level, const char* text) {
      reports().push_back(std::to_string(level) + ":" + text);
    };
  }
};
bool messages::main_loop = false;

TEST_F(messages, NumberNIsEntryNPlus4000) {
  write_messages(true, "rtmsgs.amo", {{-57, 1, "entry 3943"}, {5, 0, "user five"}, {-3999, 0, ""}});
  ASSERT_EQ(amo_load_messages(), 0);
  int level = -1;
  EXPECT_STREQ(msg_text(-57, &level), "entry 3943");
  EXPECT_EQ(level, 1);
  EXPECT_STREQ(msg_text(5), "user five");
  EXPECT_STREQ(msg_text(-4001, &level), "No such message");
  EXPECT_EQ(level, 2);
  EXPECT_STREQ(msg_text(9999), "No such message");
  EXPECT_STREQ(msg_text(-3999), "");
}

TEST_F(messages, TextsStayIntactUntilTheRingWrapsOverThem) {
  write_messages(true, "rtmsgs.amo", {{-1, 0, "first"}, {-2, 0, "second"}, {-3, 0, std::string(200, 'x')}});
  ASSERT_EQ(amo_load_messages(), 0);
  const char* a = msg_text(-1);
  const char* b = msg_text(-2);
  EXPECT_STREQ(a, "first");
  EXPECT_STREQ(b, "second");
  for (int k = 0; k < 3; ++k) msg_text(-3);
  EXPECT_EQ(msg_ring_pos, 13 + 3 * 201);
  const char* wrapped = msg_text(-3);
  EXPECT_EQ(wrapped, msg_ring);
  EXPECT_STRNE(a, "first");
}

// The file is read whole as it opens; an index entry or a text that the file does not hold
// (a file cut short) gives the fallback, the others their texts.
TEST_F(messages, EntriesPastTheEndOfAShortFileGiveTheFallback) {
  // Texts follow the index in entry order: message -1 (entry 3999) comes last.
  write_messages(true, "rtmsgs.amo", {{-2, 0, "kept"}, {-1, 0, "cut short"}});
  const std::string path = amo_file_path(true, "rtmsgs.amo");
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3);
  ASSERT_EQ(amo_load_messages(), 0);
  EXPECT_STREQ(msg_text(-2), "kept");
  int level = 0;
  EXPECT_STREQ(msg_text(-1, &level), msg_fallback_text);
  EXPECT_EQ(level, 2);
}

TEST_F(messages, WithoutAMessageFileEveryLookupGivesTheFallback) {
  EXPECT_EQ(amo_load_messages(), -1);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0], msg_fallback_text);
  int level = 0;
  EXPECT_STREQ(msg_text(-57, &level), msg_fallback_text);
  EXPECT_EQ(level, 2);
}

TEST_F(messages, WhichMessageFileOpens) {
  write_messages(true, "rtmsgs.amo", {{-1, 0, "shipped"}});
  write_messages(false, "usmsgs.amo", {{-1, 0, "private old"}}, 22000);
  ASSERT_EQ(amo_load_messages(), 0);
  EXPECT_STREQ(msg_text(-1), "shipped");
  EXPECT_TRUE(reports().empty());

  write_messages(true, "usmsgs.amo", {{-1, 0, "public user"}});
  ASSERT_EQ(amo_load_messages(), 0);
  EXPECT_STREQ(msg_text(-1), "public user");

  write_messages(false, "usmsgs.amo", {{-1, 0, "private"}});
  ASSERT_EQ(amo_load_messages(), 0);
  EXPECT_STREQ(msg_text(-1), "private");
  ccl_recompile_flag = true;
  ASSERT_EQ(amo_load_messages(), 0);
  EXPECT_STREQ(msg_text(-1), "public user");
}

TEST_F(messages, ShippedFileOfAnotherBuildIsNamedInABox) {
  write_messages(true, "rtmsgs.amo", {{-1, 0, "old"}}, 21000);
  EXPECT_EQ(amo_load_messages(), -1);
  EXPECT_TRUE(
      reported(amo_file_path(true, "rtmsgs.amo") + " is not a valid amo file or is from a different version of KERU."));
}

TEST_F(messages, ReportFormatsTheTextWithItsSubject) {
  write_messages(true, "rtmsgs.amo",
                 {{-20, 2, "Cannot read %s now"},
                  {-21, 1, "Value %5d of %-4d"},
                  {-22, 0, "%d is the subject %s"},
                  {-23, 2, "%5s!"},
                  {-83, 2, "Argument %d"}});
  ASSERT_EQ(amo_load_messages(), 0);
  const struct {
    int code;
    const char* subject;
    const char* shown;
  } cases[] = {
      {-20, "lens.len", "2:Cannot read lens.len now"},
      {-21, "ignored", "1:Value     0 of 0   "},
      {-22, "abc", "0:0 is the subject "},
      {-23, "ab", "2:   ab!"},
      {-20, "", "2:Cannot read  now"},
  };
  main_loop = true;
  for (const auto& c : cases) {
    reports().clear();
    ccl_error_subject = c.subject;
    amo_report_error(c.code);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], c.shown) << c.code;
    EXPECT_TRUE(ccl_error_subject.empty());
  }
}

TEST_F(messages, LongSubjectsAreShortenedWhileTheMainLoopRuns) {
  write_messages(true, "rtmsgs.amo", {{-20, 2, "[%s]"}});
  ASSERT_EQ(amo_load_messages(), 0);
  const std::string subject(60, 's');
  main_loop = true;
  ccl_error_subject = subject;
  amo_report_error(-20);
  EXPECT_EQ(reports().back(), "2:[" + std::string(42, 's') + "...]");
  main_loop = false;
  ccl_error_subject = subject;
  amo_report_error(-20);
  EXPECT_EQ(reports().back(), "[" + subject + "]");
  error_source_name = "edit window";
  amo_report_error(-20);
  EXPECT_EQ(reports().back(), "[edit window]");
  main_loop = true;
  error_source_name = subject;
  amo_report_error(-20);
  EXPECT_EQ(reports().back(), "2:[" + subject + "]");
}

// A subject is the user's text: a byte that is no printable character of UTF-8 text is shown
// as \xNN, and a subject shortened on screen is cut between whole characters and escapes.
TEST_F(messages, SubjectsAreShownWholeCharacterByCharacter) {
  write_messages(true, "rtmsgs.amo", {{-20, 2, "[%s]"}});
  ASSERT_EQ(amo_load_messages(), 0);
  std::string umlauts;
  for (int k = 0; k < 60; ++k) umlauts += "\xC3\x84";
  std::string escapes;
  for (int k = 0; k < 10; ++k) escapes += "\\xFF";
  const struct {
    std::string subject;
    std::string shown;
  } cases[] = {
      {"a\tb\x01" "c\x7F", "a\\x09b\\x01c\\x7F"},
      {"n\xFF" "u \xC2\x9B \xC2\xB5", "n\\xFFu \\xC2\\x9B \xC2\xB5"},
      {"cut\xE2\x82", "cut\\xE2\\x82"},
      {"line\nend", "line\\x0A" "end"},
      {umlauts, umlauts.substr(0, 42) + "..."},
      {std::string(20, '\xFF'), escapes + "..."},
      {std::string(41, 's') + "\xC3\x84" + std::string(10, 's'), std::string(41, 's') + "..."},
  };
  main_loop = true;
  for (const auto& c : cases) {
    ccl_error_subject = c.subject;
    amo_report_error(-20);
    EXPECT_EQ(reports().back(), "2:[" + c.shown + "]") << c.subject;
  }
}

// A character that shows nothing but changes how the text around it reads (a directional
// override, an isolate, a zero-width one, a line separator: Unicode's format characters and
// separators) is shown as its bytes, so that a text reads as it is; the characters beside
// each range stay as they are.
TEST(shown_text_test, UnseenCharactersAreShownAsTheirBytes) {
  const auto utf8 = [](char32_t c) {
    std::string bytes;
    if (c < 0x800) {
      bytes += static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      bytes += static_cast<char>(0xE0 | (c >> 12));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      bytes += static_cast<char>(0xF0 | (c >> 18));
      bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    bytes += static_cast<char>(0x80 | (c & 0x3F));
    return bytes;
  };
  const auto escaped = [](const std::string& bytes) {
    std::string shown;
    char hex[5];
    for (const char b : bytes) {
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(b));
      shown += hex;
    }
    return shown;
  };
  const struct {
    char32_t character;
    bool unseen;
  } cases[] = {
      {0x00AC, false}, {0x00AD, true},   {0x00AE, false},  // soft hyphen
      {0x061B, false}, {0x061C, true},   {0x061D, false},  // Arabic letter mark
      {0x200A, false}, {0x200B, true},   {0x200D, true},   {0x200E, true},  {0x200F, true},  {0x2010, false},
      {0x2027, false}, {0x2028, true},   {0x2029, true},   {0x202A, true},  {0x202E, true},  {0x202F, false},
      {0x205F, false}, {0x2060, true},   {0x2064, true},   {0x2066, true},  {0x2069, true},  {0x206F, true},
      {0x2070, false}, {0xFEFE, false},  {0xFEFF, true},   {0xFF00, false}, {0xFFF9, true},  {0xFFFB, true},
      {0xFFFC, false}, {0xE0000, false}, {0xE0001, true},  {0xE0020, true}, {0xE007F, true}, {0x00E9, false},
      {0x1D173, true}, {0x1D17A, true},  {0x1D17B, false},
  };
  for (const auto& c : cases) {
    const std::string character = utf8(c.character);
    EXPECT_EQ(shown_text("a" + character + "b"), "a" + (c.unseen ? escaped(character) : character) + "b")
        << std::hex << static_cast<unsigned>(c.character);
  }
}

TEST_F(messages, ArgumentInProgressPrefixesErrors) {
  // The argument prefix is a second lookup: the main text must survive it although the
  // ring wraps over it (main text at 240..495, the prefix text then written from 0).
  const std::string long_text = "Value out of range: " + std::string(232, 'v') + " %s";
  const std::string prefix_text = "Arg %d" + std::string(249, 'q');
  write_messages(true, "rtmsgs.amo",
                 {{-30, 2, long_text}, {-31, 1, "Note %s"}, {-83, 2, prefix_text}, {-40, 0, std::string(239, 'p')}});
  ASSERT_EQ(amo_load_messages(), 0);
  msg_text(-40);
  ASSERT_EQ(msg_ring_pos, 240);
  main_loop = true;
  ccl_current_call = 3;
  ccl_arg_index = 1;
  ccl_error_subject = "x";
  amo_report_error(-30);
  const std::string body = long_text.substr(0, long_text.size() - 2) + "x";
  EXPECT_EQ(reports().back(), "2:Arg 2" + std::string(249, 'q') + ": " + body.substr(0, 247));

  static ccl_arg_descriptor descriptor;
  amo_string_block strings;
  descriptor.name = strings.add("field_angle");
  ccl_string_block = strings.bytes();
  ccl_descriptor = &descriptor;
  ccl_error_subject = "5";
  amo_report_error(-31);  // not an error level: no prefix
  EXPECT_EQ(reports().back(), "1:Note 5");
  ccl_error_subject = "5";
  amo_report_error(-30);
  EXPECT_EQ(reports().back().substr(0, 15), "2:field angle: ");
}

TEST_F(messages, PreparedTextIsShownAsItStands) {
  ccl_host.prepared_message = [] { return "Surface 3: 100% done %s"; };
  amo_report_error(-9998);
  EXPECT_EQ(reports().back(), "Surface 3: 100% done %s");
  // A prepared text names its path whole, past the 248 bytes of a message's own text.
  static const std::string long_path = "Cannot open /" + std::string(400, 'd') + "/nosuch.len.";
  ccl_host.prepared_message = [] { return long_path.c_str(); };
  amo_report_error(-9998);
  EXPECT_EQ(reports().back(), long_path);
}

}  // namespace

// A text whose subject ends it after ": " or " at " must still read as a sentence when the
// subject is empty (the compiler stopped at the end of the line): the lead-in goes with it.
// A subject given is formatted where the text puts it.
TEST_F(messages, EmptySubjectAtTheEndTakesItsLeadInAlong) {
  const struct {
    const char* format;
    const char* subject;
    const char* shown;
  } cases[] = {
      {"Syntax error at %s", "", "Syntax error."},
      {"The statement ends too early: %s", "", "The statement ends too early."},
      {") expected: %s", "", ") expected."},
      {"Too complex: calls nest too deeply at %s", "", "Too complex: calls nest too deeply."},
      {"Syntax error at %s", "(", "Syntax error at ("},
      {"Unknown name: %s", "fifty", "Unknown name: fifty"},
      {"Cannot read %s now", "lens.len", "Cannot read lens.len now"},
  };
  for (const auto& c : cases) EXPECT_EQ(msg_format_text(c.format, c.subject), c.shown) << c.format;
}
