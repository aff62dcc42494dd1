#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "../QevGlobals/console_fixture.h"
#include "SysUtilities/KnownFolders.h"
#include "temp_folder.h"

namespace {

// Sets environment variables for one test and puts the old values back.
class KnownFolders : public ConsoleFixture {
 protected:
  void SetUp() override {
    ConsoleFixture::SetUp();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      const char* value = std::getenv(name);
      saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    SetIniFilePath(L"");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    SetIniFilePath(L"");
    ConsoleFixture::TearDown();
  }

  TempFolder folder;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(KnownFolders, ProductFolderIsCreatedUnderTheConfigurationFolder) {
  setenv("XDG_CONFIG_HOME", (folder.Path() / "config").c_str(), 1);
  const std::wstring expected = folder.Wide("config/Qevdon Research Corporation/Keru");
  EXPECT_EQ(GetProductDataFolder(false), expected);
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "config/Qevdon Research Corporation/Keru"));
  EXPECT_EQ(GetProductDataFolder(true), expected + L"/");
  EXPECT_EQ(GetIniFilePath(), expected + L"/KERUx64.ini");
}

TEST_F(KnownFolders, HomeStandsInForUnsetOrRelativeXdgFolders) {
  setenv("HOME", folder.Path().c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  setenv("XDG_DATA_HOME", "relative/share", 1);
  EXPECT_EQ(GetKnownFolder(KnownFolderId::RoamingAppData), folder.Wide(".config"));
  EXPECT_EQ(GetPublicDocumentsFolder(true), folder.Wide(".local/share") + L"/");
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / ".local"));
  setenv("XDG_DATA_HOME", (folder.Path() / "share/").c_str(), 1);
  EXPECT_EQ(GetPublicDocumentsFolder(false), folder.Wide("share"));
  EXPECT_EQ(GetMakerFolder(KnownFolderId::PublicDocuments), folder.Wide("share/Qevdon Research Corporation"));
}

TEST_F(KnownFolders, IniFilePathNamedByTheProgramWinsUntilCleared) {
  setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  SetIniFilePath(L"/tmp/test.ini");
  EXPECT_EQ(GetIniFilePath(), L"/tmp/test.ini");
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Qevdon Research Corporation"));
  SetIniFilePath(L"");
  EXPECT_EQ(GetIniFilePath(), folder.Wide("Qevdon Research Corporation/Keru/KERUx64.ini"));
}

TEST_F(KnownFolders, UncreatableFoldersAreAssertions) {
  folder.Write("file", "");
  setenv("XDG_CONFIG_HOME", (folder.Path() / "file").c_str(), 1);
  EXPECT_THROW(GetProductDataFolder(true), CQevReportedException);
  EXPECT_NE(err.str().find("( !\"GetKnownFolderHelper: Failed to create Qevdon Research directory!\" ), "
                           "Win32SpecialFolder, 119"),
            std::string::npos);

  err.str("");
  setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  std::filesystem::create_directory(folder.Path() / "Qevdon Research Corporation");
  folder.Write("Qevdon Research Corporation/Keru", "");
  EXPECT_THROW(GetProductDataFolder(true), CQevReportedException);
  EXPECT_NE(err.str().find("GetKnownFolderHelper: Failed to create special folder sub-directory!\" ), "
                           "Win32SpecialFolder, 127"),
            std::string::npos);
}

}  // namespace
