#include "SysUtilities/IniFile.h"

#include "Platform/Profile.h"
#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevText.h"
#include "SysUtilities/StringUtil.h"

namespace {

// The buffer the value is first read into, in characters with its terminator.
constexpr size_t kFirstBufferSize = 260;

}  // namespace

CIniFile::CIniFile(const std::wstring& path) : m_Path(path) {}

std::wstring CIniFile::ReadIniString(const std::wstring& section, const std::wstring& key,
                                     const std::wstring& defaultValue) const {
  const std::string path = ConvertToMultibyte(m_Path);
  const std::string sectionName = ConvertToMultibyte(section);
  const std::string keyName = ConvertToMultibyte(key);
  const std::string fallback = ConvertToMultibyte(defaultValue);
  const auto read = [&](size_t bufferSize) {
    return QevUtf8ToWideLenient(platform::read_profile_string(path, sectionName, keyName, fallback, bufferSize));
  };
  size_t bufferSize = kFirstBufferSize;
  std::wstring buffer = read(bufferSize);
  // A read that fills the buffer may have been cut: read once more into twice the room.
  if (buffer.size() == bufferSize - 1) {
    bufferSize *= 2;
    buffer = read(bufferSize);
  }
  if (buffer.size() == bufferSize - 1)
    QevReportAssertion(L"IniFile", 34, L"NChars != Buffer.size()-1", L"CIniFile::ReadIniString: Buffer overflow.",
                       false);
  return buffer;
}

bool CIniFile::ReadIniBool(const std::wstring& section, const std::wstring& key, bool defaultValue) const {
  return ReadIniString(section, key, defaultValue ? L"TRUE" : L"FALSE") == L"TRUE";
}
