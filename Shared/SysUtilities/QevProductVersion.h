#pragma once
// The product's version, the same in every deliverable. The build number is also the
// version stamp of every compiled command-language file.
#include <cstdint>
#include <memory>
#include <string>

class CQevProductVersion
{
public:
    // The version this build ships as.
    CQevProductVersion();
    // An official release must have release number 0 and a minor version other than 0;
    // a version breaking either rule is reported as an assertion failure, which ends in
    // CQevReportedException.
    CQevProductVersion(int32_t major, int32_t minor, int32_t release, int32_t build, bool officialRelease);

    int32_t GetVersionMajor() const { return m_verMajor; }
    int32_t GetVersionMinor() const { return m_verMinor; }
    int32_t GetVersionRelease() const { return m_verRelease; }
    int32_t GetVersionBuild() const { return m_verBuild; }
    bool IsOfficialRelease() const { return m_bOfficialRelease; }

    // major.minor.release.build
    std::wstring GetFullVersionText() const;
    // "major.minor Release (build N)" for an official release, else
    // "major.minor.release (build N)".
    std::wstring GetVersionTitleText() const;

private:
    int32_t m_verMajor;
    int32_t m_verMinor;
    int32_t m_verRelease;
    int32_t m_verBuild;
    bool m_bOfficialRelease;
    bool m_bSecondFlag = false;
};

// The process's one version object, made on first use.
std::shared_ptr<CQevProductVersion> GetProductVersion();
