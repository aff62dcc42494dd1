#include <gtest/gtest.h>

#include "../QevGlobals/console_fixture.h"
#include "SysUtilities/QevProductVersion.h"

namespace {

TEST(ProductVersion, ShippedVersionTexts)
{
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

TEST(ProductVersion, UnofficialBuildShowsItsReleaseNumber)
{
    EXPECT_EQ(CQevProductVersion(22, 2, 1, 22257, false).GetVersionTitleText(), L"22.2.1 (build 22257)");
    EXPECT_EQ(CQevProductVersion(23, 0, 0, 23001, false).GetVersionTitleText(), L"23.0.0 (build 23001)");
}

using ProductVersionRules = ConsoleFixture;

TEST_F(ProductVersionRules, OfficialReleasesNeedReleaseZeroAndAMinorVersion)
{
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

} // namespace
