// The language choice, the resource library and its strings, and the exports' start.
#include "kerusvc_test.h"

#include "kerusvc/QevLanguage.h"
#include "kerusvc/ResourceStrings.h"
#include "kerusvc/kerusvc.h"

#include "fixture_server.h"

namespace {

using LanguageTest = KerusvcTest;

TEST_F(LanguageTest, LanguageKeySelectsTheTableEntryAfterUpperCasing) {
  struct Case {
    const char* ini;
    int number;
    const wchar_t* file;
    bool reported;
  } cases[] = {
      {"[General]\nLanguage=eng\n", 2, L"ResourceDllEng.so", false},
      {"[General]\nLanguage=Jpn\n", 4, L"ResourceDllJpn.so", false},
      {"[General]\nOther=1\n", 2, L"ResourceDllEng.so", false},
      {"[General]\nLanguage=FRA\n", 2, L"ResourceDllEng.so", true},
      {"[General]\nLanguage=\" ENG\"\n", 2, L"ResourceDllEng.so", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    messages.shown.clear();
    WriteIni(c.ini);
    EXPECT_EQ(GetQevLanguage(), c.number);
    EXPECT_EQ(GetResourceDllName(), c.file);
    ASSERT_EQ(messages.shown.size(), c.reported ? 2u : 0u);  // once for each call above
    if (c.reported) {
      EXPECT_NE(messages.shown[0].text.find(L"GetQevLanguage: Ini file contains an invalid language string"),
                std::wstring::npos);
    }
  }
}

TEST_F(LanguageTest, NoIniFileMeansEnglishWithoutAReport) {
  EXPECT_EQ(GetQevLanguage(), 2);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LanguageTest, EndingTheInvalidLanguageReportMakesTheLoadFail) {
  WriteIni("[General]\nLanguage=FRA\n");
  messages.continueAssertions = false;
  ResetResourceLibrary();
  EXPECT_EQ(LoadResourceDll(), 0);
  EXPECT_EQ(GetResourceTable(), nullptr);
}

TEST_F(LanguageTest, LoadResourceDllLoadsEnglishByFullPathAndNamesAMissingLibrary) {
  ResetResourceLibrary();
  EXPECT_EQ(LoadResourceDll(), 1);
  EXPECT_NE(FindResourceDialog(444), nullptr);
  EXPECT_TRUE(messages.shown.empty());

  // A library of that name in the current folder is never taken for the missing one.
  const auto here = std::filesystem::current_path();
  std::filesystem::copy_file(GetResourceFolder() + "/ResourceDllEng.so", m_Folder / "ResourceDllIta.so");
  std::filesystem::current_path(m_Folder);
  WriteIni("[General]\nLanguage=ITA\n");
  ResetResourceLibrary();
  const int loaded = LoadResourceDll();
  std::filesystem::current_path(here);
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(GetResourceTable(), nullptr);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, L"Failed to load resource dll(ResourceDllIta.so).");
}

TEST_F(LanguageTest, ResourceStringsAndTheirReports) {
  EXPECT_EQ(GetResourceString(0), L"");
  EXPECT_EQ(GetResourceString(33115), L"Downloading the update. Please wait...");
  EXPECT_TRUE(messages.shown.empty());

  ResetResourceLibrary();
  ShowResourceMessage(7742);
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_NE(messages.shown[0].text.find(L"GetResourceString: Failed to load string resource(7742)."),
            std::wstring::npos);
  EXPECT_EQ(messages.shown[1].text, L"");
}

TEST_F(LanguageTest, EveryStringTheLibraryUsesIsThereWithTheArgumentsItIsGiven) {
  for (int n : {7622, 7739, 7741, 7742, 7743, 7744, 7767, 33115})
    EXPECT_EQ(FormatResourceText(GetResourceString(n), {}).empty(), false) << n;
  EXPECT_NO_THROW(FormatResourceText(GetResourceString(7906), {L"kerugui", L"KERU"}));
  EXPECT_NO_THROW(FormatResourceText(GetResourceString(7907), {L"kerugui", L"notes", L"KERU"}));
  for (int dialog : {443, 444, 5001}) EXPECT_NE(FindResourceDialog(dialog), nullptr) << dialog;
}

TEST_F(LanguageTest, RemoteTextIsOnlyEverAnArgument) {
  EXPECT_EQ(FormatResourceText(L"%d%% of %s", {50, L"100%s %d"}), L"50% of 100%s %d");
  EXPECT_THROW(FormatResourceText(L"%s and %s", {L"one"}), std::invalid_argument);
  EXPECT_THROW(FormatResourceText(L"%n", {}), std::invalid_argument);
  EXPECT_THROW(FormatResourceText(L"%d", {L"text"}), std::invalid_argument);
  EXPECT_THROW(FormatResourceText(L"plain", {7}), std::invalid_argument);
}

TEST_F(LanguageTest, DialogsAreCentredOverTheirOwnerNeverOffTheScreen) {
  struct Case {
    platform::Rect owner;
    int width, height;
    platform::Point expected;
  } cases[] = {
      {{100, 50, 901, 651}, 301, 101, {100 + 400 - 150, 50 + 300 - 50}},
      {{0, 0, 200, 100}, 401, 301, {0, 0}},
      {{-300, -200, 100, 100}, 100, 50, {0, 0}},
      {{-300, 0, 300, 100}, 100, 50, {0, 25}},
      {{-41, 10, 160, 111}, 61, 41, {-41 + 100 - 30, 10 + 50 - 20}},
  };
  for (const Case& c : cases) EXPECT_EQ(CentreOver(c.owner, c.width, c.height), c.expected);
}

TEST_F(LanguageTest, ACheckBeforeInitialisationSendsNothing) {
  FixtureServer server;
  WriteIni("[Update]\nAddress=" + server.FolderUrl().toStdString() + "\n");
  KeruCheckForUpdatesDllApi(nullptr, false, true);
  EXPECT_TRUE(server.Requested().isEmpty());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].text.find(L"No update server"), std::wstring::npos);
}

}  // namespace
