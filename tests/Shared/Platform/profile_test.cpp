#include "Platform/Profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

using namespace platform;

namespace {

class ProfileTest : public testing::Test {
 protected:
  void SetUp() override {
    file_ = testing::TempDir() + "profile_" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
    std::ofstream out(file_, std::ios::binary);
    out << "; settings of the workbench\r\n"
           "[Program]\r\n"
           "Public_directory = /opt/keru/public\r\n"
           "Private_directory=\"/home/u/private\"\r\n"
           "Count=12abc\r\n"
           "Mask=0x1F\r\n"
           "\r\n"
           "[Graphics]\r\n"
           "White=On\r\n";
  }
  void TearDown() override { std::remove(file_.c_str()); }

  std::string contents() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string file_;
};

TEST_F(ProfileTest, ReadsWithPrivateProfileRules) {
  struct Case {
    const char* section;
    const char* key;
    std::size_t size;
    const char* expected;
  };
  const Case cases[] = {
      {"Program", "Public_directory", 1024, "/opt/keru/public"},  // blanks around "=" go
      {"PROGRAM", "public_DIRECTORY", 1024, "/opt/keru/public"},  // names ignore case
      {"Program", "Private_directory", 1024, "/home/u/private"},  // one pair of quotes goes
      {"Program", "Public_directory", 5, "/opt"},                 // a buffer of 5 keeps 4
      {"Program", "Missing", 1024, "default"},
      {"Nowhere", "White", 1024, "default"},
      {"Graphics", "Mask", 1024, "default"},  // a key of another section
      {"graphics", "white", 4, "On"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_profile_string(file_, c.section, c.key, "default", c.size), c.expected) << c.section << "/" << c.key;
  EXPECT_EQ(read_profile_string(testing::TempDir() + "no_such.ini", "Program", "Count", "d"), "d");
}

TEST_F(ProfileTest, ReadsIntegers) {
  EXPECT_EQ(read_profile_int(file_, "Program", "Count", 7), 12);
  EXPECT_EQ(read_profile_int(file_, "Program", "Mask", 7), 31);
  EXPECT_EQ(read_profile_int(file_, "Graphics", "White", 7), 0) << "a word is no number";
  EXPECT_EQ(read_profile_int(file_, "Graphics", "Missing", -3), -3);
}

TEST_F(ProfileTest, WritesReplaceAddAndDelete) {
  ASSERT_TRUE(write_profile_string(file_, "program", "COUNT", "5"));
  ASSERT_TRUE(write_profile_string(file_, "Program", "Current_directory", "/data"));
  ASSERT_TRUE(write_profile_string(file_, "New", "Key", "v"));
  ASSERT_TRUE(write_profile_string(file_, "Graphics", "White", std::nullopt));
  ASSERT_TRUE(write_profile_string(file_, "Graphics", "Absent", std::nullopt));
  ASSERT_TRUE(write_profile_string(file_, "Absent", "Absent", std::nullopt));

  EXPECT_EQ(contents(),
            "; settings of the workbench\n"
            "[Program]\n"
            "Public_directory = /opt/keru/public\n"
            "Private_directory=\"/home/u/private\"\n"
            "COUNT=5\n"
            "Mask=0x1F\n"
            "Current_directory=/data\n"
            "\n"
            "[Graphics]\n"
            "[New]\n"
            "Key=v\n");
  EXPECT_EQ(read_profile_string(file_, "Graphics", "White", "gone"), "gone");

  ASSERT_TRUE(delete_profile_section(file_, "graphics"));
  EXPECT_EQ(profile_section_names(file_), (std::vector<std::string>{"Program", "New"}));
  EXPECT_EQ(profile_key_names(file_, "new"), (std::vector<std::string>{"Key"}));
}

// A guarded entry is written only while the file holds no value for its key or still its
// guard (none: the key was missing): what another program wrote meanwhile stays, and the rest
// of the file with it.
TEST_F(ProfileTest, GuardedEntriesLeaveWhatAnotherProgramWrote) {
  struct Case {
    const char* key;
    std::optional<std::string> guard;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"Count", "12abc", "5", "5"},             // still as read: written
      {"Mask", "0x10", "0x2", "0x1F"},          // changed by another program: kept
      {"Absent", std::nullopt, "new", "new"},   // still missing: written
      {"Public_directory", std::nullopt, "/x", "/opt/keru/public"},  // made by another program: kept
      {"Removed", "was here", "back", "back"},  // removed meanwhile: written again
  };
  std::vector<ProfileEntry> entries;
  for (const Case& c : cases) entries.push_back({"Program", c.key, c.value, false, true, c.guard});
  entries.push_back({"Graphics", "White", "Off", false, false, std::nullopt});  // unguarded: written
  ASSERT_TRUE(write_profile_strings(file_, entries));
  for (const Case& c : cases) EXPECT_EQ(read_profile_string(file_, "Program", c.key, "none"), c.expected) << c.key;
  EXPECT_EQ(read_profile_string(file_, "Graphics", "White", "none"), "Off");
  EXPECT_EQ(contents().rfind("; settings of the workbench\n[Program]\n", 0), 0u) << contents();
}

// Reads keep what they parsed of the file, so a file rewritten in place behind their back,
// at the same size and within the same tick of the file system's clock, must still be read
// anew; and a write that changes nothing must leave the file alone rather than replace it.
TEST_F(ProfileTest, ReadsFollowTheFileAndWritesOfTheSameValueLeaveIt) {
  EXPECT_EQ(read_profile_string(file_, "Graphics", "White", ""), "On");
  {
    std::fstream in_place(file_, std::ios::binary | std::ios::in | std::ios::out);
    in_place.seekp(static_cast<std::streamoff>(contents().find("White=On") + 6));
    in_place << "No";
  }
  EXPECT_EQ(read_profile_string(file_, "Graphics", "White", ""), "No");

  struct stat before {};
  ASSERT_EQ(stat(file_.c_str(), &before), 0);
  const std::string text = contents();
  ASSERT_TRUE(write_profile_string(file_, "graphics", "White", "No")) << "the line reads White=No already";
  ASSERT_TRUE(write_profile_strings(file_, {{"Program", "Mask", "0x1F"}, {"Absent", "Key", std::nullopt}}));
  struct stat after {};
  ASSERT_EQ(stat(file_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
  EXPECT_EQ(contents(), text) << "line ends and all";

  ASSERT_TRUE(write_profile_string(file_, "Graphics", "White", "Off"));
  ASSERT_EQ(stat(file_.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "a change replaces the file";
  EXPECT_EQ(read_profile_string(file_, "Graphics", "White", ""), "Off");
}

TEST_F(ProfileTest, ReadRunsReadTheFileOnceAndSeeTheirOwnWrites) {
  const auto rewrite_white = [this](const char* two) {
    std::fstream in_place(file_, std::ios::binary | std::ios::in | std::ios::out);
    in_place.seekp(static_cast<std::streamoff>(contents().find("White=") + 6));
    in_place << two;
  };
  {
    const ProfileReadRun run(file_);
    EXPECT_EQ(read_profile_string(file_, "Graphics", "White", ""), "On");
    rewrite_white("No");
    EXPECT_EQ(read_profile_string(file_, "Graphics", "White", ""), "On") << "the run's reading stands";
    {
      const ProfileReadRun nested(file_);
      ASSERT_TRUE(write_profile_string(file_, "Program", "Mask", "7"));
    }
    EXPECT_EQ(read_profile_int(file_, "Program", "Mask", 0), 7)
        << "a write is seen within the run, and an ended nested run keeps it open";
    EXPECT_EQ(read_profile_string(file_, "Graphics", "White", ""), "No") << "read again after the write";
    rewrite_white("Up");
    EXPECT_EQ(read_profile_string(file_, "Graphics", "White", ""), "No");
  }
  EXPECT_EQ(read_profile_string(file_, "Graphics", "White", ""), "Up") << "after the run the file is read again";
}

TEST_F(ProfileTest, WritingCreatesTheFile) {
  const std::string fresh = testing::TempDir() + "fresh_profile.ini";
  std::remove(fresh.c_str());
  ASSERT_TRUE(write_profile_string(fresh, "Program", "Public_directory", "/p"));
  EXPECT_EQ(read_profile_string(fresh, "program", "public_directory", ""), "/p");
  std::remove(fresh.c_str());
}

}  // namespace

namespace {

TEST(ProfileEncodingTest, WindowsAnsiValuesAndByteOrderMarks) {
  const std::string file = testing::TempDir() + "profile_encoding.ini";
  std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF[General]\r\nLanguage=Fran\xE7"
                                           "ais\r\nUnit=\xC2\xB5m\r\n";
  EXPECT_EQ(read_profile_string(file, "general", "language", ""),
            "Fran\xC3\xA7"
            "ais")
      << "Latin-1 read as such";
  EXPECT_EQ(read_profile_string(file, "General", "Unit", ""), "\xC2\xB5m") << "UTF-8 kept";
  ASSERT_TRUE(write_profile_string(file, "General", "Unit", "mm"));
  std::stringstream s;
  s << std::ifstream(file, std::ios::binary).rdbuf();
  EXPECT_EQ(s.str(),
            "\xEF\xBB\xBF[General]\nLanguage=Fran\xE7"
            "ais\nUnit=mm\n")
      << "other lines keep their bytes";
  std::remove(file.c_str());
}

TEST(ProfileEncodingTest, BuffersCountCharactersAndNamesMayBeAnsi) {
  const std::string file = testing::TempDir() + "profile_characters.ini";
  // "\xC0\xAF" is an overlong "/", which no UTF-8 decoder may accept: its line is Latin-1.
  std::ofstream(file, std::ios::binary) << "[Units]\nUnit=\xC2\xB5\xC2\xB5\xC2\xB5m\nPath=a\xC0\xAF"
                                           "b\n[Gl\xE4ser]\nCrown=BK7\n";
  struct Case {
    const char* key;
    std::size_t size;
    const char* expected;
  };
  const Case cases[] = {
      {"Unit", 3, "\xC2\xB5\xC2\xB5"},  // two characters of four bytes, never a cut one
      {"Unit", 5, "\xC2\xB5\xC2\xB5\xC2\xB5m"},
      {"Path", 1024,
       "a\xC3\x80\xC2\xAF"
       "b"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_profile_string(file, "Units", c.key, "", c.size), c.expected) << c.key << c.size;
  EXPECT_EQ(read_profile_string(file, "GL\xC3\xA4SER", "crown", ""), "BK7");
  EXPECT_EQ(profile_section_names(file), (std::vector<std::string>{"Units", "Gl\xC3\xA4ser"}));
  EXPECT_EQ(read_profile_string(file, "Nowhere", "Unit", "\xC2\xB5\xC2\xB5", 2), "\xC2\xB5")
      << "a default is cut alike";
  std::remove(file.c_str());
}

}  // namespace

namespace {

// A value comes back from the file as it was written, or the write is refused and the key
// keeps what it held: no value may add a key or a section, or lose its own blanks and quotes.
TEST(ProfileValueTest, EveryValueReadsBackAsWrittenOrIsRefused) {
  const std::string file = testing::TempDir() + "profile_values.ini";
  struct Case {
    std::string value;
    bool stored;
  };
  const Case cases[] = {
      {"/lenses/plain.len", true},
      {"/x/notes\nText_editor=sh -c \"touch X\"\n.len", false},
      {"/x/a\rb.len", false},
      {"/x/a\tb.len", false},
      {"/x/del\x7F.len", false},
      {"/x/next \xC2\x85line.len", false},  // U+0085, a line end to some readers
      {"/x/latin \xE9t\xE9.len", false},    // read back as Latin-1 it would change
      {"/x/\xC3\xA9t\xC3\xA9.len", true},
      {"/x/[Lens]", true},
      {"[Lens]", true},
      {"/x/a=b.len", true},
      {"; not a comment", true},
      {"\"quoted\"", true},
      {"'single'", true},
      {"\"", true},
      {"  blanks  ", true},
      {"", true},
  };
  for (const Case& c : cases) {
    std::remove(file.c_str());
    ASSERT_TRUE(write_profile_string(file, "Program", "Lens_file", "before"));
    EXPECT_EQ(write_profile_string(file, "Program", "Lens_file", c.value), c.stored) << c.value;
    EXPECT_EQ(read_profile_string(file, "Program", "Lens_file", "missing"), c.stored ? c.value : "before") << c.value;
    EXPECT_EQ(profile_section_names(file), std::vector<std::string>{"Program"}) << c.value;
    EXPECT_EQ(profile_key_names(file, "Program"), std::vector<std::string>{"Lens_file"}) << c.value;
  }
  std::remove(file.c_str());
}

TEST(ProfileValueTest, NamesTheReaderWouldTakeDifferentlyAreRefusedAndTheRestWritten) {
  const std::string file = testing::TempDir() + "profile_names.ini";
  std::remove(file.c_str());
  EXPECT_FALSE(write_profile_strings(file, {{"Program", "Good", "1"},
                                            {"Pro]gram", "Key", "2"},
                                            {"Program", "Key=Value", "3"},
                                            {"Program", "Line\nKey", "4"},
                                            {"Program", "Other", "a\nb"},
                                            {"Program", "Last", "5"}}));
  EXPECT_EQ(profile_section_names(file), std::vector<std::string>{"Program"});
  EXPECT_EQ(profile_key_names(file, "Program"), (std::vector<std::string>{"Good", "Last"}));
  std::remove(file.c_str());
}

}  // namespace
