#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "../QevGlobals/console_fixture.h"
#include "SysUtilities/QevProgramArguments.h"
#include "SysUtilities/StringUtil.h"
#include "temp_folder.h"

namespace {

const std::wstring kWorkbenchUsage =
    L"Usage: kerugui [-P ini file] [-S startup command] [lens] \n\n\tKerulon\n\n"
    L"\t-P ini file: Path to ini file to use for this session.\n"
    L"\t-S startup command: Commands to execute at program start.\n"
    L"\tlens: Lens to open on startup.\n\n";

// An argument vector held for the parser's lifetime.
struct Argv {
  Argv(std::initializer_list<std::wstring> list) : strings(list) {
    for (const auto& s : strings) pointers.push_back(s.c_str());
  }
  int Count() const { return static_cast<int>(pointers.size()); }
  std::vector<std::wstring> strings;
  std::vector<const wchar_t*> pointers;
};

// The workbench's declarations.
struct Workbench {
  explicit Workbench(const Argv& argv, uint32_t flags = 0)
      : arguments(L"Kerulon", argv.Count(), argv.pointers.data(), flags) {
    arguments.AddOptionalArgument(L'P', &ini);
    arguments.AddOptionalArgument(L'S', &startup);
    arguments.AddProgramArgument(&lens, false);
  }
  CPathArg ini{L"ini file", L"Path to ini file to use for this session.", CPathArg::PathMustExist, L""};
  CStringArg startup{L"startup command", L"Commands to execute at program start.", L""};
  CStringArg lens{L"lens", L"Lens to open on startup.", L""};
  CProgramArguments arguments;
};

std::wstring ParseError(CProgramArguments& arguments) {
  try {
    arguments.ParseArguments();
  } catch (const CQevMessageException& e) {
    EXPECT_EQ(e.Type(), CQevMessages::eQevWarning);
    return e.What();
  }
  return L"";
}

using ProgramArguments = ConsoleFixture;

TEST_F(ProgramArguments, WorkbenchUsageText) {
  const Argv argv{L"/opt/keru/bin/../bin/kerugui"};
  Workbench workbench(argv);
  workbench.arguments.ParseArguments();
  EXPECT_EQ(workbench.arguments.GetUsageMessage(), kWorkbenchUsage);
  EXPECT_EQ(workbench.arguments.GetProgramName(), L"kerugui");
  EXPECT_EQ(workbench.arguments.GetProgramPath(), L"/opt/keru/bin/../bin/kerugui");
  EXPECT_EQ(workbench.arguments.GetProgramDirectory(), L"/opt/keru/bin");
}

TEST_F(ProgramArguments, ValuesInTheSameOrTheNextElementAreTheSame) {
  TempFolder folder;
  folder.Write("test.ini", "");
  const std::wstring ini = folder.Wide("test.ini");
  for (const Argv& argv : {Argv{L"kerugui", L"-P" + ini, L"-Sopen x", L"/home/u/a.len"},
                           Argv{L"kerugui", L"/home/u/a.len", L"-P", ini, L"-S", L"open x"}}) {
    Workbench workbench(argv);
    workbench.arguments.ParseArguments();
    EXPECT_EQ(workbench.ini.GetValue(), ini);
    EXPECT_EQ(workbench.startup.GetValue(), L"open x");
    EXPECT_EQ(workbench.lens.GetValue(), L"/home/u/a.len");
  }
}

TEST_F(ProgramArguments, CommandLineErrorsCarryTheUsageText) {
  struct Case {
    Argv argv;
    std::wstring error;
  };
  const Case cases[] = {
      {{L"kerugui", L"-X"}, L"Unknown option(X)."},
      {{L"kerugui", L"-"}, L"Unknown option(-)."},
      {{L"kerugui", L"--bogus"}, L"Unknown option(--bogus)."},
      {{L"kerugui", L"-S"}, L"Option(S) requires an argument"},
      {{L"kerugui", L"-S", L"-P", L"x.ini"}, L"Option(S) requires an argument"},
      {{L"kerugui", L"-S-x"}, L"Option(S) requires an argument"},
      {{L"kerugui", L"a.len", L"b.len"}, L"Too many arguments"},
      {{L"kerugui", L"-P", L"/no/such/test.ini"}, L"(/no/such/test.ini) must exist."},
      {{L"kerugui", L"-P", L""}, L"() must exist."},
      {{L"kerugui", L"-p", L"x.ini"}, L"Unknown option(p)."},
  };
  for (const Case& c : cases) {
    Workbench workbench(c.argv);
    EXPECT_EQ(ParseError(workbench.arguments), L"\n" + c.error + L"\n\n" + kWorkbenchUsage)
        << ConvertToMultibyte(c.error);
  }
}

TEST_F(ProgramArguments, CaseInsensitiveLettersSelectTheSameOption) {
  const Argv lower{L"kerugui", L"-s", L"open x"};
  Workbench workbench(lower, CProgramArguments::CaseInsensitiveLetters);
  workbench.arguments.ParseArguments();
  EXPECT_EQ(workbench.startup.GetValue(), L"open x");

  const Argv unknown{L"kerugui", L"-Q"};
  Workbench other(unknown, CProgramArguments::CaseInsensitiveLetters);
  const std::wstring error = ParseError(other.arguments);
  EXPECT_EQ(error.substr(0, 21), L"\nUnknown option(Q).\n\n");
  EXPECT_NE(error.find(L"[-p ini file] [-s startup command]"), std::wstring::npos);
}

// Records every value it is given.
struct RecordingArg : CStringArg {
  RecordingArg() : CProgramArg(L"files", L"Files to compile."), CStringArg(L"files", L"Files to compile.", L"") {}
  std::wstring CheckValue(const std::wstring& text) override {
    seen.push_back(text);
    return CStringArg::CheckValue(text);
  }
  std::vector<std::wstring> seen;
};

TEST_F(ProgramArguments, ContainerArgumentTakesEverySurplusValue) {
  const Argv argv{L"kerucc", L"out", L"a.txt", L"b.txt"};
  CStringArg output(L"output", L"Output file.", L"");
  RecordingArg files;
  CProgramArguments arguments(L"Compiler", argv.Count(), argv.pointers.data(),
                              CProgramArguments::LastArgumentIsContainer);
  arguments.AddProgramArgument(&output, true);
  arguments.AddProgramArgument(&files, true);
  arguments.ParseArguments();
  EXPECT_EQ(output.GetValue(), L"out");
  EXPECT_EQ(files.seen, (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
  EXPECT_EQ(arguments.GetUsageMessage().substr(0, 28), L"Usage: kerucc output files \n");

  const Argv tooFew{L"kerucc"};
  CProgramArguments missing(L"Compiler", tooFew.Count(), tooFew.pointers.data(), 0);
  missing.AddProgramArgument(&output, true);
  EXPECT_EQ(ParseError(missing).substr(0, 23), L"\nNot enough arguments\n\n");
}

TEST_F(ProgramArguments, BooleanOptionsFlipTheirDefaultOnceAndShowAsOneGroup) {
  const Argv argv{L"kerucc", L"-v", L"-x", L"-x"};
  CBooleanOptionArg verbose(L'v', L"Verbose output.", false);
  CBooleanOptionArg keep(L'x', L"Keep outputs on errors.", true);
  CBooleanOptionArg unused(L'p', L"Compile private files.", false);
  CStringArg prefix(L"prefix", L"Application prefix.", L"");
  CProgramArguments arguments(L"Compiler", argv.Count(), argv.pointers.data(), 0);
  arguments.AddBooleanOption(&verbose);
  arguments.AddBooleanOption(&keep);
  arguments.AddBooleanOption(&unused);
  arguments.AddOptionalArgument(L'a', &prefix);
  arguments.ParseArguments();
  EXPECT_TRUE(verbose.GetValue());
  EXPECT_FALSE(keep.GetValue());
  EXPECT_FALSE(unused.GetValue());
  EXPECT_EQ(arguments.GetUsageMessage(),
            L"Usage: kerucc  [-pvx] [-a prefix] \n\n\tCompiler\n\n"
            L"\t-a prefix: Application prefix.\n"
            L"\t-p: Compile private files.\n"
            L"\t-v: Verbose output.\n"
            L"\t-x: Keep outputs on errors.\n\n");
}

TEST_F(ProgramArguments, DeclarationErrorsAreAssertions) {
  const Argv argv{L"kerucc"};
  CStringArg value(L"name", L"A value.", L"");
  CBooleanOptionArg flagA(L'a', L"First.", false);
  CBooleanOptionArg flagA2(L'a', L"Second.", false);

  CProgramArguments arguments(L"Compiler", argv.Count(), argv.pointers.data(), 0);
  arguments.AddOptionalArgument(L'b', &value);
  CBooleanOptionArg flagB(L'b', L"Clash.", false);
  EXPECT_THROW(arguments.AddBooleanOption(&flagB), CQevReportedException);
  EXPECT_NE(err.str().find("( m_OptionalArguments.find( OptC ) == m_OptionalArguments.end() && \"Boolean options and "
                           "optional parameter characters must be unique.\" ), QevProgramArguments, 45"),
            std::string::npos);

  console.SetPresetAnswer(true, 49);
  arguments.AddBooleanOption(&flagA);
  arguments.AddBooleanOption(&flagA2);  // the user continues: the first declaration stays
  EXPECT_NE(err.str().find("( m_BooleanOptions.insert( std::make_pair( OptC, pArg ) ).second ), "
                           "QevProgramArguments, 46"),
            std::string::npos);
  EXPECT_THROW(arguments.AddOptionalArgument(L'a', &value), CQevReportedException);
  EXPECT_THROW(arguments.ThrowUsageMessage(L"early"), CQevReportedException);
  EXPECT_NE(err.str().find("must call ParseArguments first.\" ), QevProgramArguments, 281"), std::string::npos);
  arguments.ParseArguments();
  EXPECT_NE(arguments.GetUsageMessage().find(L"\t-a: First.\n"), std::wstring::npos);

  arguments.AddProgramArgument(&value, false);
  EXPECT_THROW(arguments.AddProgramArgument(&value, true), CQevReportedException);
  EXPECT_NE(err.str().find("required arguments must be added before non required ones.\" ), QevProgramArguments, 62"),
            std::string::npos);

  CProgramArguments container(L"Compiler", argv.Count(), argv.pointers.data(),
                              CProgramArguments::LastArgumentIsContainer);
  EXPECT_THROW(container.ParseArguments(), CQevReportedException);
  EXPECT_NE(err.str().find("must have a container argument.\" ), QevProgramArguments, 79"), std::string::npos);
}

TEST_F(ProgramArguments, ArgumentObjectsCheckTheirDeclarations) {
  struct Case {
    std::function<void()> make;
    const wchar_t* error;
  };
  const Case cases[] = {
      {[] { CStringArg(L"", L"d", L""); }, L"CProgramArg::CProgramArg: Name must be set."},
      {[] { CStringArg(L"n", L"", L""); }, L"CProgramArg::CProgramArg: Description must be set."},
      {[] { CBooleanOptionArg(L'v', L"", false); }, L"CBooleanOptionArg::CBooleanOptionArg: Description must be set."},
      {[] { CPathArg(L"n", L"d", CPathArg::PathMustExist, L"/no/such.ini"); },
       L"CPathArg::CPathArg: (/no/such.ini) must exist."},
  };
  for (const Case& c : cases) {
    try {
      c.make();
      ADD_FAILURE() << "accepted " << ConvertToMultibyte(c.error);
    } catch (const CQevMessageException& e) {
      EXPECT_STREQ(e.What(), c.error);
      EXPECT_EQ(e.Type(), CQevMessages::eQevWarning);
    }
  }
}

TEST_F(ProgramArguments, PathExistenceModes) {
  TempFolder folder;
  CPathArg folderMustExist(L"output", L"Output file.", CPathArg::DirectoryMustExist, L"");
  EXPECT_EQ(folderMustExist.CheckValue(L"out.txt"), L"Directory() must exist.");
  EXPECT_EQ(folderMustExist.CheckValue(L"/no/such/out.txt"), L"Directory(/no/such) must exist.");
  EXPECT_EQ(folderMustExist.CheckValue(folder.Wide("out.txt")), L"");
  EXPECT_EQ(folderMustExist.GetValue(), folder.Wide("out.txt"));

  CPathArg unchecked(L"any", L"Any path.", 7, L"/no/such/default");
  EXPECT_EQ(unchecked.GetValue(), L"/no/such/default");
}

TEST(WideArgumentVector, ConvertsUtf8Arguments) {
  const char* argv[] = {"kerugui", "-S", "open Gl\xc3\xa4ser.len"};
  CWideArgumentVector wide(3, argv);
  ASSERT_EQ(wide.Count(), 3);
  EXPECT_STREQ(wide.Vector()[2], L"open Gl\u00e4ser.len");

  const CWideArgumentVector none(0, argv);
  ASSERT_EQ(none.Count(), 1);
  EXPECT_STREQ(none.Vector()[0], L"");
}

}  // namespace
