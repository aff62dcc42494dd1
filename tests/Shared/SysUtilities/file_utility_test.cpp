#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../QevGlobals/console_fixture.h"
#include "SysUtilities/FileUtility.h"
#include "SysUtilities/StringUtil.h"
#include "temp_folder.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(FileUtility, ChangeExtensionLooksOnlyAtTheFileName) {
  const std::tuple<const wchar_t*, const wchar_t*, const wchar_t*> cases[] = {
      {L"lens.len", L"ker", L"lens.ker"},
      {L"lens", L"ker", L"lens.ker"},
      {L"a.b.len", L"bak", L"a.b.bak"},
      {L"lens.", L"ker", L"lens.ker"},
      {L"/home/u/v2.0/lens", L"ker", L"/home/u/v2.0/lens.ker"},
      {L"C:\\v2.0\\lens", L"ker", L"C:\\v2.0\\lens.ker"},
  };
  for (const auto& [path, extension, changed] : cases)
    EXPECT_EQ(ChangeExtension(path, extension), changed) << ConvertToMultibyte(path);
}

using FileReports = ConsoleFixture;

TEST_F(FileReports, GetBasenameNeedsAnExtensionOnTheFileName) {
  EXPECT_EQ(GetBasename(L"/opt/keru/kerugui.exe"), L"/opt/keru/kerugui");
  EXPECT_EQ(GetBasename(L"a.b.len"), L"a.b");
  for (const wchar_t* path : {L"kerugui", L"/opt/keru-2.0/kerugui"}) {
    err.str("");
    EXPECT_THROW(GetBasename(path), CQevReportedException);
    EXPECT_NE(err.str().find("( index != std::wstring::npos && \"GetBasename: Path must have extension.\" ), "
                             "FileUtility, 40"),
              std::string::npos);
  }
}

TEST_F(FileReports, FileExistsIsSilentForMissingNamesAndWarnsForOtherFailures) {
  TempFolder folder;
  folder.Write("lens.len", "x");
  EXPECT_TRUE(FileExists(folder.Wide("lens.len")));
  EXPECT_TRUE(FileExists(folder.Wide()));
  EXPECT_FALSE(FileExists(folder.Wide("missing.len")));
  EXPECT_FALSE(FileExists(folder.Wide("lens.len/inside")));
  EXPECT_FALSE(FileExists(L""));
  EXPECT_EQ(err.str(), "");

  const std::wstring tooLong = folder.Wide(std::string(300, 'n'));
  EXPECT_FALSE(FileExists(tooLong));
  EXPECT_EQ(err.str(), "QevErrors: WARNING: _waccess failed for file (" + ConvertToMultibyte(tooLong) +
                           "), errno = " + std::to_string(ENAMETOOLONG) + "\n");
}

TEST_F(FileReports, CopyFileNeverOverwritesWithoutPermission) {
  TempFolder folder;
  folder.Write("source.len", "new");
  folder.Write("target.len", "old");

  console.SetPresetAnswer(true, 49);  // the user continues
  QevCopyFile(folder.Wide("source.len"), folder.Wide("target.len"), false);
  EXPECT_EQ(ReadAll(folder.Path() / "target.len"), "old");
  EXPECT_NE(err.str().find("QevCopyFile: Precondition failure: Destination file exists but bOverwrite is false."),
            std::string::npos);

  console.SetPresetAnswer(true, 50);  // the user cancels
  EXPECT_THROW(QevCopyFile(folder.Wide("source.len"), folder.Wide("target.len"), false), CQevReportedException);
  EXPECT_EQ(ReadAll(folder.Path() / "target.len"), "old");

  QevCopyFile(folder.Wide("source.len"), folder.Wide("target.len"), true);
  EXPECT_EQ(ReadAll(folder.Path() / "target.len"), "new");
  QevCopyFile(folder.Wide("source.len"), folder.Wide("fresh.len"), false);
  EXPECT_EQ(ReadAll(folder.Path() / "fresh.len"), "new");
}

TEST_F(FileReports, FailedCopyIsReported) {
  TempFolder folder;
  console.SetPresetAnswer(true, 49);
  QevCopyFile(folder.Wide("missing.len"), folder.Wide("target.len"), true);
  EXPECT_NE(err.str().find("( !\"QevCopyFile: Failed to copy file.\" ), FileUtility, 167"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "target.len"));
}

}  // namespace
