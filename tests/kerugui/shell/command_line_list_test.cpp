// The command line's drop-down list against the history it shows: newest first, the oldest
// line gone once 40 are held, lines replaced and dropped by the argument dialog in their
// places, emptied with the history, and the text being typed kept through every change.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Controls.h"
#include "shell/slot_windows.h"
#include "shell_windows_fixture.h"
#include "textout/textout.h"
#include "textout/textout_state.h"

namespace {

class command_line_list : public shell_windows_test {
 protected:
  void SetUp() override {
    shell_windows_test::SetUp();
    install_command_area_hooks();
    clear_command_history();
  }
  static void enter(const std::string& line) {
    submit_command_line(line.c_str());
    commit_history_line();
  }
  static std::vector<std::string> listed() {
    std::vector<std::string> items;
    for (int i = 0; i < platform::list_count(command_line_control()); ++i)
      items.push_back(platform::list_item(command_line_control(), i));
    return items;
  }
};

TEST_F(command_line_list, ShowsTheHistoryNewestFirstThroughEveryChange) {
  enter("first");
  enter("second");
  enter("first");  // not a repeat of the newest: stored again, as the history holds it
  EXPECT_EQ(listed(), (std::vector<std::string>{"first", "second", "first"}));
  EXPECT_EQ(listed(), command_history_lines());
  for (int k = 1; k <= 45; ++k) enter("line " + std::to_string(k));
  ASSERT_EQ(listed().size(), 40u);
  EXPECT_EQ(listed().front(), "line 45");
  EXPECT_EQ(listed().back(), "line 6");
  EXPECT_EQ(listed(), command_history_lines());

  // A dialog's call replaced by its full command, and another dropped, each in its place.
  submit_command_line("proc");
  const std::uint64_t replaced = claim_pending_history_line();
  commit_history_line();
  submit_command_line("other");
  const std::uint64_t dropped = claim_pending_history_line();
  commit_history_line();
  enter("after");
  replace_history_line(replaced, "proc 1, 2");
  drop_history_line(dropped);
  EXPECT_EQ(listed(), command_history_lines());
  EXPECT_EQ(listed()[1], "proc 1, 2");
  EXPECT_EQ(listed().size(), 39u);

  // What the user is typing stays, with its selection.
  platform::set_control_text(command_line_control(), "half typ");
  platform::set_edit_selection(command_line_control(), 2, 5);
  enter("while typing");
  replace_history_line(replaced, "proc 3");
  EXPECT_EQ(platform::control_text(command_line_control()), "half typ");
  EXPECT_EQ(platform::edit_selection(command_line_control()), (std::pair{2, 5}));
  EXPECT_EQ(listed(), command_history_lines());

  clear_command_history();
  EXPECT_TRUE(listed().empty());
  enter("again");
  EXPECT_EQ(listed(), (std::vector<std::string>{"again"}));
}

}  // namespace
