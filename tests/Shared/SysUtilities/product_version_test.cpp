#include <gtest/gtest.h>

#include "../QevGlobals/console_fixture.h"
#include "SysUtilities/QevProductVersion.h"

namespace {

TEST(ProductVersion, ShippedVersionTexts) {
  const auto version = GetProductVersion();
  EXPECT_EQ(version, GetProductVersion());
  EXPECT_EQ(version->GetVersionMajor(), 22);
  EXPECT_EQ(version->GetVersionMinor(), 2);
  EXPECT_EQ(version->GetVersionRelease(), 0);
  EXPECT_EQ(version->GetVersionBuild(), 22257);
  EXPECT_TRUE(version->IsOfficialRelease());
  EXPECT_EQ(version->GetFullVersionText(), L"22.2.0.22257");
  EXPECT_EQ(version->GetVersionTitleText(), L"22.2 Release (build 22257)");
}

TEST(ProductVersion, UnofficialBuildShowsItsReleaseNumber) {
  EXPECT_EQ(CQevProductVersion(22, 2, 1, 22257, false).GetVersionTitleText(), L"22.2.1 (build 22257)");
  EXPECT_EQ(CQevProductVersion(23, 0, 0, 23001, false).GetVersionTitleText(), L"23.0.0 (build 23001)");
}

using ProductVersionRules = ConsoleFixture;

TEST_F(ProductVersionRules, OfficialReleasesNeedReleaseZeroAndAMinorVersion) {
  EXPECT_THROW(CQevProductVersion(22, 2, 1, 22257, true), CQevReportedException);
  EXPECT_NE(err.str().find("( m_verRelease == 0 && \"CQevProductVersion::CQevProductVersion: Official releases must "
                           "have 0 for the release number!\" ), QevProductVersion, 180"),
            std::string::npos);
  err.str("");
  EXPECT_THROW(CQevProductVersion(22, 0, 0, 22257, true), CQevReportedException);
  EXPECT_NE(err.str().find("( m_verMinor != 0 && \"CQevProductVersion::CQevProductVersion: Beta releases can't have "
                           "__RELEASE_FLAG__ set!\" ), QevProductVersion, 182"),
            std::string::npos);
}

TEST(ProductVersionText, PartsAndTheNumberingRule) {
  struct Case {
    const wchar_t* text;
    int32_t major, minor, release, build;
    bool official;
  } cases[] = {
      {L"22.3.0.22257", 22, 3, 0, 22257, true},
      {L"22.0.1.5", 22, 0, 1, 5, false},
      {L"22.3.1.5", 22, 3, 1, 5, false},
      {L"17.5.-3.900", 17, 5, 2, 900, false},
      {L"17.5.0.900", 17, 5, 0, 900, true},
      {L"23", 23, 0, 0, 0, false},
      {L"22.3.", 22, 3, 0, 0, true},
      {L"22.3.0.22257 Fixed. Printing", 22, 3, 0, 22257, true},
      {L" 22.3", 22, 3, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
    const CQevProductVersion v(c.text, L'.');
    EXPECT_EQ(v.GetVersionMajor(), c.major);
    EXPECT_EQ(v.GetVersionMinor(), c.minor);
    EXPECT_EQ(v.GetVersionRelease(), c.release);
    EXPECT_EQ(v.GetVersionBuild(), c.build);
    EXPECT_EQ(v.IsOfficialRelease(), c.official);
  }
}

TEST_F(ProductVersionRules, TextThatIsNoVersionFailsTheConversion) {
  for (const wchar_t* text : {L"22.3 word. word", L"v22.3"}) {
    err.str("");
    EXPECT_THROW(CQevProductVersion(text, L'.'), CQevReportedException);
    EXPECT_NE(err.str().find("( pbSuccess && \"FromWString: Conversion failed\" ), StringUtil, 50"), std::string::npos);
    bool converted = true;
    CQevProductVersion(text, L'.', &converted);
    EXPECT_FALSE(converted);
  }
}

TEST(ProductVersionText, NewerComparesMajorMinorReleaseBuildInTurn) {
  auto v = [](const wchar_t* text) { return CQevProductVersion(text, L'.'); };
  EXPECT_TRUE(v(L"22.2.0.22258").IsNewerThan(v(L"22.2.0.22257")));
  EXPECT_TRUE(v(L"22.3.0.1").IsNewerThan(v(L"22.2.9.99999")));
  EXPECT_TRUE(v(L"23").IsNewerThan(v(L"22.9.9.9")));
  EXPECT_FALSE(v(L"22.2.0.22257").IsNewerThan(v(L"22.2.0.22257")));
  EXPECT_FALSE(v(L"22.2.9.99999").IsNewerThan(v(L"22.3.0.1")));
  EXPECT_TRUE(v(L"22.2.0.22257").IsNewerThan(CQevProductVersion(22, 2, 0, 22256, true)));
}

}  // namespace
