#include "SysUtilities/QevProgramArguments.h"

#include <cwctype>
#include <set>

#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevExceptions.h"
#include "QevGlobals/QevMessages.h"
#include "SysUtilities/PathUtil.h"
#include "SysUtilities/StringUtil.h"

namespace {

const wchar_t* const kSource = L"QevProgramArguments";
const wchar_t* const kUniqueLetters = L"Boolean options and optional parameter characters must be unique.";

void Assert(int32_t line, const wchar_t* condition, const wchar_t* message, bool allowContinue) {
  QevReportAssertion(kSource, line, condition, message, allowContinue);
}

}  // namespace

CProgramArguments::CProgramArguments(const std::wstring& description, int argc, const wchar_t* const* argv,
                                     uint32_t flags)
    : m_Description(description),
      m_ProgramName(GetFileNamePart(argv[0])),
      m_ProgramPath(argv[0]),
      m_ProgramDirectory(QevGetCanoicalPath(GetDirectoryPart(argv[0]))),
      m_Argv(argv),
      m_Argc(argc),
      m_bContainer((flags & LastArgumentIsContainer) != 0),
      m_bCaseInsensitive((flags & CaseInsensitiveLetters) != 0) {}

wchar_t CProgramArguments::LetterKey(wchar_t letter) const {
  return m_bCaseInsensitive && letter >= L'A' && letter <= L'Z' ? letter - L'A' + L'a' : letter;
}

void CProgramArguments::AddBooleanOption(CBooleanOptionArg* option) {
  const wchar_t key = LetterKey(option->GetLetter());
  if (m_OptionalArguments.find(key) != m_OptionalArguments.end())
    Assert(45, L"m_OptionalArguments.find( OptC ) == m_OptionalArguments.end()", kUniqueLetters, false);
  if (!m_BooleanOptions.insert(std::make_pair(key, option)).second)
    Assert(46, L"m_BooleanOptions.insert( std::make_pair( OptC, pArg ) ).second", nullptr, true);
}

void CProgramArguments::AddOptionalArgument(wchar_t letter, CProgramArg* argument) {
  const wchar_t key = LetterKey(letter);
  if (m_BooleanOptions.find(key) != m_BooleanOptions.end())
    Assert(53, L"m_BooleanOptions.find( OptC ) == m_BooleanOptions.end()", kUniqueLetters, false);
  if (!m_OptionalArguments.insert(std::make_pair(key, argument)).second)
    Assert(54, L"m_OptionalArguments.insert( std::make_pair( OptC, pArg ) ).second", nullptr, true);
}

void CProgramArguments::AddProgramArgument(CProgramArg* argument, bool required) {
  if (required && m_bNonRequiredProgramArgumentwasAdded)
    Assert(62, L"!m_bNonRequiredProgramArgumentwasAdded",
           L"CProgramArguments::AddProgramArgument: required arguments must be added before non required ones.", false);
  m_Arguments.emplace_back(required, argument);
  if (required) ++m_RequiredArgumentCount;
  else m_bNonRequiredProgramArgumentwasAdded = true;
}

void CProgramArguments::BuildUsageMessage() {
  std::wstring usage = L"Usage: " + m_ProgramName + L" ";

  std::set<wchar_t> letters;
  for (const auto& [letter, option] : m_BooleanOptions)
    if (!letters.insert(letter).second) Assert(166, L"Chars.insert( It->first ).second", nullptr, true);
  for (const auto& [letter, argument] : m_OptionalArguments)
    if (!letters.insert(letter).second) Assert(171, L"Chars.insert( It->first ).second", nullptr, true);

  if (!m_BooleanOptions.empty()) {
    usage += L" [-";
    for (const auto& [letter, option] : m_BooleanOptions) usage += letter;
    usage += L"] ";
  }
  for (const auto& [letter, argument] : m_OptionalArguments)
    usage += std::wstring(L"[-") + letter + L" " + argument->GetName() + L"] ";
  for (const auto& [required, argument] : m_Arguments)
    usage += required ? argument->GetName() + L" " : L"[" + argument->GetName() + L"] ";

  usage += L"\n\n\t" + m_Description;
  if (!letters.empty() || !m_Arguments.empty()) usage += L"\n\n";

  for (const wchar_t letter : letters) {
    if (const auto option = m_BooleanOptions.find(letter); option != m_BooleanOptions.end()) {
      usage += std::wstring(L"\t-") + letter + L": " + option->second->GetDescription() + L"\n";
      continue;
    }
    const auto argument = m_OptionalArguments.find(letter);
    if (argument == m_OptionalArguments.end()) {
      Assert(244, L"OptionalArgumentsIt != m_OptionalArguments.end()", L"Should have found option", false);
      continue;
    }
    usage += std::wstring(L"\t-") + letter + L" " + argument->second->GetName() + L": " +
             argument->second->GetDescription() + L"\n";
  }
  for (const auto& [required, argument] : m_Arguments)
    usage += L"\t" + argument->GetName() + L": " + argument->GetDescription() + L"\n";

  m_UsageMessage = usage + L"\n";
  m_bBuiltUsageMessage = true;
}

std::wstring CProgramArguments::ParseOption(int& i) {
  const std::wstring element = m_Argv[i];
  const std::wstring typed = element.substr(1, 1);
  // A word that is no one-letter option ("--help", "-") is named as typed.
  if (typed.empty() || !std::iswalpha(typed[0])) return L"Unknown option(" + element + L").";
  const wchar_t key = LetterKey(typed[0]);

  if (const auto option = m_BooleanOptions.find(key); option != m_BooleanOptions.end()) {
    option->second->SetGiven();
    return {};
  }
  const auto argument = m_OptionalArguments.find(key);
  if (argument == m_OptionalArguments.end()) return L"Unknown option(" + typed + L").";

  std::wstring value = element.substr(2);
  bool hasValue = !value.empty();
  if (!hasValue && i + 1 < m_Argc) {
    value = m_Argv[++i];
    hasValue = true;
  }
  if (!hasValue || (!value.empty() && value.front() == L'-')) return L"Option(" + typed + L") requires an argument";
  return argument->second->CheckValue(value);
}

void CProgramArguments::ParseArguments() {
  BuildUsageMessage();
  if (m_bContainer && m_Arguments.empty())
    Assert(79, L"m_Arguments.size() > 0", L"CProgramArguments::ParseArguments: must have a container argument.", false);

  size_t position = 0;
  for (int i = 1; i < m_Argc; ++i) {
    std::wstring error;
    if (m_Argv[i][0] == L'-') {
      error = ParseOption(i);
    } else {
      if (position == m_Arguments.size()) {
        if (!m_bContainer) ThrowUsageMessage(L"Too many arguments");
        --position;
      }
      error = m_Arguments[position++].second->CheckValue(m_Argv[i]);
    }
    if (!error.empty()) ThrowUsageMessage(error);
  }
  if (position < m_RequiredArgumentCount) ThrowUsageMessage(L"Not enough arguments");
}

void CProgramArguments::ThrowUsageMessage(const std::wstring& error) const {
  if (!m_bBuiltUsageMessage)
    Assert(281, L"m_bBuiltUsageMessage", L"CProgramArguments::ThrowUsageMessage:: must call ParseArguments first.",
           false);
  throw CQevMessageException(L"\n" + error + L"\n\n" + m_UsageMessage, CQevMessages::eQevWarning);
}

CWideArgumentVector::CWideArgumentVector(int argc, const char* const* argv) {
  for (int i = 0; i < argc; ++i) m_Arguments.push_back(ConvertNameToW(argv[i]));
  // A program may be started with no arguments at all; element 0 is the program.
  if (m_Arguments.empty()) m_Arguments.emplace_back();
  for (const std::wstring& argument : m_Arguments) m_Pointers.push_back(argument.c_str());
}
