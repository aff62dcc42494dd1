#include "kerusvc/QevLanguage.h"

#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevMessages.h"
#include "SysUtilities/IniFile.h"
#include "SysUtilities/KnownFolders.h"
#include "SysUtilities/StringUtil.h"
#include "kerusvc/ResourceLibrary.h"

#include <algorithm>

namespace {

constexpr int english = 2;

}  // namespace

const std::vector<LanguageEntry>& GetLanguageTable() {
  static const std::vector<LanguageEntry> table = {
      {L"CHS", L"ResourceDllChs.so"}, {L"CHT", L"ResourceDllCht.so"}, {L"ENG", L"ResourceDllEng.so"},
      {L"ITA", L"ResourceDllIta.so"}, {L"JPN", L"ResourceDllJpn.so"}, {L"KOR", L"ResourceDllKor.so"},
      {L"ESP", L"ResourceDllEsp.so"},
  };
  return table;
}

int GetQevLanguage() {
  const auto& table = GetLanguageTable();
  std::wstring code = CIniFile(GetIniFilePath()).ReadIniString(L"General", L"Language", table[english].code);
  std::transform(code.begin(), code.end(), code.begin(),
                 [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; });
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].code == code) return static_cast<int>(i);
  QevReportAssertion(L"QevLanguage", 122, nullptr,
                     L"GetQevLanguage: Ini file contains an invalid language string using English.", true);
  return english;
}

std::wstring GetResourceDllName() { return GetLanguageTable()[GetQevLanguage()].resourceFile; }

int LoadLanguageResources() {
  const std::wstring fileName = GetResourceDllName();
  if (LoadResourceLibrary(ConvertToMultibyte(fileName))) return 1;
  const std::wstring text = L"Failed to load resource dll(" + fileName + L").";
  CQevMessages::GetMessageHandler()->DisplayMessageBox(text.c_str(), CQevErrors::GetProductName(), 0, 0);
  return 0;
}
