#include <gtest/gtest.h>

#include "../QevGlobals/console_fixture.h"
#include "SysUtilities/IniFile.h"
#include "temp_folder.h"

namespace {

const std::wstring kFixture = L"" KERU_TEST_DATA "/sample.ini";

TEST(IniFile, ReadsValuesAsAPrivateProfileReadDoes) {
  const CIniFile ini(kFixture);
  struct Case {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* defaultValue;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"Program", L"Public_directory", L"d", L"/opt/keru/public"},
      {L"PROGRAM", L"public_DIRECTORY", L"d", L"/opt/keru/public"},
      {L"Program", L"Quoted", L"", L"  spaced value  "},
      {L"Program", L"Empty", L"d", L""},
      {L"Program", L"Missing", L"  kept ", L"  kept "},
      {L"Program", L"Language", L"none", L"none"},  // a key of another section
      {L"Missing", L"Public_directory", L"", L""},
      {L"General", L"Language", L"English", L"Deutsch"},
      {L"General", L"Title", L"", L"Gl\u00e4ser = \u03bb"},
  };
  for (const Case& c : cases) EXPECT_EQ(ini.ReadIniString(c.section, c.key, c.defaultValue), c.expected);
  EXPECT_EQ(CIniFile(L"/no/such/file.ini").ReadIniString(L"Program", L"Public_directory", L"def"), L"def");
}

TEST(IniFile, BooleanIsTrueOnlyForCapitalTrue) {
  const CIniFile ini(kFixture);
  EXPECT_TRUE(ini.ReadIniBool(L"General", L"CheckUpdates", false));
  EXPECT_FALSE(ini.ReadIniBool(L"General", L"LowerCase", true));
  EXPECT_TRUE(ini.ReadIniBool(L"General", L"Missing", true));
  EXPECT_FALSE(ini.ReadIniBool(L"General", L"Missing", false));
}

TEST(IniFile, ReadsFilesWrittenOnWindows) {
  TempFolder folder;
  folder.Write("windows.ini", "[Program]\r\nCurrent_directory=/home/u\r\nTitle=Gl\xe4ser\r\nNext=1\r\n");
  const CIniFile ini(folder.Wide("windows.ini"));
  EXPECT_EQ(ini.ReadIniString(L"Program", L"Current_directory", L""), L"/home/u");
  EXPECT_EQ(ini.ReadIniString(L"Program", L"Title", L""), L"Gl\u00e4ser");
  EXPECT_EQ(ini.ReadIniString(L"Program", L"Next", L""), L"1");
}

using IniFileLimits = ConsoleFixture;

TEST_F(IniFileLimits, ValuesLongerThanTheFirstBufferAreReadAgain) {
  TempFolder folder;
  const CIniFile ini(folder.Wide("long.ini"));
  for (const size_t length : {258, 259, 260, 300, 518}) {
    const std::string value(length, 'v');
    folder.Write("long.ini", "[General]\nValue=" + value + "\n");
    EXPECT_EQ(ini.ReadIniString(L"General", L"Value", L""), std::wstring(length, L'v')) << length;
  }
  // The buffers count characters: 300 of two bytes each fit the second one.
  std::string lambdas;
  for (int i = 0; i < 300; ++i) lambdas += "\xCE\xBB";
  folder.Write("long.ini", "[General]\nValue=" + lambdas + "\n");
  EXPECT_EQ(ini.ReadIniString(L"General", L"Value", L""), std::wstring(300, L'\u03bb'));
  EXPECT_EQ(err.str(), "");
}

TEST_F(IniFileLimits, ValuesThatFillTheSecondBufferAreRefused) {
  TempFolder folder;
  const CIniFile ini(folder.Wide("long.ini"));
  for (const size_t length : {519, 600}) {
    err.str("");
    folder.Write("long.ini", "[General]\nValue=" + std::string(length, 'v') + "\n");
    EXPECT_THROW(ini.ReadIniString(L"General", L"Value", L""), CQevReportedException) << length;
    EXPECT_NE(err.str().find("( NChars != Buffer.size()-1 && \"CIniFile::ReadIniString: Buffer overflow.\" ), "
                             "IniFile, 34"),
              std::string::npos);
  }
}

}  // namespace
