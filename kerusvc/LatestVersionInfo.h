#pragma once
// The latest release as the update server's version file describes it, and the reader
// of that file.
//
// The file is text: eight fields separated by white space (the latest release's major,
// minor, release and build; the installer's SHA-256 in 64 hex digits; the installer's
// file name, "None" when there is none; a reserved word; the product code), then after
// the first line break any number of lines, among them note lines
// "INOTE major.minor.release.build text" whose text may hold \n and \t.
#include <cstdint>
#include <string>

class CLatestVersionInfo {
 public:
  std::wstring m_InstallerFileName;
  std::wstring m_ProductCode;
  std::wstring m_Notes;
  std::string m_InstallerSha256;  // 64 lower-case hex digits; empty when none was published
  int32_t m_Major = 0;
  int32_t m_Minor = 0;
  int32_t m_Release = 0;
  int32_t m_Build = 0;

  // Newer than the running product: an official product compares (major, minor,
  // release) and then the build; a pre-release compares builds only.
  bool IsNewer() const;
  // The product code is among the installed products (a setting of ours).
  bool IsInstalled() const;
  std::wstring GetNotes() const { return m_Notes; }
};

// What reading the version file came to: the record, or which message ends the check.
enum class VersionFileResult {
  ok,
  unreadable,    // message 7742
  no_installer,  // message 7767
};

// The largest version file read; a longer one is unreadable.
constexpr size_t max_version_file_bytes = 64 * 1024;

VersionFileResult ReadVersionFile(const std::string& bytes, CLatestVersionInfo& info);

// The text a note line adds to the notes: nothing for a line that is malformed or about
// a release not newer than the running product; else, after an empty line when the notes
// already hold text, the note with its control bytes shown as \xNN and its escapes expanded.
std::wstring ParseNoteLine(const std::wstring& line, bool notesAreEmpty);

// A name the installer may be saved under: letters, digits, '.', '_' and '-', not
// beginning with '.'.
bool IsSafeInstallerName(const std::wstring& name);
