// A lens file's name goes into the settings file as Lens_file and as a recent file. A name
// that holds a line end once wrote keys of its own there (a Text_editor that ran a shell at
// the next start), so a name the settings cannot keep is refused at open and at save, and
// every other name, one with bytes that are no UTF-8 too, comes back from the settings byte
// for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../recording_sink.h"
#include "Platform/Profile.h"
#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "lens_files_fixture.h"
#include "lensfiles/file_commands.h"
#include "lensfiles/file_paths.h"

namespace {

using settings_names = lens_files_test;

const std::vector<std::string> named_singlet = {
    "LEN NEW \"singlet\"", "NXT", "GLA N-BK7", "RD 51.5", "TH 4", "NXT", "RD -51.5", "TH 48", "NXT", "END"};

// The sections and their keys as the program writes them.
std::vector<std::vector<std::string>> settings_layout(const std::string& ini) {
  std::vector<std::vector<std::string>> out;
  for (const std::string& section : platform::profile_section_names(ini)) {
    out.push_back({section});
    for (const std::string& key : platform::profile_key_names(ini, section)) out.back().push_back(key);
  }
  return out;
}

TEST_F(settings_names, NamesTheSettingsCannotKeepAreRefusedAndTheRestComeBack) {
  struct Case {
    const char* what;
    std::string name;
    bool kept;
  };
  const Case cases[] = {
      {"line ends", "notes\nText_editor=sh -c \"touch X\"\n.len", false},
      {"a section", "x\n[Lens]\nMax_surfaces=5\n.len", false},
      {"carriage return", "cr\rname.len", false},
      {"not UTF-8", "caf\xE9.len", true},
      {"bracket", "[Lens].len", true},
      {"equals", "Text_editor=vi.len", true},
      {"semicolon", ";comment.len", true},
      {"quotes", "\"quoted\".len", true},
      {"UTF-8", "caf\xC3\xA9.len", true},
  };
  type(named_singlet);
  const std::string plain = folder_ + "/plain.len";
  ASSERT_EQ(save_lens_to(plain, true), 0) << recorded_output;
  const std::string reference_ini = folder_ + "/reference.ini";
  write_preferences(reference_ini.c_str());
  const auto own_layout = settings_layout(reference_ini);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(save_lens_to(plain, true), 0);
    const std::string path = folder_ + "/" + c.name;
    std::filesystem::copy_file(plain, path, std::filesystem::copy_options::overwrite_existing);
    recorded_output.clear();
    const int opened = open_lens_from(path, true, true);
    const int saved = save_lens_to(path, true);
    const int reopened = open_lens_from(path, true, true);
    if (c.kept) {
      EXPECT_EQ(opened, 0) << recorded_output;
      EXPECT_EQ(saved, 0) << recorded_output;
      EXPECT_EQ(reopened, 0) << recorded_output;
    } else {
      EXPECT_EQ(opened, status_prepared);
      EXPECT_EQ(saved, status_prepared);
      EXPECT_EQ(reopened, status_prepared);
      EXPECT_TRUE(reported("formatted", -3941)) << recorded_output;
      EXPECT_TRUE(reported("formatted", -3942)) << recorded_output;
    }
    const std::string ini = folder_ + "/keru.ini";
    std::filesystem::remove(ini);
    write_preferences(ini.c_str());
    EXPECT_EQ(settings_layout(ini), own_layout);
    const std::string expected = c.kept ? path : plain;
    EXPECT_EQ(platform::read_profile_name(ini, "Program", "Lens_file", ""), expected);
    EXPECT_EQ(platform::read_profile_name(ini, "Program", "MRU_file_1", ""), expected);
    EXPECT_EQ(platform::read_profile_string(ini, "Program", "Text_editor", "none"), "");
    EXPECT_EQ(platform::read_profile_string(ini, "Lens", "Max_surfaces", ""),
              platform::read_profile_string(reference_ini, "Lens", "Max_surfaces", ""));
    std::filesystem::remove(path);
  }
}


// Save lens as offers the title of a lens never saved as its file name: whatever the title
// holds, the name offered stays in the chosen folder, shows no hidden or control bytes, and
// can be kept in the settings as the lens's file name.
TEST(offered_names, AHostileTitleOffersANameThatStaysInItsFolder) {
  const struct {
    const char* title;
    const char* offered;
  } cases[] = {
      {"say \"hi\"; rm -rf //", "say _hi_; rm -rf"},
      {"../../etc/passwd", "etc_passwd"},
      {"line\r\nend", "line__end"},
      {"\x01" "ctl\x7f", "ctl"},
      {"[Lens]\nLens_file=x", "[Lens]_Lens_file=x"},
      {"caf\xc3\xa9 lens", "caf\xc3\xa9 lens"},
      {"bad\xff" "byte", "bad_byte"},
      {"a\\b:c*d?e<f>g|h", "a_b_c_d_e_f_g_h"},
      {" ...", ""},
  };
  for (const auto& c : cases) {
    const std::string name = file_name_from_title(c.title);
    EXPECT_EQ(name, c.offered) << c.title;
    EXPECT_TRUE(platform::profile_value_storable(name)) << c.title;
  }
}

}  // namespace
