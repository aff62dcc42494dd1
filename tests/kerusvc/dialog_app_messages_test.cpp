// The message handler for dialog programs.
#include "kerusvc_test.h"

#include "Platform/Dialog.h"
#include "Platform/MessageBox.h"
#include "Platform/Window.h"
#include "kerusvc/DialogAppMessages.h"
#include "kerusvc/ResourceDialog.h"

namespace {

using DialogAppMessagesTest = KerusvcTest;

// Returns the length of each line of text without its line breaks, so that a test can compare
// where breaks fall. Text without a break gives one length, empty text gives a single 0, and a
// trailing break adds a final 0.
std::vector<size_t> LineLengths(const std::wstring& text) {
  std::vector<size_t> lengths;
  size_t start = 0;
  for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
    lengths.push_back(end - start);
  lengths.push_back(text.size() - start);
  return lengths;
}

TEST_F(DialogAppMessagesTest, MessagesWrapAtTheLastBlankBeforeColumn82ElseAtTheColumn) {
  // A run without blanks is cut by inserting breaks, so no character is lost: 82 + 83 + 35 = 200.
  // The first line holds one character fewer than a full later line.
  EXPECT_EQ(LineLengths(WrapSuppressibleMessage(std::wstring(200, L'x'))), (std::vector<size_t>{82, 83, 35}));
  const std::wstring blankAt60 = std::wstring(60, L'a') + L' ' + std::wstring(39, L'b');
  // Here the break replaces the blank at index 60, so the text keeps its length of 100 characters,
  // and the 39 that follow fit on the second line.
  EXPECT_EQ(WrapSuppressibleMessage(blankAt60), std::wstring(60, L'a') + L'\n' + std::wstring(39, L'b'));
  // A tab at the very start stays as it is, while one further on becomes four blanks.
  EXPECT_EQ(WrapSuppressibleMessage(L"\tab"), L"\tab");
  EXPECT_EQ(WrapSuppressibleMessage(L"ab\tc"), L"ab    c");
}

TEST_F(DialogAppMessagesTest, TheDialogGrowsThirteenPixelsALine) {
  const platform::Window dialog =
      platform::create_dialog(DialogTemplateFromResource(5001), platform::no_window,
                              [](platform::Window, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; });
  const platform::Rect before = platform::window_rect(dialog);
  // Both rectangles are taken before the layout call, since the test checks how far things move
  // and not fixed positions.
  const platform::Rect okBefore = platform::window_rect(platform::control_of(dialog, platform::id_ok));
  LayoutSuppressibleDialog(dialog, std::wstring(200, L'x'));
  // The 200 characters wrap into three lines, two more than one, so the growth is 2 * 13 = 26
  // pixels. The OK button moves down by the same amount.
  EXPECT_EQ(platform::window_rect(dialog).height(), before.height() + 26);
  EXPECT_EQ(platform::window_rect(platform::control_of(dialog, platform::id_ok)).top, okBefore.top + 26);
  EXPECT_EQ(platform::item_text(dialog, 5002),
            std::string(82, 'x') + "\n" + std::string(83, 'x') + "\n" + std::string(35, 'x'));
  platform::destroy_window(dialog);
}

TEST_F(DialogAppMessagesTest, ErrorsWithAPresetAnswerShowAnOkBox) {
  CQevDialogAppMessages handler;
  // Every box is answered with 1, so the false from the first call comes from the preset answer 2
  // and not from the box.
  platform::set_scripted_answer_source([](uint32_t, const std::vector<int>&) { return 1; });
  testing::internal::CaptureStderr();
  handler.SetPresetAnswer(true, 2);
  EXPECT_FALSE(handler.DisplayErrorMessage(L"broken", L"kerugui", true));
  handler.SetPresetAnswer(true, 1);
  EXPECT_TRUE(handler.DisplayErrorMessage(L"broken", L"kerugui", true));
  // Without a preset answer the last argument decides: true shows OK/Cancel and the OK gives true,
  // false shows OK alone and gives false although the box was answered with OK.
  handler.SetPresetAnswer(false, 0);
  EXPECT_TRUE(handler.DisplayErrorMessage(L"broken", L"kerugui", true));
  EXPECT_FALSE(handler.DisplayErrorMessage(L"broken", L"kerugui", false));
  const std::string shown = testing::internal::GetCapturedStderr();
  platform::set_scripted_answer_source(nullptr);
  EXPECT_EQ(shown,
            "kerugui: broken [OK] -> OK\nkerugui: broken [OK] -> OK\n"
            "kerugui: broken [OK/Cancel] -> OK\nkerugui: broken [OK] -> OK\n");
}

TEST_F(DialogAppMessagesTest, AnAutomatedRunShowsAPlainBoxInsteadOfTheSuppressibleDialog) {
  CQevDialogAppMessages handler;
  // The object lives to the end of the test, so the call below runs while it exists.
  CQevAutomatingProductToggle automated;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(handler.DisplaySuppressibleMessage(L"note", L"kerugui", L"Do not show again", 0, true));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "kerugui: note [OK] -> OK\n");
}

}  // namespace
