// Slot files, the editors' undo copies: where they live, what comparing and restoring them
// does, and a slot file that cannot be written; the editor's files and the lens as text.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/CommonDialogs.h"
#include "Platform/MessageBox.h"
#include "lens/condition_records.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "../recording_sink.h"
#include "base/report_sink.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lens_files_fixture.h"
#include "lensfiles/lens_files.h"
#include "lensfiles/lens_reader.h"
#include "lensfiles/lens_writer.h"
#include "textout/textout.h"

namespace fs = std::filesystem;

namespace {

constexpr int sheet_slot = -1506;

const std::vector<std::string> singlet_rows = {
    "LEN NEW \"singlet\"", "NXT", "GLA N-BK7", "RD 51.5", "TH 4", "NXT", "RD -51.5", "TH 48", "NXT", "END"};

class slot_files : public lens_files_test {
 protected:
  void SetUp() override {
    lens_files_test::SetUp();
    set_pref_bool(pref_revert_enable, 1);
    reset_slot_files();
    platform::set_scripted_answer_source([this](std::uint32_t, const std::vector<int>&) {
      ++questions_;
      return answer_;
    });
  }
  void TearDown() override {
    platform::set_scripted_answer_source({});
    std::error_code ignored;
    fs::remove(slot_file(), ignored);
    reset_slot_files();
    lens_files_test::TearDown();
  }
  std::string slot_file() const { return slot_folder() + "/" + sink::msg_text(sheet_slot) + ".len"; }
  int questions_ = 0;
  int answer_ = platform::answer_cancel;
};

TEST_F(slot_files, LiveInAFolderOnlyTheUserReaches) {
  type(singlet_rows);
  save_lens_slot(sheet_slot);
  struct stat info {};
  ASSERT_EQ(stat(slot_folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, getuid());
  EXPECT_TRUE(fs::exists(slot_file()));
  EXPECT_EQ(fs::path(slot_file()).parent_path(), fs::path(slot_folder()));
}

// The folder lives in the temporary folder, where another user may take its name after it
// went: a link or a folder others may write put in its place is passed over for a new one of
// the user's own, and nothing is written into it or where the link leads.
TEST_F(slot_files, AFolderPutInThePlaceOfTheirsIsNotWrittenInto) {
  type(singlet_rows);
  const fs::path elsewhere = fs::path(testing::TempDir()) / "slot_files_elsewhere";
  for (const bool link : {true, false}) {
    save_lens_slot(sheet_slot);
    const std::string first = slot_folder();
    fs::remove_all(first);
    fs::remove_all(elsewhere);
    fs::create_directory(elsewhere);
    if (link) {
      fs::create_directory_symlink(elsewhere, first);
    } else {
      fs::create_directory(first);
      fs::permissions(first, fs::perms::all);
    }
    save_lens_slot(sheet_slot);
    EXPECT_NE(slot_folder(), first) << (link ? "link" : "open folder");
    EXPECT_TRUE(fs::exists(slot_file()));
    EXPECT_TRUE(fs::is_empty(link ? elsewhere : fs::path(first))) << (link ? "link" : "open folder");
    fs::remove_all(first);
  }
  fs::remove_all(elsewhere);
}

TEST_F(slot_files, UndoTheEditsOfAnEditor) {
  type(singlet_rows);
  set_pref_string(pref_lens_file, "/lenses/singlet.len");
  save_lens_slot(sheet_slot);
  const std::string before = lens_text();

  EXPECT_EQ(compare_lens_slot(sheet_slot), 1);
  EXPECT_EQ(questions_, 0);
  ASSERT_EQ(run("rd 1 60"), 0);
  EXPECT_EQ(compare_lens_slot(sheet_slot), -9999);  // changed: the question is asked
  EXPECT_EQ(questions_, 1);
  ASSERT_EQ(run("rd 1 51.5"), 0);
  EXPECT_EQ(compare_lens_slot(sheet_slot), 1);  // changed back
  EXPECT_EQ(questions_, 1);

  // Restored and kept (-1), restored and removed (1), removed only (0).
  ASSERT_EQ(run("rd 1 60"), 0);
  set_pref_string(pref_lens_file, "/elsewhere/other.len");
  restore_lens_slot(sheet_slot, -1);
  EXPECT_EQ(lens_text(), before);
  EXPECT_STREQ(pref_string(pref_lens_file), "/lenses/singlet.len");
  EXPECT_TRUE(fs::exists(slot_file()));
  ASSERT_EQ(run("th 1 9"), 0);
  restore_lens_slot(sheet_slot, 1);
  EXPECT_EQ(lens_text(), before);
  EXPECT_FALSE(fs::exists(slot_file()));
  save_lens_slot(sheet_slot);
  ASSERT_EQ(run("th 1 9"), 0);
  const std::string edited = lens_text();
  restore_lens_slot(sheet_slot, 0);
  EXPECT_EQ(lens_text(), edited);
  EXPECT_FALSE(fs::exists(slot_file()));
}

TEST_F(slot_files, AFailedSlotTurnsSlotFilesOffButNotTheSaveQuestion) {
  type(singlet_rows);
  // A folder where the slot file should be: no file can take its name, whoever runs this.
  fs::create_directory(slot_file());
  recorded_output.clear();
  save_lens_slot(sheet_slot);
  EXPECT_TRUE(reported("box", -1548)) << recorded_output;
  EXPECT_TRUE(pref_bool(pref_revert_enable));
  fs::remove(slot_file());

  // Off for the run: nothing more is written, compared or restored.
  save_lens_slot(sheet_slot);
  EXPECT_FALSE(fs::exists(slot_file()));
  ASSERT_EQ(run("rd 1 60"), 0);
  const std::string edited = lens_text();
  EXPECT_EQ(compare_lens_slot(sheet_slot), 1);
  restore_lens_slot(sheet_slot, 1);
  EXPECT_EQ(lens_text(), edited);
  EXPECT_EQ(questions_, 0);

  // The changed lens is still guarded when it is about to be lost.
  EXPECT_EQ(check_lens_saved(save_question::before_another_lens), -9999);
  EXPECT_EQ(questions_, 1);
}

TEST_F(slot_files, RevertEnableOffSilencesSlotsAndTheQuestion) {
  type(singlet_rows);
  save_lens_slot(sheet_slot);
  ASSERT_EQ(run("rd 1 60"), 0);
  set_pref_bool(pref_revert_enable, 0);
  EXPECT_EQ(compare_lens_slot(sheet_slot), 1);
  EXPECT_EQ(check_lens_saved(save_question::at_exit), 1);
  EXPECT_EQ(questions_, 0);
}

// Old files kept the lens drawing's ray sets in fewer entries; reading one gives the three
// sets of the new layout: the axial fan, the 0.7 field set and the full-field fan.
TEST_F(slot_files, OldFilesGetTheThreeRaySets) {
  const struct {
    const char* name;
    const char* header;
    const char* rows;
    int count;
    double fields[3];
    int rays[3];
  } cases[] = {
      {"no sets", "KERU 3.00 0 0 0", "DLNF 0\n", 3, {0, 0.7, 1}, {3, 0, 3}},
      {"one set", "// KERU 5.2 0 0 0", "DLNF 1\nDLFP 0 0.2\nDLNR 0 5\n", 3, {0.2, 0.7, 1}, {5, 0, 3}},
      {"axis and edge", "// KERU 5.1 0 0 0", "DLNF 2\nDLFP 1 1\nDLNR 1 7\n", 3, {0, 0.7, 1}, {3, 0, 7}},
      {"new file keeps two", "// KERU 6.0.0.0 0 0 0", "DLNF 2\nDLFP 1 1\nDLNR 1 7\n", 2, {0, 1, 0}, {3, 7, 0}},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(c.header) + "\nLEN NEW \"old\" 0 2\nNXT\nRD 40\nTH 5\nNXT\nEND 2\n" + c.rows;
    ASSERT_EQ(read_path(write_file("old.len", text)), 0) << c.name << recorded_output;
    const drawing_conditions_record& dc = *drawing_conditions;
    ASSERT_EQ(dc.values[6], c.count) << c.name;
    for (int k = 0; k < c.count; ++k) {
      EXPECT_EQ(dc.ray_sets[k].field_y, c.fields[k]) << c.name << " set " << k;
      EXPECT_EQ(dc.ray_sets[k].rays, c.rays[k]) << c.name << " set " << k;
    }
    if (c.count == 3) {
      EXPECT_EQ(dc.ray_sets[1].pupil_first, 0) << c.name;  // the 0.7 set starts blank
      EXPECT_EQ(dc.ray_sets[1].wavelength, 1) << c.name;
    }
  }
}

TEST_F(slot_files, EditorTextSavedAndOpenedThroughTheDialogs) {
  output_to_editor(2);
  print_text_line("first line");
  print_text_line("second line");
  output_to_editor(0);
  platform::queue_dialog_answer(folder_ + "/notes.txt");
  ASSERT_EQ(run("editor_save_as 5"), 0) << recorded_output;
  std::ifstream in(folder_ + "/notes.txt");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "first line\nsecond line\n");
  EXPECT_EQ(std::string(pref_string(pref_edit_file)), folder_ + "/notes.txt");
  EXPECT_EQ(std::string(pref_string(pref_current_text_directory)), folder_);

  // A file that cannot be written keeps the editor's name and the old file.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  if (!std::ofstream(folder_ + "/probe")) {
    recorded_output.clear();
    EXPECT_EQ(run("editor_save"), -9998);
    EXPECT_TRUE(reported("formatted", -1502)) << recorded_output;
  }
  fs::permissions(folder_, fs::perms::owner_all);

  // Emptied, the editor's text differs from its file: the open asks first, and No drops it.
  output_to_editor(2);
  output_to_editor(0);
  EXPECT_EQ(run("editor_open_file 5"), status_cancelled);
  EXPECT_EQ(editor_output_text(), "");
  answer_ = platform::answer_no;
  platform::queue_dialog_answer(folder_ + "/notes.txt");
  ASSERT_EQ(run("editor_open_file 5"), 0) << recorded_output;
  EXPECT_EQ(editor_output_text(), "first line\nsecond line\n");
}

TEST_F(slot_files, LensTextItemHoldsTheLensFile) {
  type(singlet_rows);
  set_pref_string(pref_lens_file, "/lenses/singlet.len");
  ASSERT_EQ(run("lens_text_item"), 0) << recorded_output;
  const std::string item(surface_flags, std::strlen(surface_flags));
  EXPECT_EQ(item, lens_file_text("/lenses/singlet.len"));
  EXPECT_EQ(item.substr(item.find('\n') + 1, 23), "// /lenses/singlet.len\n");
  EXPECT_EQ(surface_flags_size, static_cast<int>(item.size()));
}

}  // namespace
