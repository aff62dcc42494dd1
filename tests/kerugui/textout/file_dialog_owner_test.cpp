// The file dialog over real windows: the editor owns the dialogs it asks for and the main
// window takes no input while they are open, whatever way they end; help asked for in a
// dialog reaches the help pages of its buttons.

#include <filesystem>
#include <vector>

#include "Platform/CommonDialogs.h"
#include "Platform/Window.h"
#include "ccl/builtin_registry.h"
#include "qt_test_environment.h"
#include "textout/file_dialog.h"
#include "textout_fixture.h"
#include "base/program_folders.h"

namespace {

using platform::Window;

Window frame_window, editor_window;

struct help_asked {
  int kind, value;
  bool frame_enabled;
};
std::vector<help_asked> asked;

class file_dialog_owner : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ccl_reset_subsystem();
    start_print_layer();
    public_directory = std::string(KERU_BIN_DIR) + "/public";
    ASSERT_EQ(ccl_load_definitions(0), 0);
    platform::register_class({"plain", platform::default_window_procedure});
    frame_window =
        platform::create_window({"plain", "Frame", platform::style_visible, platform::rect_of_size(0, 0, 300, 200)});
    editor_window =
        platform::create_window({"plain", "Editor", platform::style_visible, platform::rect_of_size(0, 0, 300, 200)});
    textout_hooks.frame_window = [] { return frame_window; };
    textout_hooks.slot_window = [](int slot) { return slot == 5 ? editor_window : platform::no_window; };
    ccl_host.show_help_topic = [](int kind, int value) {
      asked.push_back({kind, value, platform::is_window_enabled(frame_window)});
      return 0;
    };
    asked.clear();
  }
  void TearDown() override {
    while (platform::pending_dialog_answers() > 0) platform::next_dialog_answer();
    stop_print_layer();
    ccl_reset_subsystem();
    PlatformTest::TearDown();
  }
};

// Lists 1379/1380: the editor's text kinds; kind 2 is a command-language source.
TEST_F(file_dialog_owner, TheEditorOwnsItsDialogsAndTheMainWindowWaitsMeanwhile) {
  const struct {
    int mode;
    bool editor_owns;
  } cases[] = {
      {file_dialog_open | file_dialog_of_editor, true},
      {file_dialog_save | file_dialog_of_editor, true},
      {file_dialog_open, false},
      {file_dialog_erase, false},
  };
  const std::string existing = std::filesystem::temp_directory_path() / "keru_owner_test.ccl";
  for (const auto& c : cases) {
    file_prompt prompt{2, c.mode, 1379, 1380, "Text", "/w", "", false};
    const auto made = file_dialog_request(prompt);
    ASSERT_TRUE(std::holds_alternative<platform::FileDialogRequest>(made)) << c.mode;
    // Any other dialog names no owner: the window that asked owns it (platform::asking_window).
    EXPECT_EQ(std::get<platform::FileDialogRequest>(made).owner, c.editor_owns ? editor_window : platform::no_window)
        << c.mode;

    // Help while the dialog is open, then cancel: the main window is enabled again.
    asked.clear();
    platform::queue_dialog_answer("?help");
    platform::queue_dialog_answer("");
    EXPECT_EQ(file_dialog(prompt), file_dialog_cancelled) << c.mode;
    ASSERT_EQ(asked.size(), 1u) << c.mode;
    EXPECT_EQ(asked[0].kind, 1);
    EXPECT_EQ(asked[0].value, 501);
    EXPECT_EQ(asked[0].frame_enabled, !c.editor_owns) << c.mode;
    EXPECT_TRUE(platform::is_window_enabled(frame_window)) << c.mode;
  }
}

TEST_F(file_dialog_owner, F1OverTheDialogsControlsOpensTheirHelp) {
  file_prompt prompt{2, file_dialog_open | file_dialog_of_editor, 1379, 1380, "Text", "/w", "", false};
  for (const char* answer : {"?F1 Private", "?F1 Public", "?F1 Help", "?F1 Files of type", ""})
    platform::queue_dialog_answer(answer);
  EXPECT_EQ(file_dialog(prompt), file_dialog_cancelled);
  ASSERT_EQ(asked.size(), 4u);
  const int contexts[] = {502, 503, 504};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(asked[static_cast<std::size_t>(i)].kind, 1);
    EXPECT_EQ(asked[static_cast<std::size_t>(i)].value, contexts[i]);
  }
  EXPECT_EQ(asked[3].kind, 0) << "another control: the contents";
}

}  // namespace
