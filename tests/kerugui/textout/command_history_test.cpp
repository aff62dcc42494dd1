// The command line: commits into the history ring, recall, key editing, prompted answers
// and the quit test. The edit edit is a plain text with a selection here.

#include "textout/textout_state.h"
#include "textout_fixture.h"

namespace {

struct edit_field {
  std::string text;
  int start = 0;
  int end = 0;
  // The drop-down list as the history's changes build it.
  std::vector<std::string> list;
};
edit_field edit;

class command_line : public textout_fixture {
 protected:
  void SetUp() override {
    textout_fixture::SetUp();
    edit = {};
    textout_hooks.command_edit_text = [](int* s, int* e) {
      *s = edit.start;
      *e = edit.end;
      return edit.text;
    };
    textout_hooks.set_command_edit = [](const char* text, int s, int e) {
      edit.text = text;
      edit.start = s;
      edit.end = e;
    };
    textout_hooks.history_list_changed = [](const history_change& c) {
      std::vector<std::string>& l = edit.list;
      switch (c.kind) {
        case history_change::added:
          l.insert(l.begin(), c.line);
          l.resize(std::min<std::size_t>(l.size(), static_cast<std::size_t>(c.count)));
          break;
        case history_change::replaced: l.at(static_cast<std::size_t>(c.place)) = c.line; break;
        case history_change::dropped: l.erase(l.begin() + c.place); break;
        case history_change::cleared: l.clear(); break;
      }
      EXPECT_EQ(l.size(), static_cast<std::size_t>(c.count));
    };
  }
  // A line submitted and run by the main loop (nothing runs it here but the commit).
  static void enter(const std::string& line) {
    submit_command_line(line.c_str());
    commit_history_line();
  }
  // The stored lines, newest first, which the list's changes must have built too.
  static std::vector<std::string> history() {
    EXPECT_EQ(edit.list, command_history_lines());
    return command_history_lines();
  }
};

TEST_F(command_line, CommitTrimsAQuestionMarkAndDropsRepeatsAndEmptyLines) {
  set_pref_bool(pref_output_echo, 1);
  const struct {
    const char* typed;
    const char* stored;  // null: nothing stored
  } cases[] = {
      {"?", nullptr},
      {"glass_list ?  ", "glass_list"},
      {"size ? 3", "size ? 3"},
      {"ends in a blank ", "ends in a blank "},
      {"ends in a blank ", nullptr},
  };
  for (const auto& c : cases) {
    const auto before = history();
    enter(c.typed);
    if (c.stored) {
      ASSERT_FALSE(history().empty());
      EXPECT_EQ(history().front(), c.stored) << c.typed;
      EXPECT_EQ(history().size(), before.size() + (before.empty() || before.front() != c.stored ? 1 : 0));
    } else {
      EXPECT_EQ(history(), before) << c.typed;
    }
    EXPECT_EQ(echo_pending, 0);
  }
  // Every stored line was echoed by its commit, the repeat too; the bare "?" was not.
  EXPECT_EQ(lines(1), (std::vector<std::string>{"", ">> glass_list", "", ">> size ? 3", "", ">> ends in a blank ", "",
                                                ">> ends in a blank "}));
}

TEST_F(command_line, TheFortyFirstLineRemovesTheOldestOnlyWhenStored) {
  for (int k = 1; k <= 40; ++k) enter("line " + std::to_string(k));
  EXPECT_EQ(history().size(), 40u);
  enter("line 40");  // a repeat: the oldest line survives
  enter("?");        // empty after trimming: so does it
  EXPECT_EQ(history().back(), "line 1");
  enter("line 41");
  EXPECT_EQ(history().size(), 40u);
  EXPECT_EQ(history().back(), "line 2");
  EXPECT_EQ(history().front(), "line 41");
}

TEST_F(command_line, AMarkedLineIsReplacedOrDroppedWhereverItNowIs) {
  // A call whose line is marked while it runs (as the argument dialog does), then `later`
  // lines typed while the mark is held; the marked line is then replaced or dropped.
  const struct {
    const char* name;
    const char* call;
    int later;                          // lines typed after the call
    std::vector<std::string> replaced;  // newest first; the call's line as "X"
    std::vector<std::string> dropped;
  } cases[] = {
      {"newest", "proc", 0, {"X", "before"}, {"before"}},
      {"middle", "proc", 2, {"later 2", "later 1", "X", "before"}, {"later 2", "later 1", "before"}},
      {"repeat stores no line", "before", 1, {"later 1", "before"}, {"later 1", "before"}},
  };
  for (const bool replace : {true, false}) {
    for (const auto& c : cases) {
      clear_command_history();
      enter("before");
      submit_command_line(c.call);
      const std::uint64_t mark = claim_pending_history_line();
      EXPECT_NE(mark, 0u) << c.name;
      EXPECT_EQ(claim_pending_history_line(), mark) << c.name;  // one line, one mark
      commit_history_line();
      for (int k = 1; k <= c.later; ++k) enter("later " + std::to_string(k));
      if (replace) {
        replace_history_line(mark, "X");
        EXPECT_EQ(history(), c.replaced) << c.name;
      } else {
        drop_history_line(mark);
        EXPECT_EQ(history(), c.dropped) << c.name;
      }
    }
  }
  // Nothing pending: no mark. A line pushed out of the ring is neither replaced nor
  // dropped, and nothing else is touched in its place.
  EXPECT_EQ(claim_pending_history_line(), 0u);
  clear_command_history();
  submit_command_line("proc");
  const std::uint64_t mark = claim_pending_history_line();
  commit_history_line();
  for (int k = 1; k <= 40; ++k) enter("later " + std::to_string(k));
  const auto full = history();
  replace_history_line(mark, "X");
  drop_history_line(mark);
  EXPECT_EQ(history(), full);
  // A later line is not given the mark of the dropped one.
  enter("new");
  drop_history_line(mark);
  EXPECT_EQ(history().front(), "new");
}

TEST_F(command_line, RecallWalksTheHistoryAndRestoresTheTypedText) {
  recall_older_command();
  EXPECT_EQ(edit.text, "");  // an empty history does nothing
  enter("one");
  enter("two");
  edit.text = "typing";
  edit.start = edit.end = 6;
  recall_older_command();
  EXPECT_EQ(edit.text, "two");
  EXPECT_EQ(edit.end, 3);
  recall_older_command();
  EXPECT_EQ(edit.text, "one");
  recall_older_command();  // the oldest line is shown: nothing more
  EXPECT_EQ(edit.text, "one");
  recall_newer_command();
  recall_newer_command();
  EXPECT_EQ(edit.text, "typing");
  recall_newer_command();
  EXPECT_EQ(edit.text, "typing");
}

TEST_F(command_line, AfterClearingOneStoredLineIsRecalled) {
  enter("a");
  enter("b");
  edit.text = "b";
  edit.start = 0;
  edit.end = 1;
  clear_command_history();
  EXPECT_EQ(edit.text, "");
  EXPECT_TRUE(history().empty());
  enter("c");
  recall_older_command();
  EXPECT_EQ(edit.text, "c");
}

TEST_F(command_line, KeyEditing) {
  struct key_case {
    const char* text;
    int start, end;
    int key;
    bool shift;
    const char* after;
    int after_start, after_end;
  };
  const key_case cases[] = {
      {"abc", 0, 3, ' ', false, "", 0, 0},      // a blank over the whole line clears it
      {"abc", 0, 3, 2, false, "abc", 3, 3},     // End with all selected: caret to the end
      {"abc", 0, 3, 1, false, "abc", 0, 0},     // Home with all selected: caret to the start
      {"abc", 2, 2, 8, false, "ac", 1, 1},      // Backspace
      {"abc", 0, 0, 8, false, "abc", 0, 0},     // Backspace at the start
      {"abc", 1, 1, 127, false, "ac", 1, 1},    // Delete
      {"abc", 1, 2, 'x', false, "axc", 2, 2},   // a character replaces the selection
      {"abc", 1, 2, 1, true, "abc", 0, 2},      // Shift+Home selects to the start
      {"abc", 1, 2, 2, true, "abc", 1, 3},      // Shift+End selects to the end
      {"abc", 3, 3, ' ', false, "abc ", 4, 4},  // a blank after text is typed
  };
  for (const auto& c : cases) {
    edit.text = c.text;
    edit.start = c.start;
    edit.end = c.end;
    shift_key_down = c.shift;
    edit_command_line_key(c.key);
    EXPECT_EQ(edit.text, c.after) << c.text << " key " << c.key;
    EXPECT_EQ(edit.start, c.after_start) << c.text << " key " << c.key;
    EXPECT_EQ(edit.end, c.after_end) << c.text << " key " << c.key;
  }
}

TEST_F(command_line, PromptedAnswersAreAppendedToThePendingLine) {
  submit_command_line("glass_list ? ");
  prompted_argument_count = 2;
  append_prompted_arguments("SCHOTT", 1);
  append_prompted_arguments("5", 0);
  append_prompted_arguments("ignored", 0);
  EXPECT_STREQ(pending_command_text(), "glass_list  \"SCHOTT\" 5");
  submit_command_line("size ? 3");
  prompted_argument_count = 1;
  append_prompted_arguments("4", 0);
  EXPECT_STREQ(pending_command_text(), "size ? 3");
  submit_command_line(std::string(300, 'l').c_str());
  EXPECT_EQ(std::string(pending_command_text()).size(), 255u);
}

TEST_F(command_line, QuitAndExitLines) {
  const struct {
    const char* line;
    bool quit;
  } cases[] = {{"quit", true}, {"QUITALL", true}, {"Exit 3", true}, {"QUI", false}, {" quit", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(is_quit_command(c.line), c.quit) << c.line;
}

}  // namespace
