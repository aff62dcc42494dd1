// The one file dialog over the definitions' type and filter lists, answered headless: the
// kinds it starts with, the folder buttons, the kind chosen, cancel and the refused
// database template.

#include <filesystem>
#include <fstream>

#include "Platform/CommonDialogs.h"
#include "base/status_codes.h"
#include "ccl/builtin_registry.h"
#include "textout/file_dialog.h"
#include "textout_fixture.h"
#include "base/program_folders.h"

namespace {

namespace fs = std::filesystem;

class file_dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ccl_reset_subsystem();
    start_print_layer();
    char pattern[] = "/tmp/keru_dialog_XXXXXX";
    root_ = mkdtemp(pattern);
    public_directory = std::string(KERU_BIN_DIR) + "/public";
    private_directory = root_;
    ASSERT_EQ(ccl_load_definitions(0), 0);
    ASSERT_EQ(amo_load_messages(), 0);
    private_directory = "/home/u/private";
    public_directory = "/opt/keru/public";
    while (platform::pending_dialog_answers() > 0) platform::next_dialog_answer();
  }
  void TearDown() override {
    while (platform::pending_dialog_answers() > 0) platform::next_dialog_answer();
    stop_print_layer();
    ccl_reset_subsystem();
    fs::remove_all(root_);
  }
  std::string root_;
};

// Descriptors 778/779: lens files (kind 1 "*.len"; filters "Lens files" 1, "All files" 0);
// 551/552: any file (kind 5 "*.*"); 1379/1380: the editor's kinds 2-5 and 0.
TEST_F(file_dialogs, KindsGiveTheDefaultExtensionAndTheFolderButtonTargets) {
  const struct {
    int type, types, filters;
    bool subfolders;
    int filter_index;
    const char* extension;
    const char* private_target;
    const char* public_target;
  } cases[] = {
      {1, 778, 779, true, 1, "len", "/home/u/private/len", "/opt/keru/public/len"},
      {1, 778, 779, false, 1, "len", "/home/u/private", "/opt/keru/public"},
      {5, 551, 552, true, 1, "", "/home/u/private", "/opt/keru/public"},
      {4, 1379, 1380, true, 3, "cdb", "/home/u/private/cdb", "/opt/keru/public/cdb"},
      {0, 1379, 1380, true, 5, "", "/home/u/private", "/opt/keru/public"},
  };
  for (const auto& c : cases) {
    const auto made =
        file_dialog_request({c.type, file_dialog_save, c.types, c.filters, "Save", "/w", "/old/x.len", c.subfolders});
    ASSERT_TRUE(std::holds_alternative<platform::FileDialogRequest>(made)) << c.type << " " << c.types;
    const auto& r = std::get<platform::FileDialogRequest>(made);
    EXPECT_EQ(r.filter_index, c.filter_index) << c.type;
    EXPECT_EQ(r.default_extension, c.extension) << c.type;
    EXPECT_EQ(r.file_name, "x.len") << "only the name is proposed";
    ASSERT_EQ(r.folder_buttons.size(), 2u);
    EXPECT_EQ(r.folder_buttons[0].label, "P&rivate");
    EXPECT_EQ(r.folder_buttons[0].folder(r.filter_index), c.private_target) << c.type;
    EXPECT_EQ(r.folder_buttons[1].folder(r.filter_index), c.public_target) << c.type;
  }
  // Picking "All files" moves the buttons to the plain folders and drops the extension.
  const auto lens =
      std::get<platform::FileDialogRequest>(file_dialog_request({1, file_dialog_open, 778, 779, "Open", "", "", true}));
  EXPECT_EQ(lens.on_type_change(2), "");
  EXPECT_EQ(lens.folder_buttons[0].folder(2), "/home/u/private");
  EXPECT_TRUE(lens.must_exist);
  const auto erase = std::get<platform::FileDialogRequest>(
      file_dialog_request({1, file_dialog_erase, 778, 779, "Delete", "", "", true}));
  EXPECT_EQ(erase.ok_label, "Erase");
  EXPECT_TRUE(erase.must_exist);
}

TEST_F(file_dialogs, KindsMissingFromTheListsAreReported) {
  // Kind 0 is not a lens file kind; kind 4 is no lens filter.
  EXPECT_EQ(std::get<int>(file_dialog_request({0, file_dialog_open, 778, 779, "", "", "", false})), -9998);
  EXPECT_EQ(std::get<int>(file_dialog_request({4, file_dialog_open, 1379, 779, "", "", "", false})), -9998);
}

TEST_F(file_dialogs, AnswersFillThePromptOrLeaveItAsItWas) {
  const std::string existing = root_ + "/a.len";
  std::ofstream(existing) << "x\n";
  file_prompt open{1, file_dialog_open, 778, 779, "Open", "/w", "old.len", true};
  platform::queue_dialog_answer(root_ + "/a");
  ASSERT_EQ(file_dialog(open), 0);
  EXPECT_EQ(open.file, existing) << "the kind's extension is added";
  EXPECT_EQ(open.folder, root_);
  EXPECT_EQ(open.type, 1);

  file_prompt all{1, file_dialog_save, 778, 779, "Save", "/w", "old.len", true};
  platform::queue_dialog_answer(root_ + "/notes|2");
  ASSERT_EQ(file_dialog(all), 0);
  EXPECT_EQ(all.file, root_ + "/notes") << "All files adds no extension";
  EXPECT_EQ(all.type, 0);

  file_prompt cancelled{1, file_dialog_save, 778, 779, "Save", "/w", "old.len", true};
  EXPECT_EQ(file_dialog(cancelled), file_dialog_cancelled);
  EXPECT_EQ(cancelled.file, "old.len");
  EXPECT_EQ(cancelled.folder, "/w");

  file_prompt sheet{4, file_dialog_save, 125, 127, "Save Table As", "/w", "t.cdb", false};
  platform::queue_dialog_answer(root_ + "/cdb/_dbtemplate.cdb");
  EXPECT_EQ(file_dialog(sheet), msg_template_refused);
  EXPECT_EQ(sheet.file, "t.cdb") << "the refused name is not taken";
  platform::queue_dialog_answer(root_ + "/parts");
  ASSERT_EQ(file_dialog(sheet), 0);
  EXPECT_EQ(sheet.file, root_ + "/parts.cdb");
}

}  // namespace
