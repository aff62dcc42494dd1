#include "SysUtilities/QevProductVersion.h"

#include "QevGlobals/QevErrors.h"
#include "SysUtilities/StringUtil.h"

CQevProductVersion::CQevProductVersion() : CQevProductVersion(22, 2, 0, 22257, true) {}

CQevProductVersion::CQevProductVersion(int32_t major, int32_t minor, int32_t release, int32_t build,
                                       bool officialRelease)
    : m_verMajor(major), m_verMinor(minor), m_verRelease(release), m_verBuild(build),
      m_bOfficialRelease(officialRelease)
{
    if (m_bOfficialRelease && m_verRelease != 0)
        QevReportAssertion(L"QevProductVersion", 180, L"m_verRelease == 0",
                           L"CQevProductVersion::CQevProductVersion: Official releases must have 0 for the release number!",
                           false);
    if (m_bOfficialRelease && m_verMinor == 0)
        QevReportAssertion(L"QevProductVersion", 182, L"m_verMinor != 0",
                           L"CQevProductVersion::CQevProductVersion: Beta releases can't have __RELEASE_FLAG__ set!",
                           false);
}

std::wstring CQevProductVersion::GetFullVersionText() const
{
    return IntToWString(m_verMajor) + L"." + IntToWString(m_verMinor) + L"." + IntToWString(m_verRelease) + L"." +
           IntToWString(m_verBuild);
}

std::wstring CQevProductVersion::GetVersionTitleText() const
{
    std::wstring title = IntToWString(m_verMajor) + L"." + IntToWString(m_verMinor);
    title += m_bOfficialRelease ? L" Release" : L"." + IntToWString(m_verRelease);
    return title + L" (build " + IntToWString(m_verBuild) + L")";
}

std::shared_ptr<CQevProductVersion> GetProductVersion()
{
    static const auto version = std::make_shared<CQevProductVersion>();
    return version;
}
