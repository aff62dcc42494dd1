#include "SysUtilities/QevProductVersion.h"

#include "QevGlobals/QevErrors.h"
#include "SysUtilities/StringUtil.h"
#include "kerugui/base/program_identity.h"

#include <tuple>

CQevProductVersion::CQevProductVersion()
    : CQevProductVersion(program_version_major, program_version_minor, program_version_release, program_version_build,
                         program_official_release) {}

CQevProductVersion::CQevProductVersion(int32_t major, int32_t minor, int32_t release, int32_t build,
                                       bool officialRelease)
    : m_verMajor(major),
      m_verMinor(minor),
      m_verRelease(release),
      m_verBuild(build),
      m_bOfficialRelease(officialRelease) {
  if (m_bOfficialRelease && m_verRelease != 0)
    QevReportAssertion(L"QevProductVersion", 180, L"m_verRelease == 0",
                       L"CQevProductVersion::CQevProductVersion: Official releases must have 0 for the release number!",
                       false);
  if (m_bOfficialRelease && m_verMinor == 0)
    QevReportAssertion(L"QevProductVersion", 182, L"m_verMinor != 0",
                       L"CQevProductVersion::CQevProductVersion: Beta releases can't have __RELEASE_FLAG__ set!",
                       false);
}

CQevProductVersion::CQevProductVersion(const std::wstring& text, wchar_t separator, bool* success) {
  bool ok = true;
  auto part = [&](size_t from) {
    bool converted = false;
    const int32_t value = FromWString<int32_t>(text.substr(from), success ? &converted : nullptr);
    ok = ok && converted;
    return value;
  };
  m_verMajor = part(0);
  int32_t* const later[] = {&m_verMinor, &m_verRelease, &m_verBuild};
  size_t separatorAt = text.find(separator);
  for (int32_t* value : later) {
    if (separatorAt == std::wstring::npos || separatorAt + 1 >= text.size()) break;
    *value = part(separatorAt + 1);
    separatorAt = text.find(separator, separatorAt + 1);
  }
  if (success) *success = ok;

  if (m_verMajor >= 18) {
    m_bOfficialRelease = m_verRelease == 0 && m_verMinor != 0;
  } else {
    m_bOfficialRelease = m_verRelease >= 0;
    if (m_verRelease < 0) m_verRelease = ~m_verRelease;
  }
}

bool CQevProductVersion::IsNewerThan(const CQevProductVersion& other) const {
  return std::tie(m_verMajor, m_verMinor, m_verRelease, m_verBuild) >
         std::tie(other.m_verMajor, other.m_verMinor, other.m_verRelease, other.m_verBuild);
}

std::wstring CQevProductVersion::GetFullVersionText() const {
  return IntToWString(m_verMajor) + L"." + IntToWString(m_verMinor) + L"." + IntToWString(m_verRelease) + L"." +
         IntToWString(m_verBuild);
}

std::wstring CQevProductVersion::GetVersionTitleText() const {
  std::wstring title = IntToWString(m_verMajor) + L"." + IntToWString(m_verMinor);
  title += m_bOfficialRelease ? L" Release" : L"." + IntToWString(m_verRelease);
  return title + L" (build " + IntToWString(m_verBuild) + L")";
}

namespace {

std::shared_ptr<CQevProductVersion>& ProcessVersion() {
  static std::shared_ptr<CQevProductVersion> version;
  return version;
}

}  // namespace

std::shared_ptr<CQevProductVersion> GetProductVersion() {
  auto& version = ProcessVersion();
  if (!version) version = std::make_shared<CQevProductVersion>();
  return version;
}

void SetProductVersionForTests(std::shared_ptr<CQevProductVersion> version) { ProcessVersion() = std::move(version); }
