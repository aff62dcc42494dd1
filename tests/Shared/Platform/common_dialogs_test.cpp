#include "Platform/CommonDialogs.h"
#include "Platform/Window.h"
#include "QevGlobals/QevMessages.h"
#include "qt_test_environment.h"

#include "Platform/MessageBox.h"

#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

class CommonDialogsTest : public PlatformTest {
 protected:
  void TearDown() override {
    set_scripted_answer_source({});
    PlatformTest::TearDown();
  }
  FileDialogRequest save_lens() {
    FileDialogRequest r;
    r.mode = FileDialogRequest::Mode::save;
    r.title = "Save lens";
    r.filters = {{"Lens files", "*.len"}, {"Text files", "*.txt"}, {"All files", "*.*"}};
    r.filter_index = 1;
    r.default_extension = "len";
    r.overwrite_prompt = true;
    r.on_type_change = [](int index) { return index == 2 ? std::string("txt") : std::string(); };
    return r;
  }
};

TEST_F(CommonDialogsTest, ScriptedSaveDialogReturnsItsPath) {
  const std::string folder = scratch_folder();
  const struct {
    std::string answer;
    std::string path;
    int index;
  } cases[] = {
      {folder + "doublet", folder + "doublet.len", 1},      // the default extension is added
      {folder + "doublet.seq", folder + "doublet.seq", 1},  // but not to a name that has one
      {folder + "notes|2", folder + "notes.txt", 2},        // another type, its own extension
      {folder + "any|3", folder + "any", 3},                // a type without extension
  };
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    queue_dialog_answer(c.answer);
    const auto r = file_dialog(save_lens());
    ASSERT_TRUE(r) << c.answer;
    EXPECT_EQ(r->path, c.path);
    EXPECT_EQ(r->filter_index, c.index);
  }
  EXPECT_FALSE(file_dialog(save_lens())) << "nothing queued: cancelled";
  queue_dialog_answer("");
  EXPECT_FALSE(file_dialog(save_lens())) << "an empty answer cancels";
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("Save lens: save file -> cancelled"), std::string::npos) << shown;
}

TEST_F(CommonDialogsTest, SavingOverAFileAsksFirst) {
  const std::string existing = scratch_folder() + "existing.len";
  std::ofstream(existing) << "x";
  for (int reply : {answer_no, answer_yes}) {
    set_scripted_answer_source([reply](std::uint32_t, const std::vector<int>&) { return reply; });
    queue_dialog_answers(existing + ";" + scratch_folder() + "fresh");
    testing::internal::CaptureStderr();
    const auto r = file_dialog(save_lens());
    const std::string shown = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r);
    // Refusing to replace takes the user back to the dialog: the next answer.
    EXPECT_EQ(r->path, reply == answer_yes ? existing : scratch_folder() + "fresh.len");
    EXPECT_NE(shown.find("already exists"), std::string::npos);
    while (pending_dialog_answers() > 0) file_dialog(save_lens());
  }
}

TEST_F(CommonDialogsTest, OpeningWantsAnExistingFile) {
  FileDialogRequest r;
  r.title = "Open lens";
  r.filters = {{"Lens files", "*.len"}};
  r.default_extension = "len";
  r.must_exist = true;
  const std::string existing = scratch_folder() + "present.len";
  std::ofstream(existing) << "x";
  queue_dialog_answers(scratch_folder() + "missing.len;" + scratch_folder() + "present");
  testing::internal::CaptureStderr();
  const auto chosen = file_dialog(r);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->path, existing);
}

TEST_F(CommonDialogsTest, ColourFontAndPrintAnswers) {
  std::array<Colour, 16> custom{};
  queue_dialog_answers("255,128,0;;DejaVu Sans Mono,14;;file=/tmp/out.pdf;");
  testing::internal::CaptureStderr();
  EXPECT_EQ(colour_dialog(no_window, 0, custom), rgb(255, 128, 0));
  EXPECT_FALSE(colour_dialog(no_window, 0, custom));
  const auto font = font_dialog(no_window, FontSpec{}, "Choose Output Font:", true);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->face, "DejaVu Sans Mono");
  EXPECT_EQ(font->height, -14);
  EXPECT_TRUE(font->fixed_pitch);
  EXPECT_FALSE(font_dialog(no_window, FontSpec{}, "Choose Output Font:", true));
  const auto print = print_dialog(no_window, PrintSetup{});
  ASSERT_TRUE(print);
  EXPECT_EQ(print->output_file, "/tmp/out.pdf");
  EXPECT_FALSE(page_setup_dialog(no_window, PrintSetup{}));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(pending_dialog_answers(), 0u);
}

// "?help" presses the Help button: the dialog's help runs and the dialog goes on to take
// its answer; a dialog without help says so and goes on too.
TEST_F(CommonDialogsTest, HelpInPrintDialogsKeepsThemOpen) {
  using Dialog = std::optional<PrintSetup> (*)(Window, const PrintSetup&, const std::function<void()>&);
  const struct {
    Dialog dialog;
    const char* asked;
  } dialogs[] = {{&print_dialog, "Print: print"}, {&page_setup_dialog, "Print: page set-up"}};
  for (const auto& d : dialogs) {
    int helped = 0;
    queue_dialog_answers("?help;?help;file=/tmp/help.pdf;?help;");
    testing::internal::CaptureStderr();
    const auto chosen = d.dialog(no_window, PrintSetup{}, [&helped] { ++helped; });
    const auto cancelled = d.dialog(no_window, PrintSetup{}, {});
    const std::string shown = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(chosen) << d.asked;
    EXPECT_EQ(chosen->output_file, "/tmp/help.pdf");
    EXPECT_EQ(helped, 2) << d.asked;
    EXPECT_FALSE(cancelled) << d.asked;
    EXPECT_NE(shown.find(std::string(d.asked) + " -> ?help\nPrint: no help\n" + d.asked + " -> cancelled"),
              std::string::npos)
        << shown;
    EXPECT_EQ(pending_dialog_answers(), 0u);
  }
}

}  // namespace
