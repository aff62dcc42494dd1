#pragma once
// Reads values of one INI file. Section and key names compare without regard to case;
// values lose their surrounding blanks and one pair of matching surrounding quotes.
#include <string>

class CIniFile {
 public:
  explicit CIniFile(const std::wstring& path);

  // The value of key in section, or defaultValue when the file, the section or the key
  // does not exist. A value of 519 characters or more is reported as an assertion
  // failure, which ends in CQevReportedException.
  std::wstring ReadIniString(const std::wstring& section, const std::wstring& key,
                             const std::wstring& defaultValue) const;
  // True exactly when the value is "TRUE".
  bool ReadIniBool(const std::wstring& section, const std::wstring& key, bool defaultValue) const;

 private:
  std::wstring m_Path;
};
