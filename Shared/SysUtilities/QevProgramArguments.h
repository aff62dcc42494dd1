#pragma once
// The command-line parser shared by the programs. A program declares its options and
// positional arguments, then parses; every command-line error ends in a
// CQevMessageException (warning) holding the error and the usage text.
//
// Options begin with "-" and are named by one letter. A leading "/" introduces no option
// here: it begins an absolute path.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "SysUtilities/QevStdArgument.h"

class CProgramArguments {
 public:
  enum : uint32_t {
    CaseInsensitiveLetters = 1,
    LastArgumentIsContainer = 2,  // the last positional argument takes every surplus value
  };

  // argv[0] is the program; the parser keeps argv itself, which must outlive it.
  CProgramArguments(const std::wstring& description, int argc, const wchar_t* const* argv, uint32_t flags = 0);

  // The parser keeps the pointers; the argument objects must outlive it.
  void AddBooleanOption(CBooleanOptionArg* option);
  void AddOptionalArgument(wchar_t letter, CProgramArg* argument);
  // Required arguments must come before optional ones.
  void AddProgramArgument(CProgramArg* argument, bool required);

  void ParseArguments();
  // Throws CQevMessageException (warning): a line feed, error, two line feeds, usage.
  [[noreturn]] void ThrowUsageMessage(const std::wstring& error) const;

  const std::wstring& GetUsageMessage() const { return m_UsageMessage; }
  const std::wstring& GetProgramName() const { return m_ProgramName; }
  const std::wstring& GetProgramPath() const { return m_ProgramPath; }
  const std::wstring& GetProgramDirectory() const { return m_ProgramDirectory; }

 private:
  wchar_t LetterKey(wchar_t letter) const;
  void BuildUsageMessage();
  // The error of one option element; i advances when the option takes the next element.
  std::wstring ParseOption(int& i);

  std::map<wchar_t, CBooleanOptionArg*> m_BooleanOptions;
  std::map<wchar_t, CProgramArg*> m_OptionalArguments;
  std::vector<std::pair<bool, CProgramArg*>> m_Arguments;
  std::wstring m_Description;
  std::wstring m_ProgramName;
  std::wstring m_ProgramPath;
  std::wstring m_ProgramDirectory;
  std::wstring m_UsageMessage;
  const wchar_t* const* m_Argv;
  int m_Argc;
  uint32_t m_RequiredArgumentCount = 0;
  bool m_bContainer;
  bool m_bCaseInsensitive;
  bool m_bBuiltUsageMessage = false;
  bool m_bNonRequiredProgramArgumentwasAdded = false;
};

// A program's UTF-8 argument vector as wide strings, for CProgramArguments; it always
// holds element 0, empty when the program was started without one. A byte sequence that
// is not UTF-8 throws std::runtime_error.
class CWideArgumentVector {
 public:
  CWideArgumentVector(int argc, const char* const* argv);
  int Count() const { return static_cast<int>(m_Pointers.size()); }
  const wchar_t* const* Vector() const { return m_Pointers.data(); }

 private:
  std::vector<std::wstring> m_Arguments;
  std::vector<const wchar_t*> m_Pointers;
};
