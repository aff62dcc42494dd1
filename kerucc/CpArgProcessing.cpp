#include "CpArgProcessing.h"

#include "CpArgValues.h"
#include "lexer.h"
#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevExceptions.h"
#include "SysUtilities/StringUtil.h"

#include <cstdlib>
#include <cwctype>

namespace {

// Leading white space, an optional sign and decimal digits; the rest is ignored.
bool read_integer(const std::wstring& text, int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  int64_t magnitude = 0;
  const std::size_t first_digit = i;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - L'0');
    if (magnitude > 2147483648LL) return false;
  }
  if (i == first_digit) return false;
  const int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > 2147483647LL) return false;
  value = int32_t(signed_value);
  return true;
}

std::string getenv_text(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

}  // namespace

CIntegerArg::CIntegerArg(const std::wstring& name, const std::wstring& description, int32_t defaultValue,
                         bool hasLowerBound, bool hasUpperBound, int32_t lowerBound, int32_t upperBound)
    : CProgramArg(name, description),
      m_Value(defaultValue),
      m_LowerBound(lowerBound),
      m_UpperBound(upperBound),
      m_bHasLowerBound(hasLowerBound),
      m_bHasUpperBound(hasUpperBound) {
  if ((hasLowerBound && defaultValue < lowerBound) || (hasUpperBound && defaultValue > upperBound))
    throw CQevMessageException(L"CIntegerArg::CIntegerArg: Default value for (" + name + L") is out of bounds.", 1);
}

std::wstring CIntegerArg::CheckValue(const std::wstring& text) {
  int32_t value = 0;
  if (!read_integer(text, value))
    return L"Integer value for " + GetName() + L" could not be extracted from (" + text + L").";
  if (m_bHasLowerBound && value < m_LowerBound)
    return L"Value for " + GetName() + L"(" + text + L") must be greater than or equal to " +
           IntToWString(m_LowerBound) + L".";
  if (m_bHasUpperBound && value > m_UpperBound)
    return L"Value for " + GetName() + L"(" + text + L") must be less than or equal to " + IntToWString(m_UpperBound) +
           L".";
  m_Value = value;
  return {};
}

CStringListArg::CStringListArg(const std::wstring& name, const std::wstring& description)
    : CProgramArg(name, description) {}

std::wstring CStringListArg::CheckValue(const std::wstring& text) {
  m_Strings.push_back(text);
  return {};
}

std::wstring CStringListArg::GetString(int index) const {
  if (!(index >= 0 && index < int(m_Strings.size())))
    QevReportAssertion(L"QevStdArgument", 91, L"Index < m_Strings.size()", L"CStringListArg::GetString: range error!",
                       false);
  return m_Strings[index];
}

CAppPrefixArg::CAppPrefixArg(bool reserveSystemPrefix)
    : CProgramArg(L"Prefix", L"Application prefix"), m_bReserveSystemPrefix(reserveSystemPrefix) {}

std::wstring CAppPrefixArg::CheckValue(const std::wstring& text) {
  m_Value = text;
  for (wchar_t& c : m_Value) c = wchar_t(std::towupper(c));
  if (m_Value.size() >= 5) return GetName() + L" must be " + IntToWString(4) + L" characters or less";
  if (m_bReserveSystemPrefix && m_Value == L"AM")
    return L"The " + GetName() + L"(" + text + L") is reserved for system use.";
  return {};
}

CCommonCompilerArgs::CCommonCompilerArgs(CProgramArguments& arguments, bool reserveSystemPrefix)
    : m_Arguments(arguments),
      m_pPrefixArg(std::make_shared<CAppPrefixArg>(reserveSystemPrefix)),
      m_pDefinesArg(
          std::make_shared<CStringListArg>(L"name[=def]", L"Defines replacement string name to the compiler.")),
      m_pCodeBufferArg(std::make_shared<CIntegerArg>(L"sizcpbuf", L"Size of run time ccl code buffer.", 98304, true,
                                                     true, 1024, 8388608)),
      m_pPermanentAreaArg(std::make_shared<CIntegerArg>(
          L"sizpvbuf", L"Size of permanent( global / static ) variable area.", 2000000, true, true, 1024, 8388608)),
      m_pLocalStackArg(std::make_shared<CIntegerArg>(L"sizlvstk", L"Size of local variable stack space.", 1048576, true,
                                                     true, 1024, 8388608)),
      m_pPublicRootArg(std::make_shared<CPathArg>(L"UROOT", L"User public root path.", CPathArg::PathMustExist, L"")),
      m_pPrivateRootArg(
          std::make_shared<CPathArg>(L"pupvpath", L"User private root path.", CPathArg::PathMustExist, L"")),
      m_pPrivateOption(std::make_shared<CBooleanOptionArg>(L'p', L"Compiling private files.", false)),
      m_pDeleteOption(std::make_shared<CBooleanOptionArg>(L'x', L"Delete output amo files if errors detected.", false)),
      m_pVerboseOption(std::make_shared<CBooleanOptionArg>(L'v', L"Verbose output", false)) {
  m_Arguments.AddOptionalArgument(L'a', m_pPrefixArg.get());
  m_Arguments.AddOptionalArgument(L'D', m_pDefinesArg.get());
  m_Arguments.AddOptionalArgument(L'g', m_pPermanentAreaArg.get());
  m_Arguments.AddOptionalArgument(L'l', m_pLocalStackArg.get());
  m_Arguments.AddOptionalArgument(L'c', m_pCodeBufferArg.get());
  m_Arguments.AddOptionalArgument(L'r', m_pPublicRootArg.get());
  m_Arguments.AddOptionalArgument(L'u', m_pPrivateRootArg.get());
  m_Arguments.AddBooleanOption(m_pPrivateOption.get());
  m_Arguments.AddBooleanOption(m_pDeleteOption.get());
  m_Arguments.AddBooleanOption(m_pVerboseOption.get());
}

void CCommonCompilerArgs::ProcessArguments() {
  if (m_pPrefixArg->GetValue().empty()) m_Arguments.ThrowUsageMessage(L"You must set an application prefix.");
  SetAppPrefix(ConvertToMultibyte(m_pPrefixArg->GetValue()));
  if (!(m_pDefinesArg->GetNumberOfStrings() <= CP_MAXCLREPLS))
    QevReportAssertion(L"CpArgProcessing", 83, L"m_pDefinesArg->GetNumberOfStrings() <= CP_MAXCLREPLS",
                       L"CCommonCompilerArgs::ProcessArguments: Too many replacement strings.", false);
  for (int i = 0; i < m_pDefinesArg->GetNumberOfStrings(); ++i) {
    const std::wstring define = m_pDefinesArg->GetString(i);
    if (!(define.size() < CP_MAXIDENSIZ))
      QevReportAssertion(L"CpArgProcessing", 89, L"Define.size() < CP_MAXIDENSIZ",
                         L"CCommonCompilerArgs::ProcessArguments: replacement string is too long.", false);
    AddReplacementString(ConvertToMultibyte(define));
  }
}

void CCommonCompilerArgs::StoreValues() {
  ProcessArguments();
  SetBufferSizes(m_pPermanentAreaArg->GetValue(), m_pLocalStackArg->GetValue(), m_pCodeBufferArg->GetValue() + 32768);
  const std::string public_root = ConvertToMultibyte(m_pPublicRootArg->GetValue());
  SetPublicRoot(!public_root.empty() ? public_root : getenv_text(GetAppPrefix() + "ROOT"));
  const bool private_compile = m_pPrivateOption->GetValue();
  if (!private_compile) {
    SetPrivateRoot(GetPublicRoot());
  } else {
    const std::string private_root = ConvertToMultibyte(m_pPrivateRootArg->GetValue());
    SetPrivateRoot(!private_root.empty() ? private_root : getenv_text(GetAppPrefix() + "DATA"));
  }
  SetRunOptions(!private_compile, m_pDeleteOption->GetValue(), m_pVerboseOption->GetValue());
}
