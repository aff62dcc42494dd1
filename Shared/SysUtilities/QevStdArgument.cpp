#include "SysUtilities/QevStdArgument.h"

#include "QevGlobals/QevExceptions.h"
#include "QevGlobals/QevMessages.h"
#include "SysUtilities/FileUtility.h"
#include "SysUtilities/PathUtil.h"

namespace {

void RequireText(const std::wstring& text, const wchar_t* error) {
  if (text.empty()) throw CQevMessageException(error, CQevMessages::eQevWarning);
}

}  // namespace

CProgramArg::CProgramArg(const std::wstring& name, const std::wstring& description)
    : m_Name(name), m_Description(description) {
  RequireText(m_Name, L"CProgramArg::CProgramArg: Name must be set.");
  RequireText(m_Description, L"CProgramArg::CProgramArg: Description must be set.");
}

CProgramArg::~CProgramArg() = default;

CStringArg::CStringArg(const std::wstring& name, const std::wstring& description, const std::wstring& defaultValue)
    : CProgramArg(name, description), m_Value(defaultValue) {}

std::wstring CStringArg::CheckValue(const std::wstring& text) {
  m_Value = text;
  return {};
}

CPathArg::CPathArg(const std::wstring& name, const std::wstring& description, int32_t existenceMode,
                   const std::wstring& defaultValue)
    : CProgramArg(name, description), m_Value(defaultValue), m_ExistenceMode(existenceMode) {
  if (defaultValue.empty()) return;
  const std::wstring error = CPathArg::CheckValue(defaultValue);
  if (!error.empty()) throw CQevMessageException(L"CPathArg::CPathArg: " + error, CQevMessages::eQevWarning);
}

std::wstring CPathArg::CheckValue(const std::wstring& text) {
  if (m_ExistenceMode == PathMustExist && !FileExists(text)) return L"(" + text + L") must exist.";
  if (m_ExistenceMode == DirectoryMustExist) {
    const std::wstring folder = GetDirectoryPart(text);
    if (!FileExists(folder)) return L"Directory(" + folder + L") must exist.";
  }
  m_Value = text;
  return {};
}

CBooleanOptionArg::CBooleanOptionArg(wchar_t letter, const std::wstring& description, bool defaultValue)
    : m_Description(description), m_Letter(letter), m_bDefault(defaultValue), m_bValue(defaultValue) {
  RequireText(m_Description, L"CBooleanOptionArg::CBooleanOptionArg: Description must be set.");
}
