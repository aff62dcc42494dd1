#pragma once
// The product's version, the same in every deliverable. The build number is also the
// version stamp of every compiled command-language file.
#include <cstdint>
#include <memory>
#include <string>

class CQevProductVersion {
 public:
  // The version this build ships as.
  CQevProductVersion();
  // An official release must have release number 0 and a minor version other than 0;
  // a version breaking either rule is reported as an assertion failure, which ends in
  // CQevReportedException.
  CQevProductVersion(int32_t major, int32_t minor, int32_t release, int32_t build, bool officialRelease);
  // A version written as text, its parts major, minor, release and build divided by
  // separator; missing parts are 0. Each part is the number at the start of the text
  // after its separator (FromWString), so a part that does not begin with a number is a
  // failure: with success given it is set to false, without it the failure is reported.
  // Official is decided by the numbering rule: from major 18 on, release 0 and a minor
  // other than 0; up to 17, a release not below 0, a negative release standing for the
  // pre-release numbered by its complement.
  CQevProductVersion(const std::wstring& text, wchar_t separator, bool* success = nullptr);

  // (major, minor, release, build) compared in that order; the flags play no part.
  bool IsNewerThan(const CQevProductVersion& other) const;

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
  int32_t m_verMajor = 0;
  int32_t m_verMinor = 0;
  int32_t m_verRelease = 0;
  int32_t m_verBuild = 0;
  bool m_bOfficialRelease = false;
};

// The process's one version object, made on first use.
std::shared_ptr<CQevProductVersion> GetProductVersion();
// Makes the process run as another version; null goes back to the shipped one. For tests.
void SetProductVersionForTests(std::shared_ptr<CQevProductVersion> version);
