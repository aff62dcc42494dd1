// Messages by number on a fixture message file: lookup, the shared buffers, option items,
// the keyword cache and the error reports.

#include "../ccl/ccl_test_support.h"
#include "base/status_codes.h"
#include "ccl/amo_writers.h"
#include "textout/loss_question.h"
#include "textout_fixture.h"
#include "../sink_answers.h"

namespace {

class messages : public ccl_fixture {
 protected:
  void SetUp() override {
    ccl_fixture::SetUp();
    start_print_layer();
    ccl_host.show_message_line = [](int severity, const char* text) {
      reports().push_back(std::to_string(severity) + ":" + text);
    };
    write_messages(true, "rtmsgs.amo",
                   {{-7, 2, "Cannot open %s."},
                    {-39, 0, "keyword one"},
                    {-77, 0, "Error while compiling"},
                    {-78, 0, "Error in line %d of %s"},
                    {-79, 0, "Error in "},
                    {-81, 0, "Error in "},
                    {-82, 0, "Error"},
                    {-83, 0, "Argument %d"},
                    {-88, 0, " Continue?"},
                    {-90, 0, "Called from:"},
                    {-200, 0, std::string(200, 'r')},
                    {-201, 1, "Line %d has %5.2f mm in %s"},
                    {-202, 2, "Zeros %1d and %s"},
                    {-285, 2, "Table file %s not found."},
                    {-286, 0, "Delete the column %s?"},
                    {-287, 0, "Change the type? Values may be lost."}});
    ASSERT_EQ(amo_load_messages(), 0);
    set_report_sink(text_output_sink());
    keep_sink_answers();
    connect_text_output();
  }
  void TearDown() override {
    stop_print_layer();
    ccl_fixture::TearDown();
  }
};

TEST_F(messages, LookupReadsTheEntryOfTheNumberOrTheFirstEntry) {
  const struct {
    int n;
    const char* text;
    int severity;
  } cases[] = {
      {-201, "Line %d has %5.2f mm in %s", 1}, {-285, "Table file %s not found.", 2}, {0, "No such message", 2},
      {-4001, "No such message", 2},           {40000, "No such message", 2},
  };
  for (const auto& c : cases) {
    int severity = -1;
    EXPECT_STREQ(msg_lookup(c.n, &severity), c.text) << c.n;
    EXPECT_EQ(severity, c.severity) << c.n;
  }
}

TEST_F(messages, ALongTextThatWouldPassTheRingsEndStartsAtItsBeginning) {
  msg_ring_pos = 600;
  EXPECT_EQ(msg_lookup(-200, nullptr), msg_ring);
  EXPECT_EQ(msg_ring_pos, 201);
}

TEST_F(messages, PrintsGoToTheOutputLineAndBuffersAreCut) {
  msg_print(-201, {4, 1.0, "glass"});
  print_newline();
  EXPECT_EQ(area_lines(1), (std::vector<std::string>{"Line 4 has  1.00 mm in glass"}));

  // A prepared text names a long path whole, in the room of the message buffer.
  msg_format(-285, {std::string(300, 'n')});
  EXPECT_NE(get_string_buffer().find(std::string(300, 'n')), std::string::npos);
  EXPECT_EQ(msg_format(-285, {std::string(1000, 'n')}), 767);
  EXPECT_EQ(get_string_buffer().size(), 767u);

  msg_box(-285, {"parts.cdb"});
  main_loop_flag() = false;
  msg_box(-201, {1});
  EXPECT_EQ(reports(), (std::vector<std::string>{"2:Table file parts.cdb not found.", "Line 1 has %5.2f mm in %s"}));
}

TEST_F(messages, QuestionsGetTheContinueTextAndTheAnswer) {
  static std::string asked;
  static bool answer = false;
  answer_questions([](const char* text) {
    asked = text;
    return answer;
  });
  EXPECT_EQ(msg_confirm(-285, {"x"}), -9999);
  EXPECT_EQ(asked, "Table file x not found. Continue?");
  answer = true;
  // A text that asks already is the one question; the question alone is asked once.
  const struct {
    int n;
    const char* asked;
  } cases[] = {{0, "Continue?"},
               {-286, "Delete the column B?"},
               {-287, "Change the type? Values may be lost."},
               {-285, "Table file B? not found. Continue?"}};
  for (const auto& c : cases) {
    EXPECT_EQ(msg_confirm(c.n, {c.n == -285 ? "B?" : "B"}), 0) << c.n;
    EXPECT_EQ(asked, c.asked) << c.n;
  }
  EXPECT_EQ(message_box_active, 0);
}

// With no one to answer (headless, nothing scripted) a plain question goes on and one whose
// OK loses data stops; the auto-confirm mode answers only the plain one.
TEST_F(messages, AQuestionThatLosesDataTakesCancelUnlessAnswered) {
  EXPECT_EQ(msg_confirm(-285, {"x"}), 0);
  EXPECT_EQ(msg_confirm_loss(-285, {"x"}), status_cancelled);
  set_auto_confirm_mode(2);
  EXPECT_EQ(msg_confirm(-285, {"x"}), status_cancelled);
  set_auto_confirm_mode(1);
  EXPECT_EQ(msg_confirm_loss(-285, {"x"}), status_cancelled);
  set_auto_confirm_mode(0);

  static std::string asked;
  answer_loss_questions([](const char* text) {
    asked = text;
    return true;
  });
  EXPECT_EQ(msg_confirm_loss(-285, {"y"}), 0);
  EXPECT_EQ(asked, "Table file y not found. Continue?");
  EXPECT_EQ(message_box_active, 0);
}

TEST_F(messages, OptionItemsCarryTheirMarkInTheFieldCode) {
  output_window = 3;
  msg_print_field(0x8005, 2, 1, -82);
  msg_print_field(0x0005, 3, 1, 0);
  print_text_field(0x0006, 1, 2, 0, "Yes");
  print_newline();
  EXPECT_EQ(area_lines(3), (std::vector<std::string>{"  Error    Yes"}));
  EXPECT_EQ(area_fields(3, 0),
            (std::vector<area_field>{{0xA005, 2, 0, 7}, {0x3005, 3, 7, 9}, {0x2006, 0x4000 + 2 * 0x400 + 1, 9, 14}}));
}

TEST_F(messages, TheKeywordCacheKeepsTextsUntilTheFileIsOpenedAgain) {
  const char* first = msg_text_cached(-39);
  EXPECT_STREQ(first, "keyword one");
  EXPECT_EQ(msg_text_cached(-39), first);
  EXPECT_STREQ(msg_text_cached(-1), "?");
  write_messages(true, "rtmsgs.amo", {{-39, 0, "keyword two"}});
  ASSERT_EQ(amo_load_messages(), 0);
  EXPECT_STREQ(msg_text_cached(-39), "keyword two");
}

TEST_F(messages, WithoutAFileEveryMessageIsTheFailureWarning) {
  amo_close_messages();
  int severity = 0;
  EXPECT_STREQ(msg_lookup(-285, &severity), "Cannot access message file");
  EXPECT_EQ(severity, 2);
  msg_box(-285, {"x"});
  EXPECT_EQ(reports().back(), "2:Cannot access message file");
}

// The reports: a header naming the failing command, the argument, the message.
class reports_after_commands : public messages {
 protected:
  void SetUp() override {
    messages::SetUp();
    ccl_name_index = amo_name_index_bytes({{"sfr", 5}, {"sfr_x", 5}, {"fn", 0x2001}, {"fn_xy", 0x2001}, {"outer", 6}});
    set_pref_bool(pref_debug_mode, 1);
  }
};

TEST_F(reports_after_commands, ACancelledCommandShowsNothingEvenInDebugMode) {
  ccl_error = -9999;
  ccl_call_depth = 2;
  report_command_status();
  msg_report_error(-9999);
  EXPECT_TRUE(reports().empty());
  EXPECT_TRUE(area_lines(1).empty());
}

TEST_F(reports_after_commands, APreparedTextFollowsTheHeaderAndTheArgument) {
  msg_format(-285, {"parts.cdb"});
  ccl_error = -9998;
  ccl_current_call = 5;
  ccl_arg_index = 1;
  report_command_status();
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0], "2:Error in sfr: \nArgument 2: Table file parts.cdb not found.");
}

// A function called as fn_xy is named so, suffix and all.
TEST_F(reports_after_commands, AFunctionIsNamedAsCalledAndASubjectIsShortened) {
  ccl_error = -7;
  ccl_current_call = 0x2001;
  ccl_remember_call_name(0x2001, "fn_xy");
  ccl_error_subject = std::string(60, 's');
  report_command_status();
  EXPECT_EQ(reports()[0], "2:Error in fn_xy: \nCannot open " + std::string(42, 's') + "....");
  EXPECT_TRUE(ccl_error_subject.empty());
}

// Callers no call named (compiled beforehand) go by their shorter names.
TEST_F(reports_after_commands, TheTracebackNamesTheInnermostCallerFirst) {
  ccl_forget_call_names();
  ccl_error = -285;
  ccl_command = 5;
  ccl_call_depth = 2;
  ccl_call_ids[0] = 6;
  ccl_call_ids[1] = 0x2001;
  ccl_error_subject = "t.cdb";
  report_command_status();
  EXPECT_EQ(reports()[0], "2:Error in sfr: \nTable file t.cdb not found.");
  print_newline();
  EXPECT_EQ(area_lines(1), (std::vector<std::string>{"Called from:", "   fn", "   outer", ""}));
}

TEST_F(reports_after_commands, ANumberedPlaceholderReadsZerosNotTheSubject) {
  ccl_error = -202;
  ccl_error_subject = "subject";
  report_command_status();
  EXPECT_EQ(reports()[0], "2:Error: \nZeros 0 and ");
}

}  // namespace
